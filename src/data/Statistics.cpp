// The player's totals, kept in a store of their own.
#include "data/Statistics.h"

#include "engine/storage/KeyValueStore.h"

#include <climits>

namespace {
// The totals with their keys, in the order they are read and written.
struct Field {
    const char* key;
    int Statistics::Totals::*total;
};
constexpr Field FIELDS[] = {
    {Statistics::KEY_ROUNDS, &Statistics::Totals::roundsPlayed},
    {Statistics::KEY_BALLS, &Statistics::Totals::ballsFired},
    {Statistics::KEY_BRICKS, &Statistics::Totals::bricksBroken},
    {Statistics::KEY_ITEMS, &Statistics::Totals::itemsTaken},
    {Statistics::KEY_BEST_LEVEL, &Statistics::Totals::bestLevel},
    {Statistics::KEY_ROUND_FRAMES, &Statistics::Totals::roundFrames},
};
}  // namespace

bool Statistics::Totals::operator==(const Totals& o) const {
    return roundsPlayed == o.roundsPlayed && ballsFired == o.ballsFired &&
           bricksBroken == o.bricksBroken && itemsTaken == o.itemsTaken &&
           bestLevel == o.bestLevel && roundFrames == o.roundFrames;
}

Statistics::Statistics() = default;
// A game going away keeps what it counted since its last save.
Statistics::~Statistics() { close(); }

void Statistics::open(const std::string& path, bool mayWrite) {
    close();
    store_ =
        mayWrite ? eng::KeyValueStore::open(path) : eng::KeyValueStore::openWhileFolderInUse(path);
    totals_ = Totals();
    for (const Field& field : FIELDS) {
        // A total can only grow: a negative one on file is nothing to count from.
        int value = store_->getIntegerForKey(field.key, 0);
        totals_.*field.total = value < 0 ? 0 : value;
    }
    saved_ = totals_;
}

void Statistics::openInMemory() {
    close();
    store_.reset();
    totals_ = Totals();
    saved_ = totals_;
}

void Statistics::close() {
    save();
    store_.reset();
}

void Statistics::levelReached(int level) {
    if (level > totals_.bestLevel) totals_.bestLevel = level;
}

void Statistics::save() {
    if (!store_) {
        saved_ = totals_;
        return;
    }
    for (const Field& field : FIELDS) {
        if (totals_.*field.total != saved_.*field.total) {
            store_->setIntegerForKey(field.key, totals_.*field.total);
        }
    }
    saved_ = totals_;
}

void Statistics::add(int& total, int amount) {
    total = total > INT_MAX - amount ? INT_MAX : total + amount;
}
