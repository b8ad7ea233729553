// The bot in a real round: its drags shoot where it means to, its greedy aim counts the bricks a
// ray meets, and left alone it plays a level.
#include "engine/backend/BackendHeadless.h"
#include "engine/bridge/JavaBridge.h"

#include "Bot.h"
#include "Recorder.h"
#include "SdkStandIn.h"
#include "app/GameSnapshot.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "support/DiskQuota.h"
#include "support/FileSizeLimit.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class BotTest : public testing_support::GameTest {
protected:
    void TearDown() override {
        // A test that installs the stand-in and stops early leaves no call to it behind.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        GameTest::TearDown();
    }

    // The greedy bot on this game, its touches and keys given as the window's are.
    Bot greedyBot() {
        eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
        return Bot(
            *context, BotMode::GREEDY, 1,
            [dispatcher](eng::TouchPhase phase, const eng::Vec2& at) {
                dispatcher->dispatchTouch(phase, 0, at);
            },
            [dispatcher](eng::KeyCode key, bool pressed) {
                dispatcher->dispatchKey(key, pressed);
            });
    }

    // The blocks as the bot sees them: through the snapshot.
    std::vector<Bot::BlockSeen> seen() {
        GameSnapshot::State state = GameSnapshot::take(*context);
        return state.round ? state.round->blocks : std::vector<Bot::BlockSeen>{};
    }
};

class BotDragTest : public BotTest, public ::testing::WithParamInterface<float> {};

TEST_P(BotDragTest, ItsDragLaunchesAtTheAngleItMeant) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    frames(2);
    float angle = GetParam();
    eng::Vec2 from, to;
    // dragFor writes both end points; the angle is in degrees and the round has to work it out
    // again from the drag, hence the 0.01 tolerance below.
    Bot::dragFor(angle, from, to);
    drag(from.x, from.y, to.x, to.y);
    EXPECT_TRUE(run->isStartGame());
    EXPECT_NEAR(run->launchAngle, angle, 0.01f);
    EXPECT_NEAR(run->shotAngle, angle, 0.01f);
}

// The flattest it tries, both sides of straight up (where a drag barely leans), and the middle.
INSTANTIATE_TEST_SUITE_P(Angles, BotDragTest,
                         ::testing::Values(12.0f, 45.0f, 89.0f, 91.0f, 135.0f, 168.0f));

TEST_F(BotTest, GreedyAimCountsTheBrickARayMeetsAndFindsAtLeastAsGoodAShot) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    frames(120);  // the first row has come in
    ASSERT_FALSE(run->balls.empty());
    eng::Vec2 from = run->balls[0]->getPosition();
    std::vector<Bot::BlockSeen> blocks = seen();
    ASSERT_EQ(blocks.size(), run->blocks.size());
    const ObjBlock* brick = nullptr;
    for (const auto& block : run->blocks) {
        if (block->isBrick()) brick = block.get();
    }
    ASSERT_NE(brick, nullptr);
    eng::Vec2 toward = brick->getPosition() - from;
    float angle = std::atan2(toward.y, toward.x) * 180.0f / 3.14159265f;
    float atBrick = Bot::scoreAim(from, angle, blocks);
    EXPECT_GE(atBrick, 1.0f);
    // The same field without its blocks: the ray only meets walls.
    EXPECT_EQ(Bot::scoreAim(from, angle, {}), 0.0f);
    Bot::Aim best = Bot::bestAim(from, blocks);
    EXPECT_GE(best.score, atBrick);
    EXPECT_GE(best.angle, 10.0f);
    EXPECT_LE(best.angle, 170.0f);
}

TEST_F(BotTest, LeftAloneInARoundItShootsAndTheLevelGoesUp) {
    ASSERT_NE(startRound(), nullptr);
    Bot bot = greedyBot();
    int level = run().currentLevel;
    for (int i = 0; i < 1500 && run().currentLevel < level + 2; ++i) {
        bot.beforeFrame();
        frames(1);
    }
    EXPECT_GE(bot.shots(), 2);
    EXPECT_GE(run().currentLevel, level + 2);
}

TEST_F(BotTest, APlayedRunStopsAtTheFirstLineItsRecordingCannotKeep) {
    ASSERT_NE(startRound(), nullptr);
    Bot bot = greedyBot();
    std::string path = (std::filesystem::temp_directory_path() /
                        ("quobo-bot-recording-" + std::to_string(::getpid()) + ".txt"))
                           .string();
    constexpr long MAX_FRAMES = 20000;
    Recorder recorder;
    eng::BackendHeadless backend;
    std::ostringstream out;
    long frames = 0;
    {
        // Room for the header and a shot or two.
        testing_support::FileSizeLimit limit(500);
        std::string error;
        ASSERT_TRUE(recorder.open(path, RecordingHeader{}, error)) << error;
        frames = runPlayLoop(backend, *context, MAX_FRAMES, &bot, &recorder, 0, out);
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(recorder.failed());
    EXPECT_GE(bot.shots(), 1);
    EXPECT_LT(frames, MAX_FRAMES) << "the run went on without its recording";
}

// The program's own start (the menu) with the greedy bot, its progress on a 256 KiB disk of its
// own: every coin and level it reached is in the file at the end, as on a roomy disk. (Found
// on 512 KiB after a longer run; scripts/full-disk-trial.sh plays that one with the program.)
TEST_F(BotTest, ALongRunOnASmallDiskEndsWithAllItsProgressSaved) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::path(::testing::TempDir()) / "bot-small-disk-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / "progress.db").string();
    eng::Director* director = eng::Director::getInstance();
    {
        testing_support::DiskQuota disk(256 * 1024);
        // The fixture's game, of which no scene is made yet, gives way to one whose progress
        // is on the small disk.
        context = nullptr;
        app.reset();
        store = eng::KeyValueStore::open(path, testing_support::DiskQuota::NAME);
        ASSERT_FALSE(store->isInMemory());
        director->setKeyValueStore(store.get());
        app = std::make_unique<AppDelegate>(store.get());
        context = &app->context();
        // The program's stand-in answers the videos, the board and the rest, in memory.
        eng::JavaBridgeRegistry& registry = eng::JavaBridgeRegistry::getInstance();
        registry.unregisterAll();
        auto standIn = std::make_unique<SdkStandIn>(*app);
        standIn->install(registry, false);
        standIn->setBoard(LocalBoard::open(""));
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        eng::EventDispatcher* dispatcher = director->getEventDispatcher();
        Bot bot(
            *context, BotMode::GREEDY, 7,
            [dispatcher](eng::TouchPhase phase, const eng::Vec2& at) {
                dispatcher->dispatchTouch(phase, 0, at);
            },
            [dispatcher](eng::KeyCode key, bool pressed) {
                dispatcher->dispatchKey(key, pressed);
            });
        long saves = 0;
        store->setWriteListener([&saves] { ++saves; });
        for (int i = 0; i < 60000; ++i) {
            bot.beforeFrame();
            frames(1);
        }
        const int coins = progress().getMoneyNum();
        const int best = progress().getMaxLevel();
        // Enough saves that a log growing a page a save would have filled the disk.
        EXPECT_GT(saves * 4096, 256 * 1024) << saves << " saves";
        EXPECT_EQ(store->getSaveState(), eng::KeyValueStore::SaveState::SAVING);
        EXPECT_EQ(director->getOverlay(), nullptr) << "no notice: saving never stopped";
        director->reset();
        registry.unregisterAll();
        standIn.reset();
        // The game goes before its store, which is closed before it is read again.
        context = nullptr;
        app.reset();
        director->setKeyValueStore(nullptr);
        store.reset();
        auto saved = eng::KeyValueStore::open(path);
        EXPECT_EQ(saved->getIntegerForKey("z_moneynum", -1), coins);
        EXPECT_EQ(saved->getIntegerForKey("maxlevel", -1), best);
        std::printf("small disk: coins %d and best level %d played, %d and %d saved\n", coins, best,
                    saved->getIntegerForKey("z_moneynum", -1),
                    saved->getIntegerForKey("maxlevel", -1));
    }
    fs::remove_all(dir);
}

TEST(BotModeTest, KnowsItsTwoModesOnly) {
    BotMode mode = BotMode::NONE;
    EXPECT_TRUE(parseBotMode("random", mode));
    EXPECT_EQ(mode, BotMode::RANDOM);
    EXPECT_TRUE(parseBotMode("greedy", mode));
    EXPECT_EQ(mode, BotMode::GREEDY);
    EXPECT_FALSE(parseBotMode("Greedy", mode));
    EXPECT_FALSE(parseBotMode("", mode));
    // The two refused words must leave the mode from the last good parse in place.
    EXPECT_EQ(mode, BotMode::GREEDY);
}

}  // namespace
