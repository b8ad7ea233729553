// Our spatial hash against the physics library's own: the same operations must report the same
// pairs in the same order (and, told the groups, leave out only the pairs a filter by group drops),
// or a seeded round would play differently.
#include "engine/physics/SpatialHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Box {
    cpBB bb;
    int id;
    cpGroup group = CP_NO_GROUP;
};

cpBB boxBB(void* obj) { return static_cast<Box*>(obj)->bb; }
cpGroup boxGroup(void* obj) { return static_cast<Box*>(obj)->group; }

/// How the dynamic boxes are grouped: a space's shape filter drops every pair sharing a group.
enum class Groups {
    NONE,        ///< no groups: every pair may meet
    ONE,         ///< all in one group, as a round's balls while nobody listens to their meetings
    MOSTLY_ONE,  ///< one group, but some boxes (anywhere in the order) in none or in another
};

/// A pair of indexes (static and dynamic) as a space holds them, and the log of what they told.
struct Indexes {
    cpSpatialIndex* statics;
    cpSpatialIndex* dynamics;
    std::vector<std::string> heard;
    // Objects the next query callback takes out, as a contact handler may.
    std::vector<Box*> removeOnPair;
    bool removeFromDynamics = true;

    /// Ours is told the groups (when there are any); the library's hash hands every pair over
    /// and the filter below drops those sharing a group, as the library's collision does.
    Indexes(bool ours, double cell, int count, bool grouped) {
        if (ours) {
            statics = eng::newSpatialHash(cell, count, boxBB, nullptr);
            dynamics =
                eng::newSpatialHash(cell, count, boxBB, statics, grouped ? boxGroup : nullptr);
        } else {
            statics = cpSpaceHashNew(cell, count, boxBB, nullptr);
            dynamics = cpSpaceHashNew(cell, count, boxBB, statics);
        }
    }
    ~Indexes() {
        cpSpatialIndexFree(dynamics);
        cpSpatialIndexFree(statics);
    }
    Indexes(const Indexes&) = delete;
    Indexes& operator=(const Indexes&) = delete;

    static cpCollisionID pair(void* a, void* b, cpCollisionID id, void* data) {
        auto* self = static_cast<Indexes*>(data);
        const cpGroup group = static_cast<Box*>(a)->group;
        if (group != CP_NO_GROUP && group == static_cast<Box*>(b)->group) return id;
        self->heard.push_back("pair " + std::to_string(static_cast<Box*>(a)->id) + " " +
                              std::to_string(static_cast<Box*>(b)->id));
        for (Box* gone : self->removeOnPair) {
            cpSpatialIndexRemove(self->removeFromDynamics ? self->dynamics : self->statics, gone,
                                 static_cast<cpHashValue>(gone->id));
        }
        self->removeOnPair.clear();
        return id;
    }
    static cpFloat segment(void* obj, void* other, void* data) {
        auto* self = static_cast<Indexes*>(data);
        (void)obj;
        const int id = static_cast<Box*>(other)->id;
        self->heard.push_back("segment " + std::to_string(id));
        return id % 3 == 0 ? 0.5 : 1.0;  // some hits cut the walk short, as a ray cast does
    }
    static void each(void* obj, void* data) {
        static_cast<Indexes*>(data)->heard.push_back("each " +
                                                     std::to_string(static_cast<Box*>(obj)->id));
    }
};

cpBB randomBox(std::mt19937& rng, double spread) {
    std::uniform_real_distribution<double> at(-spread, spread);
    std::uniform_real_distribution<double> size(1.0, 90.0);
    const double x = at(rng);
    const double y = at(rng);
    return cpBBNew(x, y, x + size(rng), y + size(rng));
}

/// Plays the same random history on the library's hash and on ours and returns both logs.
void play(unsigned seed, double cell, int count, double spread, Groups groups,
          std::vector<std::string>& theirs, std::vector<std::string>& ours) {
    constexpr int STATICS = 40;
    constexpr int DYNAMICS = 60;
    constexpr int ROUNDS = 300;
    for (int which = 0; which < 2; ++which) {
        std::mt19937 rng(seed);
        std::vector<Box> boxes(STATICS + DYNAMICS);
        std::vector<bool> in(boxes.size(), false);
        Indexes idx(which == 1, cell, count, groups != Groups::NONE);
        auto indexOf = [&](size_t i) { return i < STATICS ? idx.statics : idx.dynamics; };
        // The odd box out of the one group: none at all, or a group of its own.
        auto regroup = [&](Box& box) {
            box.group = 1;
            if (groups == Groups::MOSTLY_ONE && rng() % 6 == 0) box.group = rng() % 2 ? 0 : 2;
        };
        for (size_t i = 0; i < boxes.size(); ++i) {
            boxes[i] = {randomBox(rng, spread), static_cast<int>(i)};
            if (groups != Groups::NONE && i >= STATICS) regroup(boxes[i]);
            if (rng() % 4 != 0) {
                cpSpatialIndexInsert(indexOf(i), &boxes[i], i);
                in[i] = true;
            }
        }
        for (int round = 0; round < ROUNDS; ++round) {
            const unsigned op = rng() % 8;
            const size_t i = rng() % boxes.size();
            Box* box = &boxes[i];
            switch (op) {
                case 0:  // in or out
                    if (in[i]) {
                        cpSpatialIndexRemove(indexOf(i), box, i);
                    } else {
                        box->bb = randomBox(rng, spread);
                        cpSpatialIndexInsert(indexOf(i), box, i);
                    }
                    in[i] = !in[i];
                    break;
                case 1:  // a static one moves
                    box->bb = randomBox(rng, spread);
                    if (in[i]) cpSpatialIndexReindexObject(indexOf(i), box, i);
                    break;
                case 2:
                case 3: {  // a step: the dynamic ones move a little, then meet
                    std::uniform_real_distribution<double> nudge(-20.0, 20.0);
                    for (size_t d = STATICS; d < boxes.size(); ++d) {
                        boxes[d].bb = cpBBOffset(boxes[d].bb, cpv(nudge(rng), nudge(rng)));
                    }
                    // A box may change its group between steps, as a ball landing does.
                    if (groups == Groups::MOSTLY_ONE && i >= STATICS) regroup(*box);
                    if (rng() % 3 == 0 && in[i] && i >= STATICS) {
                        idx.removeOnPair.push_back(box);
                        idx.removeFromDynamics = true;
                        in[i] = false;
                    }
                    cpSpatialIndexReindexQuery(idx.dynamics, Indexes::pair, &idx);
                    idx.removeOnPair.clear();
                    break;
                }
                case 4:
                case 5: {
                    Box probe{randomBox(rng, spread), -1};
                    cpSpatialIndexQuery(rng() % 2 ? idx.statics : idx.dynamics, &probe, probe.bb,
                                        Indexes::pair, &idx);
                    break;
                }
                case 6: {
                    cpBB from = randomBox(rng, spread);
                    cpBB to = randomBox(rng, spread);
                    cpSpatialIndexSegmentQuery(rng() % 2 ? idx.statics : idx.dynamics, nullptr,
                                               cpv(from.l, from.b), cpv(to.r, to.t), 1.0,
                                               Indexes::segment, &idx);
                    break;
                }
                case 7:
                    cpSpatialIndexEach(rng() % 2 ? idx.statics : idx.dynamics, Indexes::each, &idx);
                    idx.heard.push_back("count " +
                                        std::to_string(cpSpatialIndexCount(idx.statics)) + " " +
                                        std::to_string(cpSpatialIndexCount(idx.dynamics)));
                    idx.heard.push_back(
                        std::string("contains ") +
                        (cpSpatialIndexContains(indexOf(i), box, i) ? "yes" : "no"));
                    break;
            }
        }
        (which == 0 ? theirs : ours) = idx.heard;
    }
}

TEST(SpatialHashTest, ReportsWhatTheLibrarysHashReportsInTheSameOrder) {
    struct Case {
        const char* what;
        double cell;
        int count;
        double spread;  // how far the boxes reach: wide fields share chains between far cells
    };
    const Case cases[] = {
        {"a round's hash", 24, 2000, 300},          {"a crowded small table", 24, 10, 300},
        {"cells larger than boxes", 100, 100, 500}, {"far-flung boxes", 24, 2000, 5000},
        {"a bigger table", 24, 20000, 2000},        {"negative corners", 7.5, 500, 60},
    };
    const char* groupNames[] = {"no groups", "one group", "mostly one group"};
    for (const Case& c : cases) {
        for (Groups groups : {Groups::NONE, Groups::ONE, Groups::MOSTLY_ONE}) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                std::vector<std::string> theirs;
                std::vector<std::string> ours;
                play(seed, c.cell, c.count, c.spread, groups, theirs, ours);
                const char* grouped = groupNames[static_cast<int>(groups)];
                ASSERT_FALSE(theirs.empty());
                for (size_t k = 0; k < theirs.size() && k < ours.size(); ++k) {
                    ASSERT_EQ(theirs[k], ours[k])
                        << c.what << ", " << grouped << ", seed " << seed << ", entry " << k;
                }
                ASSERT_EQ(theirs.size(), ours.size())
                    << c.what << ", " << grouped << ", seed " << seed;
            }
        }
    }
}

TEST(SpatialHashTest, RefusesTablesBeyondTheKnownSizes) {
    EXPECT_EQ(eng::newSpatialHash(24, 200000, boxBB, nullptr), nullptr);
}

}  // namespace
