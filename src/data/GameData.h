// The player's saved progress: coins, levels, open balls and heroes, written through at once.
#pragma once

namespace eng {
class KeyValueStore;
}

class GameData {
public:
    static constexpr int PROP_COUNT = 21;

    /// Progress read from `store` (null: a fresh install's, kept in memory only, said once).
    explicit GameData(eng::KeyValueStore* store);

    void saveMoneyNum(int delta);
    int getMoneyNum() const { return moneyNum_; }
    void saveDoubleSkillNum(int value);
    int getDoubleSkillNum() const { return doubleSkillNum_; }
    /// Also remembers, in memory only, when `value` beats the best held until now.
    void saveMaxLevel(int value);
    int getMaxLevel() const { return maxLevel_; }
    /// Whether a new best level was saved since the last call; the mark is cleared. The store
    /// panel asks when it shows a round's result.
    bool takeNewBest();
    void savePreLevel(int value);
    /// Saves the level last played, as the menu shows it, for a round that ended at level index
    /// `curLevel`: the first level stays 0, every later one is kept one past its index.
    void savePlayedLevel(int curLevel);
    int getPreLevel() const { return preLevel_; }
    void saveIsFirstTime(bool value);
    bool getIsFirstTime() const { return isFirstTime_; }

    void saveOpenBallProp(int index, int value);
    int getOpenBallProp(int index) const;
    void saveOpenHeroProp(int index, int value);
    int getOpenHeroProp(int index) const;

    void readMoneyNum();
    void readIsFirstTime();
    void readOpenBallProp();
    void readOpenHeroProp();
    void readDoubleSkillNum();
    void readMaxLevel();
    void readPreLevel();

private:
    void load();
    // The store to write through to; null (logged once) keeps the values in memory only.
    eng::KeyValueStore* store();
    void writeInteger(const char* key, int value);

    eng::KeyValueStore* store_;
    int openBallProp_[PROP_COUNT] = {};
    int openHeroProp_[PROP_COUNT] = {};
    int moneyNum_ = 0;
    int doubleSkillNum_ = 0;
    int maxLevel_ = 0;
    int preLevel_ = 0;
    bool isFirstTime_ = false;
    bool warnedNoStore_ = false;
    bool newBest_ = false;
};
