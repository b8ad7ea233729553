// The daily round's board.
#include "data/DailyBoard.h"

#include "engine/storage/KeyValueStore.h"

#include <cstdio>

namespace {
// Keeps the best level of each calendar day in a key-value store, with a map of days already
// looked up in front of it, and does date arithmetic on days packed as YYYYMMDD. record asks best
// for the level held, then writes only an improvement to both store and map. Opening another store
// clears the map, so no level carries over from the previous one.
bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
    static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table starts at 0, so month must be 1 to 12; isDay tests that before calling.
    return month == 2 && isLeap(year) ? 29 : DAYS[month - 1];
}
}  // namespace

DailyBoard::DailyBoard() = default;
DailyBoard::~DailyBoard() = default;

void DailyBoard::open(const std::string& path, bool mayWrite) {
    known_.clear();
    store_ =
        mayWrite ? eng::KeyValueStore::open(path) : eng::KeyValueStore::openWhileFolderInUse(path);
}

void DailyBoard::openInMemory() {
    known_.clear();
    store_ = eng::KeyValueStore::openInMemory();
}

void DailyBoard::close() { openInMemory(); }

void DailyBoard::record(int day, int level) {
    if (!isDay(day) || level < 1) return;
    if (!store_) openInMemory();
    if (level <= best(day)) return;
    store_->setIntegerForKey(keyOf(day), level);
    known_[day] = level;
}

int DailyBoard::best(int day) {
    if (!store_ || !isDay(day)) return 0;
    auto found = known_.find(day);
    if (found != known_.end()) return found->second;
    int level = store_->getIntegerForKey(keyOf(day), 0);
    if (level < 0) level = 0;
    // Zero is remembered too, so a day without a record is looked up once.
    known_[day] = level;
    return level;
}

int DailyBoard::dayOf(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return 19700101;
    // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give 20240305.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int DailyBoard::previousDay(int day) {
    int year = day / 10000;
    int month = day / 100 % 100;
    int date = day % 100;
    if (date > 1) return day - 1;
    // 20240301 gives 20240229, and 20230301 gives 20230228.
    if (month > 1) return year * 10000 + (month - 1) * 100 + daysIn(year, month - 1);
    return (year - 1) * 10000 + 1231;
}

bool DailyBoard::isDay(int day) {
    int year = day / 10000;
    int month = day / 100 % 100;
    int date = day % 100;
    return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && date >= 1 &&
           date <= daysIn(year, month);
}

std::string DailyBoard::dayText(int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}

std::string DailyBoard::keyOf(int day) { return "best-" + std::to_string(day); }
