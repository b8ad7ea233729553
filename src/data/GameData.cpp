// The player's saved progress: loading once, writing every change through to the store.
#include "data/GameData.h"

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Holds the player's progress in memory and passes each saved value on to the key-value store at
// once. The constructor fills the fields through the read methods, and the getters then answer
// from memory alone. Reads and writes both fetch the store through store(), so without one the
// same calls still work on the fields. The new-best mark is the exception: it is never stored.
const char* const KEY_MONEY = "z_moneynum";
const char* const KEY_DOUBLE_SKILL = "doubleSkillNum";
const char* const KEY_MAX_LEVEL = "maxlevel";
const char* const KEY_PRE_LEVEL = "prelevel";
const char* const KEY_FIRST_TIME = "isFirstTime";
// The index completes the key, from buyballid0 to buyballid20. Changing a key string would leave
// progress saved under the old one unread.
const char* const KEY_BALL_FORMAT = "buyballid%d";
const char* const KEY_HERO_FORMAT = "buyheroid%d";

std::string indexedKey(const char* format, int index) {
    char key[32];
    std::snprintf(key, sizeof key, format, index);
    return key;
}

bool validIndex(int index) { return index >= 0 && index < GameData::PROP_COUNT; }

}  // namespace

GameData::GameData(eng::KeyValueStore* store) : store_(store) { load(); }

void GameData::load() {
    if (!store()) {
        // Defaults of a fresh install, so a run without a store still plays normally.
        isFirstTime_ = true;
        return;
    }
    readMoneyNum();
    readIsFirstTime();
    readOpenBallProp();
    readOpenHeroProp();
    readDoubleSkillNum();
    readMaxLevel();
    readPreLevel();
}

eng::KeyValueStore* GameData::store() {
    eng::KeyValueStore* kv = store_;
    // This runs on every read and write, so the flag limits the message to one per object.
    if (!kv && !warnedNoStore_) {
        eng::log("data: no key-value store; saved progress is kept in memory only");
        warnedNoStore_ = true;
    }
    return kv;
}

void GameData::writeInteger(const char* key, int value) {
    if (eng::KeyValueStore* kv = store()) kv->setIntegerForKey(key, value);
}

void GameData::saveMoneyNum(int delta) {
    // Clamped so that no amount can wrap the count around to the other sign.
    long long sum = static_cast<long long>(moneyNum_) + delta;
    // Only the int range is enforced: 30 coins with a delta of -50 leave -20, so a caller that
    // spends must check the balance first.
    moneyNum_ = static_cast<int>(sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : sum));
    writeInteger(KEY_MONEY, moneyNum_);
}

void GameData::saveDoubleSkillNum(int value) {
    doubleSkillNum_ = value;
    writeInteger(KEY_DOUBLE_SKILL, doubleSkillNum_);
}

void GameData::saveMaxLevel(int value) {
    // Must come before the assignment, or the value would be compared with itself. Equalling the
    // best does not set the mark.
    if (value > maxLevel_) newBest_ = true;
    maxLevel_ = value;
    writeInteger(KEY_MAX_LEVEL, maxLevel_);
}

bool GameData::takeNewBest() {
    bool was = newBest_;
    newBest_ = false;
    return was;
}

void GameData::savePreLevel(int value) {
    preLevel_ = value;
    writeInteger(KEY_PRE_LEVEL, preLevel_);
}

void GameData::savePlayedLevel(int curLevel) {
    // Index 0 is saved as 0, index 1 as 2 and index 5 as 6, so 1 is never written from here.
    savePreLevel(curLevel < 1 ? curLevel : curLevel + 1);
}

void GameData::saveIsFirstTime(bool value) {
    isFirstTime_ = value;
    if (eng::KeyValueStore* kv = store()) kv->setBoolForKey(KEY_FIRST_TIME, isFirstTime_);
}

void GameData::saveOpenBallProp(int index, int value) {
    // Checked before the array or the store is touched, so a bad index changes neither.
    if (!validIndex(index)) {
        eng::log("data: ball %d does not exist, not saved", index);
        return;
    }
    openBallProp_[index] = value;
    writeInteger(indexedKey(KEY_BALL_FORMAT, index).c_str(), value);
}

int GameData::getOpenBallProp(int index) const {
    // A bad index reads as 0, the same as a ball never saved.
    return validIndex(index) ? openBallProp_[index] : 0;
}

void GameData::saveOpenHeroProp(int index, int value) {
    if (!validIndex(index)) {
        eng::log("data: hero %d does not exist, not saved", index);
        return;
    }
    openHeroProp_[index] = value;
    writeInteger(indexedKey(KEY_HERO_FORMAT, index).c_str(), value);
}

int GameData::getOpenHeroProp(int index) const {
    return validIndex(index) ? openHeroProp_[index] : 0;
}

void GameData::readMoneyNum() {
    if (eng::KeyValueStore* kv = store()) moneyNum_ = kv->getIntegerForKey(KEY_MONEY, 0);
}

void GameData::readIsFirstTime() {
    // A missing key counts as true, so an empty store means a first run until false is saved.
    if (eng::KeyValueStore* kv = store()) isFirstTime_ = kv->getBoolForKey(KEY_FIRST_TIME, true);
}

void GameData::readOpenBallProp() {
    eng::KeyValueStore* kv = store();
    if (!kv) return;
    for (int i = 0; i < PROP_COUNT; ++i) {
        openBallProp_[i] = kv->getIntegerForKey(indexedKey(KEY_BALL_FORMAT, i), 0);
    }
}

void GameData::readOpenHeroProp() {
    eng::KeyValueStore* kv = store();
    if (!kv) return;
    for (int i = 0; i < PROP_COUNT; ++i) {
        openHeroProp_[i] = kv->getIntegerForKey(indexedKey(KEY_HERO_FORMAT, i), 0);
    }
}

void GameData::readDoubleSkillNum() {
    if (eng::KeyValueStore* kv = store())
        doubleSkillNum_ = kv->getIntegerForKey(KEY_DOUBLE_SKILL, 0);
}

void GameData::readMaxLevel() {
    // Sets the field directly instead of through saveMaxLevel, so loading an old best does not
    // mark it as new.
    if (eng::KeyValueStore* kv = store()) maxLevel_ = kv->getIntegerForKey(KEY_MAX_LEVEL, 0);
}

void GameData::readPreLevel() {
    if (eng::KeyValueStore* kv = store()) preLevel_ = kv->getIntegerForKey(KEY_PRE_LEVEL, 0);
}
