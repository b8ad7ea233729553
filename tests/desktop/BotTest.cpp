// The bot in a real round: its drags shoot where it means to, its greedy aim counts the bricks a
// ray meets, and left alone it plays a level.
#include "engine/backend/BackendHeadless.h"

#include "Bot.h"
#include "Recorder.h"
#include "app/GameSnapshot.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "support/FileSizeLimit.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class BotTest : public testing_support::GameTest {
protected:
    // The blocks as the bot sees them: through the snapshot.
    static std::vector<Bot::BlockSeen> seen() {
        GameSnapshot::State state = GameSnapshot::take();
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
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    Bot bot(
        BotMode::GREEDY, 1,
        [dispatcher](eng::TouchPhase phase, const eng::Vec2& at) {
            dispatcher->dispatchTouch(phase, 0, at);
        },
        [dispatcher](eng::KeyCode key, bool pressed) { dispatcher->dispatchKey(key, pressed); });
    int level = GlobalsData::_curLevel;
    for (int i = 0; i < 1500 && GlobalsData::_curLevel < level + 2; ++i) {
        bot.beforeFrame();
        frames(1);
    }
    EXPECT_GE(bot.shots(), 2);
    EXPECT_GE(GlobalsData::_curLevel, level + 2);
}

TEST_F(BotTest, APlayedRunStopsAtTheFirstLineItsRecordingCannotKeep) {
    ASSERT_NE(startRound(), nullptr);
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    Bot bot(
        BotMode::GREEDY, 1,
        [dispatcher](eng::TouchPhase phase, const eng::Vec2& at) {
            dispatcher->dispatchTouch(phase, 0, at);
        },
        [dispatcher](eng::KeyCode key, bool pressed) { dispatcher->dispatchKey(key, pressed); });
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
        frames = runPlayLoop(backend, MAX_FRAMES, &bot, &recorder, 0, out);
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(recorder.failed());
    EXPECT_GE(bot.shots(), 1);
    EXPECT_LT(frames, MAX_FRAMES) << "the run went on without its recording";
}

TEST(BotModeTest, KnowsItsTwoModesOnly) {
    BotMode mode = BotMode::NONE;
    EXPECT_TRUE(parseBotMode("random", mode));
    EXPECT_EQ(mode, BotMode::RANDOM);
    EXPECT_TRUE(parseBotMode("greedy", mode));
    EXPECT_EQ(mode, BotMode::GREEDY);
    EXPECT_FALSE(parseBotMode("Greedy", mode));
    EXPECT_FALSE(parseBotMode("", mode));
    EXPECT_EQ(mode, BotMode::GREEDY);
}

}  // namespace
