// Whole round frames: the game layer's update, the HUD's, and the six physics sub-steps, with
// many balls in flight (and, separately, the round scene's world stepped alone).
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/storage/KeyValueStore.h"

#include "BusyRound.h"
#include "app/AppDelegate.h"
#include "app/GameScene.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjTags.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The round frames as the benches here have always measured them: a renderer that keeps no
// picture.
struct RoundFixture : BusyRound {
    // Passing a renderer here bypasses the fallback in the base constructor, which would build one
    // with the design size instead of the default size.
    explicit RoundFixture(int ballCount)
        : BusyRound(ballCount, std::make_unique<eng::RendererHeadless>()) {}
};

// A whole frame of a round as the director runs it (actions, updates, physics, drawing calls).
void BM_RoundFrame(benchmark::State& state) {
    RoundFixture fixture(static_cast<int>(state.range(0)));
    eng::Director* director = eng::Director::getInstance();
    int frame = 0;
    for (auto _ : state) {
        // Landed balls cost nothing, so a long run would drift towards empty frames. The base
        // constructor launches the balls for frames 1 to 29, then they are relaunched before frame
        // 30, 60 and so on, with the clock stopped.
        if (++frame % 30 == 0) {
            state.PauseTiming();
            fixture.relaunch();
            state.ResumeTiming();
        }
        director->mainLoop(1.0f / 60.0f);
    }
    state.counters["balls"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RoundFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// The round scene's world alone: six sub-steps of 1/360 s, the part that grows with the balls.
void BM_RoundWorldStep(benchmark::State& state) {
    RoundFixture fixture(static_cast<int>(state.range(0)));
    // Stepping the world directly skips the director, so no actions, node updates or drawing enter
    // the time.
    eng::PhysicsWorld* world = fixture.scene->getPhysicsWorld();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            state.PauseTiming();
            fixture.relaunch();
            state.ResumeTiming();
        }
        for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i) world->step(GameScene::PHYSICS_STEP);
    }
    state.counters["balls"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RoundWorldStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// --- the round against the bare library ---------------------------------------------------
//
// The same scene stepped by the library alone: a copy of every body the round's world holds at
// the start of a stretch (walls, blocks, balls in flight, same places and speeds), the same
// spatial hash, the same sub-steps, the contact rules of the round's masks and groups, and the
// balls taken out where the round lands them. Its two modes: every ball-ball meeting found and
// reported (counted, then refused), as a literal port does; and those pairs dropped by the
// library's shape filter.

constexpr float BARE_HASH_CELL = 24.0f;  // as the round scene sets up its world
// Both hash numbers should follow the round scene's own setup; if they differ, the comparison
// measures the index settings as well as the engine's overhead.
constexpr int BARE_HASH_COUNT = 2000;
constexpr int STRETCH_FRAMES = 30;
// Keep this even. Stretches alternate between stepping the world and running whole frames, and
// both sums are later divided by one frame count. With 12 stretches of 30 frames, each kind gets
// 180 frames per iteration.
constexpr int STRETCHES = 12;

// The contact rules of one copied body, reached through the body's user data when two bodies meet.
// `wall` is true when the body's first shape is an edge segment.
struct BareBody {
    int category, collision, contactTest, group;
    bool wall;
};

// The constructor copies the round's current state into a private Chipmunk space, frame() advances
// it, begin() judges each new meeting, and land() removes balls that came down. The space holds
// pointers to this object and to its tags, so an instance must stay where it was built.
class BareRound {
public:
    // Reads `world` only during construction, so later steps of the round do not affect the copy.
    // `filterBalls` selects whether meetings within a negative group are dropped by the shape
    // filter or reach begin().
    BareRound(eng::PhysicsWorld* world, bool filterBalls, float landingY)
        : landingY_(landingY), space_(cpSpaceNew()) {
        cpSpaceUseSpatialHash(space_, BARE_HASH_CELL, BARE_HASH_COUNT);
        cpSpaceSetGravity(space_, cpv(world->getGravity().x, world->getGravity().y));
        // No shape gets a collision type of its own, so this default handler receives every new
        // meeting that passes the shape filters.
        cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
        handler->beginFunc = begin;
        handler->userData = this;
        // Bodies keep pointers into this vector, and a reallocation would leave them dangling. The
        // count of all bodies is an upper bound, since some are skipped below.
        tags_.reserve(world->getAllBodies().size());
        for (const auto& source : world->getAllBodies()) {
            eng::PhysicsBody* from = source.get();
            if (!from->isEnabled() || !from->getNode()) continue;
            const bool dynamic = from->isDynamic();
            // A dynamic body starts with no mass or moment; the densities set on its shapes supply
            // them.
            cpBody* body = dynamic ? cpBodyNew(0, 0) : cpBodyNewStatic();
            // Where the node is now: the round's world takes it at its next step.
            eng::Node* node = from->getNode();
            eng::Node* parent = node->getParent();
            const eng::Vec2 p =
                parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
            float degrees = 0;
            // Rotation adds up through the ancestors, and the angle is negated and turned into
            // radians. A node at 30 degrees under a parent at 60 gives 90, so the body's angle is
            // about -1.571.
            for (eng::Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
            cpBodySetPosition(body, cpv(p.x, p.y));
            cpBodySetAngle(body, -degrees * 3.14159265358979 / 180.0);
            tags_.push_back({from->getCategoryBitmask(), from->getCollisionBitmask(),
                             from->getContactTestBitmask(), from->getGroup(),
                             from->getFirstShape() && from->getFirstShape()->getType() ==
                                                          eng::PhysicsShape::Type::EDGE_SEGMENT});
            cpBodySetUserData(body, &tags_.back());
            // Static bodies are added as well, so that the destructor finds them when it walks the
            // space.
            cpSpaceAddBody(space_, body);
            for (eng::PhysicsShape* shape : from->getShapes()) {
                cpShape* copy = nullptr;
                const auto points = shape->getPoints();
                switch (shape->getType()) {
                    case eng::PhysicsShape::Type::CIRCLE:
                        copy = cpCircleShapeNew(body, shape->getRadius(),
                                                cpv(shape->getOffset().x, shape->getOffset().y));
                        break;
                    case eng::PhysicsShape::Type::EDGE_SEGMENT:
                        copy = cpSegmentShapeNew(body, cpv(points[0].x, points[0].y),
                                                 cpv(points[1].x, points[1].y), shape->getRadius());
                        break;
                    // Any other shape type is rebuilt as a convex polygon from its points, with no
                    // rounding radius.
                    default: {
                        std::vector<cpVect> verts;
                        for (const auto& v : points) verts.push_back(cpv(v.x, v.y));
                        copy = cpPolyShapeNew(body, static_cast<int>(verts.size()), verts.data(),
                                              cpTransformIdentity, 0.0);
                    }
                }
                cpShapeSetDensity(copy, shape->getDensity());
                cpShapeSetElasticity(copy, shape->getRestitution());
                cpShapeSetFriction(copy, shape->getFriction());
                const BareBody& t = tags_.back();
                cpShapeFilter filter = {CP_NO_GROUP, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES};
                // Chipmunk drops a pair unless each side's category is in the other's mask.
                // Joining both masks keeps every pair that might collide or be reported: collision
                // 0 and contact test 1 give mask 1, and begin() then decides. A positive group
                // keeps the open filter, because such bodies collide whatever their masks say.
                if (t.group <= 0) {
                    filter.categories = static_cast<unsigned>(t.category);
                    filter.mask =
                        static_cast<unsigned>(t.collision) | static_cast<unsigned>(t.contactTest);
                }
                // Shapes with the same non-zero group are rejected before begin() runs, so these
                // pairs are neither counted nor solved. Only equality matters, so the wrapped
                // value of a negative group serves as well as any other.
                if (filterBalls && t.group < 0) filter.group = static_cast<unsigned>(t.group);
                cpShapeSetFilter(copy, filter);
                cpSpaceAddShape(space_, copy);
            }
            if (dynamic) {
                // Checked after the shapes are attached, because only then is their mass known.
                // Shapes with zero density would leave a moving body without mass, so it gets 1.
                if (cpBodyGetMass(body) <= 0) cpBodySetMass(body, 1);
                cpBodySetVelocity(body, cpv(from->getVelocity().x, from->getVelocity().y));
                if (!from->isGravityEnabled()) cpBodySetVelocityUpdateFunc(body, noGravity);
            }
        }
    }
    // Freeing the space does not free its contents. Shapes and bodies are first gathered in lists
    // because the space is locked while it is being walked, and shapes go before the bodies they
    // refer to. Landed balls have already left the space, so they are not freed twice.
    ~BareRound() {
        std::vector<cpShape*> shapes;
        cpSpaceEachShape(
            space_,
            [](cpShape* shape, void* out) {
                static_cast<std::vector<cpShape*>*>(out)->push_back(shape);
            },
            &shapes);
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space_, shape);
            cpShapeFree(shape);
        }
        std::vector<cpBody*> bodies;
        cpSpaceEachBody(
            space_,
            [](cpBody* body, void* out) {
                static_cast<std::vector<cpBody*>*>(out)->push_back(body);
            },
            &bodies);
        for (cpBody* body : bodies) {
            cpSpaceRemoveBody(space_, body);
            cpBodyFree(body);
        }
        cpSpaceFree(space_);
    }
    // Post-step callbacks run at the end of each sub-step, so a ball that lands in one sub-step is
    // gone before the next.
    void frame() {
        for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i)
            cpSpaceStep(space_, GameScene::PHYSICS_STEP);
    }
    // Counts reported meetings since construction, once when a pair starts touching rather than on
    // every sub-step it stays in contact.
    long contacts = 0;

private:
    // Replaces the space's gravity with zero but keeps its damping, for bodies that had gravity
    // switched off in the round.
    static void noGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) {
        cpBodyUpdateVelocity(body, cpvzero, damping, dt);
    }
    // Runs after the step, since shapes and bodies cannot be removed while the space is stepping.
    // The ball's shapes are listed first so that the body's shape list does not change during the
    // walk.
    static void land(cpSpace* space, void* body, void*) {
        cpBody* b = static_cast<cpBody*>(body);
        if (!cpSpaceContainsBody(space, b)) return;
        std::vector<cpShape*> shapes;
        cpBodyEachShape(
            b,
            [](cpBody*, cpShape* s, void* out) {
                static_cast<std::vector<cpShape*>*>(out)->push_back(s);
            },
            &shapes);
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        cpSpaceRemoveBody(space, b);
        cpBodyFree(b);
    }
    // Called when two shapes start to touch. Returning cpFalse makes Chipmunk ignore the pair
    // until they separate, so a refused meeting is counted once.
    static cpBool begin(cpArbiter* arb, cpSpace* space, cpDataPointer data) {
        auto* self = static_cast<BareRound*>(data);
        CP_ARBITER_GET_BODIES(arb, a, b);
        const auto* ta = static_cast<const BareBody*>(cpBodyGetUserData(a));
        const auto* tb = static_cast<const BareBody*>(cpBodyGetUserData(b));
        bool collide;
        // A shared non-zero group overrides the masks: two bodies in group -1 never collide, two
        // in group 2 always do. Otherwise each category must be in the other's collision mask.
        if (ta->group != 0 && ta->group == tb->group) {
            collide = ta->group > 0;
        } else {
            collide =
                (static_cast<unsigned>(ta->category) & static_cast<unsigned>(tb->collision)) &&
                (static_cast<unsigned>(tb->category) & static_cast<unsigned>(ta->collision));
        }
        // Reporting ignores the group, so two balls of group -1 can be counted here and still pass
        // through each other.
        const bool report =
            (static_cast<unsigned>(ta->category) & static_cast<unsigned>(tb->contactTest)) &&
            (static_cast<unsigned>(tb->category) & static_cast<unsigned>(ta->contactTest));
        if (report) {
            ++self->contacts;
            // The round lands a ball that meets the walls low enough.
            cpBody* ball = ta->wall ? b : tb->wall ? a : nullptr;
            // Height is all that counts, so a ball touching a side wall low down lands too. The
            // type check rules out a static body as the ball. Chipmunk keeps one post-step
            // callback per key, so touching two walls in one sub-step lands the ball once.
            if (ball && cpBodyGetType(ball) == CP_BODY_TYPE_DYNAMIC &&
                cpBodyGetPosition(ball).y <= self->landingY_) {
                cpSpaceAddPostStepCallback(space, land, ball, nullptr);
                return cpFalse;
            }
        }
        return collide ? cpTrue : cpFalse;
    }

    float landingY_;
    cpSpace* space_;
    std::vector<BareBody> tags_;
};

// Times a whole stretch in one call, so the cost of calling through std::function is paid once per
// stretch and not per frame.
double secondsOf(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One run, one core: stretches of the round (its world stepped; and, apart, whole frames)
// against the bare library on a copy of the same start, in both of its modes.
void BM_RoundVsBare(benchmark::State& state) {
    const int ballCount = static_cast<int>(state.range(0));
    RoundFixture fixture(ballCount);
    eng::Director* director = eng::Director::getInstance();
    eng::PhysicsWorld* world = fixture.scene->getPhysicsWorld();
    long roundContacts = 0;
    // Counts what the round hears, ignoring ball meetings as the round does (so the world
    // keeps filtering them).
    auto* counter = eng::EventListenerPhysicsContact::create();
    counter->setIgnoresSameNegativeGroup(true);
    counter->onContactBegin = [&roundContacts](eng::PhysicsContact&) {
        ++roundContacts;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(counter, fixture.run);
    // One frame lets the new listener take effect before anything is measured. Contacts it may
    // count do no harm, since the stretches use differences.
    director->mainLoop(1.0f / 60.0f);
    const float landingY = fixture.run->ballLineOffset + 110.0f;

    double stepSeconds = 0, frameSeconds = 0, reportedSeconds = 0, filteredSeconds = 0;
    long reportedContacts = 0, filteredContacts = 0, stepContacts = 0;
    long frames = 0;
    for (auto _ : state) {
        for (int stretch = 0; stretch < STRETCHES; ++stretch) {
            const bool wholeFrames = stretch % 2 == 1;
            // relaunch() reseeds the random numbers, so balls start each stretch from the same
            // places. The copies must be built after it and before the round moves, so that all
            // three start alike; building them stays outside the timed calls.
            fixture.relaunch();
            BareRound reported(world, false, landingY);
            BareRound filtered(world, true, landingY);
            if (wholeFrames) {
                frameSeconds += secondsOf([&] {
                    for (int f = 0; f < STRETCH_FRAMES; ++f) director->mainLoop(1.0f / 60.0f);
                });
            } else {
                // Contacts and `frames` are gathered only in the stretches that step the world, so
                // their quotient is a true average per frame.
                const long before = roundContacts;
                stepSeconds += secondsOf([&] {
                    for (int f = 0; f < STRETCH_FRAMES; ++f) {
                        for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i)
                            world->step(GameScene::PHYSICS_STEP);
                    }
                });
                stepContacts += roundContacts - before;
                frames += STRETCH_FRAMES;
            }
            // Both copies run in every stretch, whichever way the round was driven, so they cover
            // twice as many frames as either round total.
            reportedSeconds += secondsOf([&] {
                for (int f = 0; f < STRETCH_FRAMES; ++f) reported.frame();
            });
            filteredSeconds += secondsOf([&] {
                for (int f = 0; f < STRETCH_FRAMES; ++f) filtered.frame();
            });
            reportedContacts += reported.contacts;
            filteredContacts += filtered.contacts;
        }
    }
    // With 3 iterations this is 3 x 12 x 30 = 1080 frames, while `frames` reaches 540.
    const double bareFrames = static_cast<double>(state.iterations()) * STRETCHES * STRETCH_FRAMES;
    const double perStep = 1000.0 * stepSeconds / static_cast<double>(frames);
    // `frames` counts the stepped stretches, but it fits here because just as many stretches ran
    // whole frames.
    const double perFrame = 1000.0 * frameSeconds / static_cast<double>(frames);
    const double perReported = 1000.0 * reportedSeconds / bareFrames;
    const double perFiltered = 1000.0 * filteredSeconds / bareFrames;
    std::printf(
        "round vs bare, %4d balls: world %.4f ms, whole frame %.4f ms, bare reported %.4f ms, "
        "bare filtered %.4f ms | world/filtered %.2fx (goal <= 1.15x), world/reported %.2fx%s | "
        "contacts/frame round %.1f, bare filtered %.1f, bare reported %.1f\n",
        ballCount, perStep, perFrame, perReported, perFiltered, perStep / perFiltered,
        perStep / perReported, ballCount >= 1000 ? " (goal <= 0.5x)" : "",
        static_cast<double>(stepContacts) / static_cast<double>(frames),
        static_cast<double>(filteredContacts) / bareFrames,
        static_cast<double>(reportedContacts) / bareFrames);
    // Ratios below 1 mean that the round's world was cheaper per frame than the bare library in
    // that mode.
    state.counters["world/filtered"] = perStep / perFiltered;
    state.counters["world/reported"] = perStep / perReported;
    state.counters["frame/filtered"] = perFrame / perFiltered;
}
// The fixed iteration count stops the library from rerunning the function to calibrate it, which
// would rebuild the round and print extra result lines. A single ball shows the overhead with no
// ball meetings at all.
BENCHMARK(BM_RoundVsBare)
    ->Arg(1)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
