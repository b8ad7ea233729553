// The kept round: its records, read with every value checked, and kept aside when they are bad.
#include "data/SavedRound.h"

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <utility>

namespace {

using Json = nlohmann::json;
using RecordsRead = eng::KeyValueStore::RecordsRead;

// The round's clock and the double skill's cooldown, in frames; the hero's poses.
constexpr int MAX_ROUND_FRAMES = 108000;
// At 60 frames a second, 3600 frames are one minute.
constexpr int MAX_COOLDOWN_FRAMES = 3600;
// The last values are themselves allowed: poses run from 0 to 2, kinds from 0 to 9.
constexpr int LAST_POSE = 2;
constexpr int LAST_KIND = 9;
constexpr int STATE_IDLE = 0;
// The value 1 between these two is not a state a kept block may have; `decode` refuses it after
// the range check.
constexpr int STATE_COLLECTED = 2;
constexpr float MAX_ANGLE = 360.0f;
constexpr float MAX_FLIGHT_TIME = 90.0f;

// Written as a two-element array, x first, which is the shape `pointOf` expects back.
Json point(const eng::Vec2& p) { return Json::array({p.x, p.y}); }

// Reads one value of a record, checking its type and range; the first failure names the field.
class Reader {
public:
    // `where` starts the sentence of a failure: "has a", "has block 3 with a".
    Reader(const Json& object, std::string& why, std::string where = "has a")
        : object_(object), why_(why), where_(std::move(where)) {}

    // Checked once after a run of reads: a failed read returns a zero value and turns the later
    // ones into no-ops, so the caller needs no test after each field.
    bool ok() const { return ok_; }

    // Both bounds are included. They must fit an int, or the cast at the end would lose bits.
    int integer(const char* name, long long low, long long high) {
        const Json* value = field(name);
        if (!value) return 0;
        // The type is tested first because `get` throws on a value that is no number. 3.0 is
        // refused too, as JSON for Modern C++ holds it as a float. An unsigned value too large for
        // long long turns negative: 18446744073709551615 becomes -1, below the lowest bound used
        // here.
        if (!value->is_number_integer() || value->get<long long>() < low ||
            value->get<long long>() > high) {
            return fail(name, "is not a whole number from " + std::to_string(low) + " to " +
                                  std::to_string(high));
        }
        return static_cast<int>(value->get<long long>());
    }

    // The bound works both ways: with 360, values from -360 to 360 pass. A field that may not be
    // negative needs a check of its own, as `timeCount` has in `decode`.
    float number(const char* name, float bound) {
        const Json* value = field(name);
        return value ? numberOf(*value, name, bound) : 0.0f;
    }

    bool flag(const char* name) {
        const Json* value = field(name);
        if (!value) return false;
        if (!value->is_boolean()) return fail(name, "is not true or false");
        return value->get<bool>();
    }

    eng::Vec2 at(const char* name) {
        const Json* value = field(name);
        return value ? pointOf(*value, name) : eng::Vec2();
    }

    // If x fails, the read of y returns 0 at once and the message about x stands. Also called
    // directly for the elements of the ball list, which have no field name of their own.
    eng::Vec2 pointOf(const Json& value, const char* name) {
        if (!value.is_array() || value.size() != 2) {
            fail(name, "is not a point");
            return eng::Vec2();
        }
        float x = numberOf(value[0], name, SavedRound::MAX_COORDINATE);
        float y = numberOf(value[1], name, SavedRound::MAX_COORDINATE);
        return eng::Vec2(x, y);
    }

    // Only the list and its length are checked here; the caller checks the elements. The pointer
    // leads into the record's Json, so it is good only while that object lives unchanged.
    const Json* list(const char* name, size_t most) {
        const Json* value = field(name);
        if (!value) return nullptr;
        if (!value->is_array() || value->size() > most) {
            fail(name, "is not a list of at most " + std::to_string(most));
            return nullptr;
        }
        return value;
    }

private:
    // Each named read comes through here, so one test of `ok_` stops them all after the first
    // failure.
    const Json* field(const char* name) {
        if (!ok_) return nullptr;
        auto it = object_.find(name);
        if (it == object_.end()) {
            fail(name, "is missing");
            return nullptr;
        }
        return &*it;
    }

    float numberOf(const Json& value, const char* name, float bound) {
        if (!ok_) return 0.0f;
        if (!value.is_number()) return fail(name, "is not a number");
        double v = value.get<double>();
        // Compared as a double, before narrowing: 1e300 is refused here rather than converted to a
        // float that cannot hold it.
        if (!std::isfinite(v) || std::fabs(v) > bound) return fail(name, "is out of range");
        return static_cast<float>(v);
    }

    // Returns 0 so that callers can fail and return in one statement, the 0 becoming 0.0f or false
    // as needed. A full message reads "has a 'heroPose' that is not a whole number from 0 to 2".
    int fail(const char* name, const std::string& what) {
        if (ok_) why_ = where_ + " '" + name + "' that " + what;
        ok_ = false;
        return 0;
    }

    // Both are references: the record and the string must outlive the Reader.
    const Json& object_;
    std::string& why_;
    std::string where_;
    bool ok_ = true;
};

// With exceptions switched off, bad JSON gives a discarded value instead of a throw. Valid JSON
// that is not an object, such as a bare number, is refused as well.
bool parseObject(const std::string& text, Json& out) {
    out = Json::parse(text, nullptr, false);
    return !out.is_discarded() && out.is_object();
}

}  // namespace

// `out` changes only when the result is true, as `decode` fills it in its last step.
bool SavedRound::load(eng::KeyValueStore* store, KeptRound& out) {
    if (!store) return false;
    eng::KeyValueStore::RecordSet set;
    RecordsRead read = store->readRecords(RECORD_SET, set);
    if (read == RecordsRead::NONE) return false;
    std::string why;
    // The version is judged before `decode` runs, since another format may use the same field
    // names differently. Each failing branch leaves its reason in `why`, which ends the log
    // sentence below.
    if (read == RecordsRead::DAMAGED) {
        why = "is damaged";
    } else if (set.formatVersion > FORMAT_VERSION) {
        why = "was saved by a newer version of the game (format " +
              std::to_string(set.formatVersion) + ")";
    } else if (set.formatVersion < 1) {
        why = "has no format this game knows (" + std::to_string(set.formatVersion) + ")";
    } else if (decode(set.records, out, why)) {
        return true;
    }
    // Kept where a newer game, or someone looking into it, can still find it; PLAY starts anew.
    std::string aside;
    if (store->keepRecordsAside(RECORD_SET, aside)) {
        eng::log("data: the saved round %s; kept aside as '%s', and play starts a new round",
                 why.c_str(), aside.c_str());
    } else {
        eng::log("data: the saved round %s, and play starts a new round", why.c_str());
    }
    return false;
}

// Reads and decodes the whole round, then drops it, so true means that the records passed every
// check and not just that some are there.
bool SavedRound::exists(eng::KeyValueStore* store) {
    KeptRound round;
    return load(store, round);
}

// The whole set is replaced, so blocks of the earlier round cannot linger behind a shorter new
// one.
void SavedRound::save(eng::KeyValueStore* store, const KeptRound& round) {
    if (!store) return;
    eng::KeyValueStore::RecordSet set;
    set.formatVersion = FORMAT_VERSION;
    set.records = encode(round);
    store->replaceRecords(RECORD_SET, set);
}

void SavedRound::clear(eng::KeyValueStore* store) {
    eng::KeyValueStore::RecordSet set;
    // Rows that are not one set are left for the next read to keep aside, not deleted.
    if (store && store->readRecords(RECORD_SET, set) == RecordsRead::READ) {
        store->removeRecords(RECORD_SET);
    }
}

// Record 0 is the header and record i holds `blocks[i - 1]`, so three blocks make four records.
// The key names and value types must match those in `decode`; a change to either side alone makes
// saved rounds unreadable.
std::vector<std::string> SavedRound::encode(const KeptRound& r) {
    Json balls = Json::array();
    for (const eng::Vec2& ball : r.balls) balls.push_back(point(ball));
    Json head = {{"curLevel", r.curLevel},
                 {"reviveNum", r.reviveNum},
                 {"extraBallNum", r.extraBallNum},
                 {"waitBallNum", r.waitBallNum},
                 {"launchPos", point(r.launchPos)},
                 {"hero", point(r.hero)},
                 {"heroPose", r.heroPose},
                 {"aimAngle", r.aimAngle},
                 {"launchAngle", r.launchAngle},
                 {"shotAngle", r.shotAngle},
                 {"timeCount", r.timeCount},
                 {"doubleSkill", r.doubleSkill},
                 {"doubleSkillNum", r.doubleSkillNum},
                 {"gameTimeLeft", r.gameTimeLeft},
                 {"doubleSkillCD", r.doubleSkillCD},
                 {"doubleSkillUseNum", r.doubleSkillUseNum},
                 {"columnToggle", r.columnToggle},
                 {"mirrorToggle", r.mirrorToggle},
                 {"balls", balls},
                 {"blocks", r.blocks.size()}};
    std::vector<std::string> records;
    records.reserve(r.blocks.size() + 1);
    records.push_back(head.dump());
    for (const KeptBlock& b : r.blocks) {
        Json block = {{"kind", b.kind},   {"hitNum", b.hitNum}, {"startHitNum", b.startHitNum},
                      {"state", b.state}, {"isUsed", b.isUsed}, {"x", b.position.x},
                      {"y", b.position.y}};
        records.push_back(block.dump());
    }
    return records;
}

// Works on a local round and hands it over at the end, so a failure halfway leaves `out` as it
// was.
bool SavedRound::decode(const std::vector<std::string>& records, KeptRound& out, std::string& why) {
    Json head;
    if (records.empty() || !parseObject(records[0], head)) {
        why = "has no readable header";
        return false;
    }
    constexpr int INT_TOP = std::numeric_limits<int>::max();
    KeptRound r;
    Reader read(head, why);
    r.curLevel = read.integer("curLevel", 0, MAX_LEVEL);
    r.reviveNum = read.integer("reviveNum", 0, 1);
    r.extraBallNum = read.integer("extraBallNum", 0, MAX_BALLS - 1);
    r.waitBallNum = read.integer("waitBallNum", 0, MAX_BALLS);
    r.launchPos = read.at("launchPos");
    r.hero = read.at("hero");
    r.heroPose = read.integer("heroPose", 0, LAST_POSE);
    r.aimAngle = read.number("aimAngle", MAX_ANGLE);
    r.launchAngle = read.number("launchAngle", MAX_ANGLE);
    r.shotAngle = read.number("shotAngle", MAX_ANGLE);
    r.timeCount = read.number("timeCount", MAX_FLIGHT_TIME);
    r.doubleSkill = read.flag("doubleSkill");
    r.doubleSkillNum = read.integer("doubleSkillNum", 0, INT_TOP);
    // A round with no time left is over: it is never kept.
    r.gameTimeLeft = read.integer("gameTimeLeft", 1, MAX_ROUND_FRAMES);
    r.doubleSkillCD = read.integer("doubleSkillCD", 0, MAX_COOLDOWN_FRAMES);
    r.doubleSkillUseNum = read.integer("doubleSkillUseNum", 0, INT_TOP);
    r.columnToggle = read.integer("columnToggle", 0, 1);
    r.mirrorToggle = read.integer("mirrorToggle", 0, 1);
    int blockCount = read.integer("blocks", 0, MAX_BLOCKS);
    // The list is null when it is bad or when an earlier field failed. A bad ball inside it still
    // adds a default point, which does no harm because `ok` is tested before the round is used.
    if (const Json* balls = read.list("balls", MAX_BALLS)) {
        for (const Json& ball : *balls) r.balls.push_back(read.pointOf(ball, "balls"));
    }
    if (!read.ok()) return false;
    if (r.balls.empty()) {
        why = "has no ball";
        return false;
    }
    // `number` lets through anything down to -90, so the sign is checked here.
    if (r.timeCount < 0.0f) {
        why = "has a flight time below zero";
        return false;
    }
    // The count in the header reveals lost or surplus records. If it names 5 and there are 4
    // records in all, the message is "holds 3 blocks of the 5 it names". The subtraction cannot
    // wrap, as an empty list was turned away at the top.
    if (records.size() != static_cast<size_t>(blockCount) + 1) {
        why = "holds " + std::to_string(records.size() - 1) + " blocks of the " +
              std::to_string(blockCount) + " it names";
        return false;
    }
    // Starts at 1 to skip the header, so the block numbers in the messages count from 1.
    for (size_t i = 1; i < records.size(); ++i) {
        Json record;
        if (!parseObject(records[i], record)) {
            why = "has block " + std::to_string(i) + " unreadable";
            return false;
        }
        // A new Reader for each record, so that its failures name the block: "has block 3 with a
        // 'kind' that is missing".
        Reader field(record, why, "has block " + std::to_string(i) + " with a");
        KeptBlock b;
        b.kind = field.integer("kind", 0, LAST_KIND);
        b.hitNum = field.integer("hitNum", 0, INT_TOP);
        b.startHitNum = field.integer("startHitNum", 0, INT_TOP);
        b.state = field.integer("state", STATE_IDLE, STATE_COLLECTED);
        b.isUsed = field.flag("isUsed");
        float x = field.number("x", MAX_COORDINATE);
        float y = field.number("y", MAX_COORDINATE);
        b.position = eng::Vec2(x, y);
        if (!field.ok()) return false;
        // The range check lets 0, 1 and 2 through; this drops the 1.
        if (b.state != STATE_IDLE && b.state != STATE_COLLECTED) {
            why = "has block " + std::to_string(i) + " neither standing nor collected";
            return false;
        }
        r.blocks.push_back(b);
    }
    // Reached only when the header and all the blocks have passed.
    out = std::move(r);
    return true;
}
