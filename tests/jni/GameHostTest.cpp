// The host session: refusals, input as the host passes it, the lifecycle, and fresh restarts.
#include "engine/backend/EglOffscreen.h"
#include "engine/base/Clock.h"
#include "engine/base/GameThread.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"

#include "GameHost.h"
#include "common/GameContext.h"
#include "common/SceneBase.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "platform/PlatformBridge.h"
#include "support/AudioFixture.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Stands in for the app around the game: it starts a GameHost on a temporary data folder, feeds it
// frames, touches and keys, and reads the outcome from the director, the snapshot text, the log
// and the game's own state. SetUp only fills in the options, so a test can still change them
// before it calls start. The director is shared by the whole process and outlives a session, which
// is why TearDown stops the host before the next test. Later tests call in from other threads,
// pull sound, or draw into a framebuffer made by HostSurface.
class GameHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quobo-host-XXXXXX").string();
        // mkdtemp writes the real name over the XXXXXX and returns null on failure, so dataDir is
        // set only once the folder exists.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        options.assetsDir = QUOBO_TEST_ASSETS;
        options.dataDir = dataDir;
    }

    void TearDown() override {
        // The game keeps its store in dataDir, so it is stopped before the folder is removed.
        // Tests that stopped the host themselves lose nothing, as a second stop does nothing.
        host.stop();
        // The rest of the suite runs on one thread and never binds one.
        eng::GameThread::unbind();
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(dataDir, ignored);
    }

    // Comparing this count with the number of frame() calls shows which calls really ran the game:
    // it stands still in the background and after the loop has ended, and begins at 0 again with a
    // new start.
    unsigned ticks() const { return eng::Director::getInstance()->getTotalFrames(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) host.frame();
    }

    /// The game the host runs, as the scene at the bottom of the director's stack (the menu or
    /// a round, under any dialog) holds it: the host hands its game to nobody else.
    static GameContext& game() {
        // The stack size is checked before getSceneAt(0) is asked for. The helper returns a
        // reference and so has no null to give, hence the exception when no game scene is there.
        // The reference belongs to the current session: after a stop and start it has to be
        // fetched again, as progress(), run() and bridge() do on each call.
        eng::Director* director = eng::Director::getInstance();
        auto* scene = director->getSceneStackSize() > 0
                          ? dynamic_cast<SceneBase*>(director->getSceneAt(0))
                          : nullptr;
        if (!scene) throw std::runtime_error("no game scene runs");
        return scene->context();
    }
    static GameData& progress() { return game().progress(); }
    static RunState& run() { return game().run(); }
    static PlatformBridge& bridge() { return game().bridge(); }

    std::string dataDir;
    GameHost::Options options;
    GameHost host;
};

TEST_F(GameHostTest, UnusableOptionsAreRefusedWithALine) {
    struct Case {
        const char* name;
        int width, height;
        std::string assetsDir;
        bool withDataDir;
        const char* line;
    };
    const std::string assets = QUOBO_TEST_ASSETS;
    const std::string missing = assets + "/no-such-folder";
    // Each row spoils one option and leaves the others usable, so the single line in the log must
    // be about that option. The /etc row is a folder that exists but holds no game, which is
    // reported differently from a missing one.
    for (const Case& c : std::vector<Case>{
             {"no width", 0, 960, assets, true, "cannot start on a 0 x 960 surface"},
             {"negative height", 540, -1, assets, true, "cannot start on a 540 x -1 surface"},
             {"no assets folder", 540, 960, missing, true, "assets folder not found"},
             {"empty assets folder name", 540, 960, "", true, "assets folder not found"},
             {"a folder without the game's files", 540, 960, "/etc", true,
              "host: '/etc' lacks the game's files"},
             {"no data folder", 540, 960, assets, false, "no data folder given"},
         }) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row keeps the fixture's options good for the start that must
        // succeed at the end.
        GameHost::Options bad = options;
        bad.width = c.width;
        bad.height = c.height;
        bad.assetsDir = c.assetsDir;
        if (!c.withDataDir) bad.dataDir.clear();
        eng::LogCapture log;
        EXPECT_FALSE(host.start(bad));
        EXPECT_FALSE(host.isRunning());
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(log.lines().size(), 1u) << "one line says why";
        EXPECT_EQ(host.snapshot(), "");
    }
    EXPECT_TRUE(host.start(options)) << "a refusal leaves nothing behind";
}

TEST_F(GameHostTest, OnlyOneGameRunsInAProcess) {
    ASSERT_TRUE(host.start(options));
    eng::LogCapture log;
    // Two refusals are tried: the host that already runs, and then a second host object in the
    // same process.
    EXPECT_FALSE(host.start(options));
    GameHost other;
    EXPECT_FALSE(other.start(options));
    EXPECT_TRUE(log.contains("running already"));
    other.stop();  // not its game: nothing happens to it
    EXPECT_TRUE(host.isRunning());
    frames(3);
    // The count is 3 for three calls, so neither the refused starts nor the stop of the other host
    // disturbed the running game.
    EXPECT_EQ(ticks(), 3u);
    host.stop();
    EXPECT_TRUE(other.start(options)) << "free once the first one stopped";
    other.stop();
}

TEST_F(GameHostTest, CallsBeforeStartAndAfterStopDoNothing) {
    host.frame();
    host.touch(0, 0, 270, 460);
    host.key(GameHost::KEY_BACK);
    host.background();
    host.foreground();
    host.stop();
    EXPECT_EQ(host.snapshot(), "");
    EXPECT_FALSE(host.hasEnded());
    ASSERT_TRUE(host.start(options));
    host.stop();
    // The director lives on after the session, so any pointer it kept to the renderer, store or
    // audio player would dangle once the host has freed them.
    eng::Director* director = eng::Director::getInstance();
    EXPECT_EQ(director->getRenderer(), nullptr) << "nothing left pointing at freed services";
    EXPECT_EQ(director->getKeyValueStore(), nullptr);
    EXPECT_EQ(director->getAudioPlayer(), nullptr);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    host.frame();
    EXPECT_EQ(host.snapshot(), "");
}

TEST_F(GameHostTest, StartsOnTheMenuAndTicksOneFramePerCall) {
    ASSERT_TRUE(host.start(options));
    // The snapshot is searched as text, quotes included, and the menu has to be in it before the
    // first frame has run.
    EXPECT_NE(host.snapshot().find("\"scene\":\"menu\""), std::string::npos) << host.snapshot();
    frames(7);
    EXPECT_NE(host.snapshot().find("\"frame\":7"), std::string::npos) << host.snapshot();
    EXPECT_TRUE(fs::exists(fs::path(dataDir) / "progress.db"));
}

TEST_F(GameHostTest, WithAWindowTheGameDrawsThroughTheEnginesSdlBackend) {
    options.surface = GameHost::Surface::WINDOW;
    // Half the 540 x 960 design size each way, so the width check below cannot pass by picking up
    // the design width.
    options.width = 270;
    options.height = 480;
    ASSERT_TRUE(host.start(options));
    eng::Director* director = eng::Director::getInstance();
    ASSERT_NE(director->getRenderer(), nullptr);
    EXPECT_EQ(director->getFrameSize().width, 270.0f);
    frames(2);
    EXPECT_EQ(ticks(), 2u);
    host.stop();
    EXPECT_EQ(director->getRenderer(), nullptr);
}

TEST_F(GameHostTest, OnAScreenAShotRunsAtTheChosenSpeedAndHeadlessAtOne) {
    // Default speed 2x: a windowed host runs two game frames per call while a shot flies, a
    // headless one always one (its frames are counted by its caller).
    std::ofstream(fs::path(dataDir) / "settings.json")
        << "{\"formatVersion\": 1, \"defaultSpeed\": 2}";
    // The settings file was written before the first start and stays in the data folder, so both
    // passes read the same speed of 2.
    for (bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "on a screen");
        options.surface = headless ? GameHost::Surface::NONE : GameHost::Surface::WINDOW;
        ASSERT_TRUE(host.start(options));
        frames(30);
        // The arguments are phase, touch id, x and y. Phase 0 begins a touch and phase 2 ends it,
        // so these two calls make a tap.
        host.touch(0, 0, 270, 500);  // PLAY
        host.touch(2, 0, 270, 500);
        frames(90);
        ASSERT_NE(host.snapshot().find("\"scene\":\"game\""), std::string::npos) << host.snapshot();
        host.touch(0, 0, 300, 500);
        // Moves the finger in four steps, one frame apart: (275, 475), (250, 450), (225, 425) and
        // (200, 400). The release below comes at the last of these points.
        for (int i = 1; i <= 4; ++i) {
            frames(1);
            host.touch(1, 0, 300 - 25 * i, 500 - 25 * i);
        }
        frames(1);
        host.touch(2, 0, 200, 400);
        frames(2);
        ASSERT_NE(host.snapshot().find("\"isStartGame\":true"), std::string::npos);
        // Counting starts only once the snapshot says the shot is under way, since the faster pace
        // holds just while one flies. Ten calls then give 20 ticks on a screen and 10 headless.
        unsigned before = ticks();
        frames(10);
        EXPECT_EQ(ticks() - before, headless ? 10u : 20u);
        host.stop();
    }
}

TEST_F(GameHostTest, BackgroundStopsTheFrameLoopAndForegroundStartsIt) {
    ASSERT_TRUE(host.start(options));
    frames(2);
    host.background();
    frames(5);
    EXPECT_EQ(ticks(), 2u);
    host.foreground();
    frames(5);
    // 2 frames before the pause and 5 after it make 7: the five calls made in the background are
    // not caught up later.
    EXPECT_EQ(ticks(), 7u);
}

TEST_F(GameHostTest, TouchesReachTheGameInTheirPhaseWithIdAndDesignPoint) {
    ASSERT_TRUE(host.start(options));
    std::vector<std::string> seen;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // Writes one touch as a line such as "began 3 10,900": the phase, the id and the whole-number
    // part of the point.
    auto note = [&seen](const char* what, eng::Touch* touch) {
        seen.push_back(std::string(what) + " " + std::to_string(touch->getId()) + " " +
                       std::to_string(static_cast<int>(touch->getLocation().x)) + "," +
                       std::to_string(static_cast<int>(touch->getLocation().y)));
    };
    listener->onTouchBegan = [&](eng::Touch* t, eng::Event*) {
        note("began", t);
        return true;
    };
    listener->onTouchMoved = [&](eng::Touch* t, eng::Event*) { note("moved", t); };
    listener->onTouchEnded = [&](eng::Touch* t, eng::Event*) { note("ended", t); };
    listener->onTouchCancelled = [&](eng::Touch* t, eng::Event*) { note("cancelled", t); };
    // Above every panel of the menu, which would keep the touches to themselves.
    eng::Director* director = eng::Director::getInstance();
    // The listener takes its priority from this node's place in the scene, so the node needs a
    // z-order above the menu's.
    eng::Node* top = eng::Node::create();
    director->getRunningScene()->addChild(top, 100000);
    listener->setSwallowTouches(true);
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, top);

    eng::LogCapture log;
    // Every call has its own point, so a swapped or stale position would show in the list. Ids
    // stay at 3 throughout; the second touch begins after the first has ended, and phase 3 cancels
    // it.
    host.touch(0, 3, 10, 900);
    host.touch(1, 3, 20, 800);
    host.touch(2, 3, 30, 700);
    host.touch(0, 3, 40, 600);
    host.touch(3, 3, 50, 500);
    // The values just outside the range on both sides: they add a line to the log and nothing to
    // the list of touches seen.
    host.touch(4, 3, 60, 400);
    host.touch(-1, 3, 70, 300);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 3 10,900", "moved 3 20,800", "ended 3 30,700",
                                              "began 3 40,600", "cancelled 3 50,500"}));
    EXPECT_TRUE(log.contains("touch phase 4 is none of 0 to 3"));
    EXPECT_TRUE(log.contains("touch phase -1 is none of 0 to 3"));
}

TEST_F(GameHostTest, KeysArePressedAndReleasedUnderTheEnginesCodes) {
    ASSERT_TRUE(host.start(options));
    std::vector<std::pair<eng::KeyCode, bool>> seen;
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](eng::KeyCode key, eng::Event*) { seen.push_back({key, true}); };
    listener->onKeyReleased = [&](eng::KeyCode key, eng::Event*) { seen.push_back({key, false}); };
    eng::Director* director = eng::Director::getInstance();
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, director->getRunningScene());
    struct Case {
        int code;
        eng::KeyCode key;
    };
    // The first four rows use Android's numbers for these keys. A code without a match here, 29 or
    // even the negative -7, still arrives, as OTHER.
    for (Case c : {Case{4, eng::KeyCode::BACK}, Case{82, eng::KeyCode::MENU},
                   Case{66, eng::KeyCode::ENTER}, Case{62, eng::KeyCode::SPACE},
                   Case{29, eng::KeyCode::OTHER}, Case{-7, eng::KeyCode::OTHER}}) {
        SCOPED_TRACE(c.code);
        seen.clear();
        // One call makes the whole keystroke, so the press and the release must both be seen, in
        // that order.
        host.key(c.code);
        EXPECT_EQ(seen,
                  (std::vector<std::pair<eng::KeyCode, bool>>{{c.key, true}, {c.key, false}}));
    }
}

TEST_F(GameHostTest, AnEndedLoopTicksNoMoreAndStopsCleanly) {
    ASSERT_TRUE(host.start(options));
    frames(2);
    // Called on the game's own thread, so the end counts at once, without waiting for a frame.
    PlatformBridge::onExitGame();
    EXPECT_TRUE(host.hasEnded());
    frames(4);
    EXPECT_EQ(ticks(), 2u);
    host.stop();
    EXPECT_FALSE(host.hasEnded());
    ASSERT_TRUE(host.start(options));
    EXPECT_FALSE(host.hasEnded()) << "a new start runs again";
    frames(1);
    EXPECT_EQ(ticks(), 1u);
}

TEST_F(GameHostTest, AStartAfterStopForgetsTheRunAndReadsTheSavedProgressAgain) {
    ASSERT_TRUE(host.start(options));
    frames(2);
    progress().saveMoneyNum(25);
    // Read back from the game instead of assuming 25, so the check after the restart compares with
    // what was really stored.
    int coins = progress().getMoneyNum();
    // These three fields belong to the run and not to the saved progress, so the next start must
    // bring them back to 0, false and 0.
    run().currentLevel = 9;
    run().reviveEarned = true;
    run().storeVideosWatched = 2;
    // A platform that takes the request and never answers leaves the bridge waiting.
    eng::JavaBridgeRegistry::getInstance().registerMethod(
        PlatformBridge::SDK_CLASS, "sendVideoInfo", "(I)I",
        [](const std::vector<int>&) { return 0; });
    bridge().requestVideo(nullptr, 13);
    eng::JavaBridgeRegistry::getInstance().unregisterAll();
    // Proves the bridge is really waiting before the stop. Without this the 0 expected after the
    // restart would say nothing.
    ASSERT_NE(bridge().getBusyCounter(), 0);
    host.stop();

    // Another process wrote the store meanwhile: the new run must see it, not old values.
    eng::KeyValueStore::open(dataDir + "/progress.db")->setIntegerForKey("doubleSkillNum", 1);
    // The store opened in the line above was a temporary and is closed by the end of that
    // statement, before the host opens the same file.
    ASSERT_TRUE(host.start(options));
    EXPECT_EQ(progress().getMoneyNum(), coins);
    EXPECT_EQ(progress().getDoubleSkillNum(), 1);
    EXPECT_EQ(run().currentLevel, 0);
    EXPECT_FALSE(run().reviveEarned);
    EXPECT_EQ(run().storeVideosWatched, 0);
    EXPECT_EQ(bridge().getBusyCounter(), 0);
    EXPECT_NE(host.snapshot().find("\"frame\":0"), std::string::npos) << host.snapshot();
}

// Only the game's thread may drive the game: every other thread is refused, with one line each.
TEST_F(GameHostTest, CallsFromAnotherThreadAreRefusedWithALine) {
    ASSERT_TRUE(host.start(options));
    frames(3);
    const std::string before = host.snapshot();
    struct Case {
        const char* call;
        std::function<void(GameHost&)> run;
    };
    // The calls that return something must give their empty answer when refused: "" for the
    // snapshot and false for hasEnded and start.
    const Case cases[] = {
        {"frame", [](GameHost& h) { h.frame(); }},
        {"touch", [](GameHost& h) { h.touch(0, 0, 270, 460); }},
        {"key", [](GameHost& h) { h.key(GameHost::KEY_BACK); }},
        {"background", [](GameHost& h) { h.background(); }},
        {"foreground", [](GameHost& h) { h.foreground(); }},
        {"snapshot", [](GameHost& h) { EXPECT_EQ(h.snapshot(), ""); }},
        {"hasEnded", [](GameHost& h) { EXPECT_FALSE(h.hasEnded()); }},
        {"start", [this](GameHost& h) { EXPECT_FALSE(h.start(options)); }},
        {"stop", [](GameHost& h) { h.stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        eng::LogCapture log;
        // Joined before anything is checked, so host calls never overlap here; the test is about
        // the wrong thread, not about two threads at once.
        std::thread other([&] { c.run(host); });
        other.join();
        ASSERT_EQ(log.lines().size(), 1u);
        // For the first row the whole line reads "host: frame called off the game's thread;
        // refused".
        EXPECT_EQ(log.lines()[0],
                  std::string("host: ") + c.call + " called off the game's thread; refused");
        EXPECT_TRUE(host.isRunning());
        EXPECT_EQ(host.snapshot(), before) << "nothing changed";
    }
    frames(1);
    // 3 frames before the loop and 1 after it make 4, so the refused frame call ticked nothing.
    EXPECT_EQ(ticks(), 4u) << "the game's own thread plays on";
}

// The SDK answers on its own thread: the answer waits for the game's next frame and is applied
// there, once.
TEST_F(GameHostTest, AnAnswerFromAnotherThreadIsAppliedAtTheNextFrame) {
    ASSERT_TRUE(host.start(options));
    frames(2);
    eng::JavaBridgeRegistry::getInstance().registerMethod(
        PlatformBridge::SDK_CLASS, "sendVideoInfo", "(I)I",
        [](const std::vector<int>&) { return 1; });
    bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY);
    eng::JavaBridgeRegistry::getInstance().unregisterAll();
    int coins = progress().getMoneyNum();

    // Gives the same video answer twice and then an exit, all before the game gets another frame.
    // The null arguments take the place of the Java environment and class.
    std::thread sdk([] {
        Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, VIDEO_ID_LOTTERY, 1);
        Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, VIDEO_ID_LOTTERY, 1);
        Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(nullptr, nullptr);
    });
    sdk.join();
    EXPECT_EQ(progress().getMoneyNum(), coins) << "not on the SDK's thread";
    EXPECT_FALSE(host.hasEnded());

    frames(1);
    // The first answer uses up the request and pays 5 coins; the second finds none waiting and
    // pays nothing.
    EXPECT_EQ(progress().getMoneyNum(), coins + 5) << "one reward for one request";
    EXPECT_TRUE(host.hasEnded());
    EXPECT_EQ(ticks(), 2u) << "the exit took effect before the frame ticked";
}

// A stopped game forgets answers still on their way; the next run never sees them.
TEST_F(GameHostTest, AnswersWaitingAtStopAreDropped) {
    ASSERT_TRUE(host.start(options));
    frames(1);
    std::thread sdk(
        [] { Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(nullptr, nullptr); });
    sdk.join();
    host.stop();
    // Late, after the stop: it waits for the game's thread rather than running on its own.
    std::thread late(
        [] { Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(nullptr, nullptr); });
    late.join();
    ASSERT_TRUE(host.start(options));
    // A leftover exit would be applied at the start of the first of these frames and hold the
    // count at 0, so 3 ticks show that both answers are gone.
    frames(3);
    EXPECT_FALSE(host.hasEnded());
    EXPECT_EQ(ticks(), 3u);
}

// The sound is the host's to pull, drawn or not: the menu's tune while the game runs, silence in
// the background, and nothing to pull before the start or after the stop.
TEST_F(GameHostTest, TheHostPullsTheGamesSoundAndTheBackgroundSilencesIt) {
    using testing_support::Level;
    constexpr int FRAMES = 4410;
    // Two samples for each frame, 8820 in all. The fill value 7 is a marker that shows whether a
    // refused pull wrote into the buffer.
    std::vector<int16_t> pcm(FRAMES * 2, 7);
    // Insists on a full buffer every time, so silence in the background has to be delivered as
    // zeros and not as a short pull.
    auto pulled = [&] {
        EXPECT_EQ(host.audio(pcm.data(), FRAMES), FRAMES);
        return Level::of(pcm);
    };
    EXPECT_EQ(host.audio(pcm.data(), FRAMES), 0) << "not running";
    EXPECT_EQ(pcm[0], 7) << "and nothing written";
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "in a window");
        options.surface = headless ? GameHost::Surface::NONE : GameHost::Surface::WINDOW;
        ASSERT_TRUE(host.start(options));
        frames(2);
        pulled();  // the tune's lead-in
        Level tune = pulled();
        EXPECT_GT(tune.rms, 0.02) << "the menu's tune";
        EXPECT_EQ(tune.atFullScale, 0u);
        host.background();
        // The very first pull after background() must already be silent, with no tail of the tune;
        // the second shows that it stays so.
        EXPECT_EQ(pulled().peak, 0.0);
        EXPECT_EQ(pulled().peak, 0.0);
        host.foreground();
        EXPECT_GT(pulled().rms, 0.02);
        // Asking for no frames, or giving no buffer, yields 0 even while the game runs.
        EXPECT_EQ(host.audio(pcm.data(), 0), 0);
        EXPECT_EQ(host.audio(nullptr, FRAMES), 0);
        host.stop();
        EXPECT_EQ(host.audio(pcm.data(), FRAMES), 0);
    }
}

// A host's audio thread pulls while the game's thread runs frames, stops and starts again.
TEST_F(GameHostTest, AnAudioThreadPullsWhileTheGameRunsStopsAndStartsAgain) {
    ASSERT_TRUE(host.start(options));
    // These two atomics are all the test itself shares between its threads; the sample buffer
    // belongs to the audio thread alone.
    std::atomic<bool> done{false};
    std::atomic<int> pulls{0};
    std::thread audio([&] {
        std::vector<int16_t> pcm(512 * 2);
        while (!done) {
            host.audio(pcm.data(), 512);
            ++pulls;
        }
    });
    for (int run = 0; run < 3; ++run) {
        // The wait further down holds the round open until two more pulls than this have finished,
        // so the audio thread has its turn in each round however the threads are scheduled.
        int before = pulls;
        frames(30);
        host.touch(0, 0, 270, 460);  // PLAY: the button sound, then the round
        host.touch(2, 0, 270, 460);
        frames(30);
        host.background();
        frames(2);
        host.foreground();
        while (pulls < before + 2) std::this_thread::yield();
        // Nothing pauses the audio thread here: its pulls may fall before, during or after the
        // stop and the new start.
        host.stop();
        ASSERT_TRUE(host.start(options));
    }
    // The thread loops until it sees this flag, and it must be joined before its object goes out
    // of scope, or the program would be terminated.
    done = true;
    audio.join();
}

}  // namespace

namespace {

// A phone's surface stood in for by an EGL context with a framebuffer object bound, as a
// GLSurfaceView has its window's buffer bound when it calls the game.
class HostSurface {
public:
    // Called once by the test and again by lose(), which is why the size is kept. The second call
    // finds context_ set and only builds a new texture and framebuffer in it; the old names went
    // with the old context.
    bool make(int width, int height) {
        width_ = width;
        height_ = height;
        if (!context_) context_ = eng::EglOffscreen::create();
        if (!context_) return false;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The null pointer only reserves the storage; the contents are undefined until something
        // is drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glGenFramebuffers(1, &frameBuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        // Only the texture is unbound. The framebuffer stays bound, because the game is meant to
        // find it that way when it starts drawing.
        glBindTexture(GL_TEXTURE_2D, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    /// The context destroyed with everything in it, and a new one made current.
    bool lose() { return context_->recreate() && make(width_, height_); }
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
        // Bound again before reading, as drawing may have left another framebuffer bound. The rows
        // come back from the bottom up, four bytes a pixel, so no row needs padding.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

private:
    std::unique_ptr<eng::EglOffscreen> context_;
    GLuint texture_ = 0;
    GLuint frameBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

// The same state drawn again after the context went and a new one came: the same pixels, and
// nothing of the round lost. The pause dialog is open, so its still (a render target) must come
// back too.
TEST_F(GameHostTest, OnTheHostsContextTheGameDrawsAndSurvivesItsLoss) {
    HostSurface surface;
    ASSERT_TRUE(surface.make(270, 480));
    options.surface = GameHost::Surface::HOST_CONTEXT;
    options.fixedFrameTime = true;
    options.width = 270;
    options.height = 480;
    ASSERT_TRUE(host.start(options));
    frames(30);
    host.touch(0, 0, 270, 500);  // PLAY
    host.touch(2, 0, 270, 500);
    frames(90);
    host.touch(0, 0, 40, 920);  // pause
    host.touch(2, 0, 40, 920);
    frames(60);
    std::string before = host.snapshot();
    ASSERT_NE(before.find("\"pause\""), std::string::npos) << before;
    eng::Director* director = eng::Director::getInstance();
    // Draws through the director and not through host.frame(), so the game does not move on
    // between the two pictures, and the snapshot taken above must still match after the second.
    director->drawScene();
    std::vector<uint8_t> kept = surface.pixels();

    // The new context and its framebuffer have to be in place before the host is told of the loss,
    // so that it can rebuild its graphics there.
    ASSERT_TRUE(surface.lose());
    host.surfaceLost();
    director->drawScene();
    std::vector<uint8_t> drawnAgain = surface.pixels();
    EXPECT_EQ(host.snapshot(), before);
    ASSERT_EQ(drawnAgain.size(), kept.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        // The bytes are subtracted as ints, so the difference cannot wrap around. A step of 1 in a
        // channel is let through as rounding.
        if (std::abs(kept[i] - drawnAgain[i]) > 1) ++differing;
        if (kept[i] > 16) ++lit;
    }
    EXPECT_EQ(differing, 0u);
    // The buffer has 270 * 480 * 4 = 518,400 bytes, a quarter of which, 129,600, are alpha. An
    // opaque black picture would reach exactly that number, so being above it takes real colour.
    EXPECT_GT(lit, kept.size() / 4) << "the round was drawn";
    // And the game goes on drawing in the new context.
    frames(3);
    EXPECT_EQ(director->getRenderer()->frameWidth(), 270);
}

TEST_F(GameHostTest, OnTheHostsContextAResizeLetterboxesIntoTheNewSize) {
    HostSurface surface;
    ASSERT_TRUE(surface.make(540, 1200));
    options.surface = GameHost::Surface::HOST_CONTEXT;
    options.width = 100;  // the size before the surface knew its own
    options.height = 100;
    ASSERT_TRUE(host.start(options));
    host.resize(540, 1200);
    eng::Director* director = eng::Director::getInstance();
    EXPECT_EQ(director->getFrameSize().width, 540.0f);
    EXPECT_EQ(director->getFrameSize().height, 1200.0f);
    EXPECT_EQ(director->getRenderer()->frameHeight(), 1200);
    // Opened only after the good resize, so the single line counted below belongs to the refused
    // one, which must leave the size as it was.
    eng::LogCapture log;
    host.resize(0, 10);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(director->getFrameSize().height, 1200.0f);
    frames(2);
    // 540 x 960 in the middle of 540 x 1200: 120-row bars above and below.
    std::vector<uint8_t> pixels = surface.pixels();
    // Adds up red, green and blue and leaves out alpha, so 0 means pure black. For (270, 60) the
    // first byte is (60 * 540 + 270) * 4 = 130,680.
    auto at = [&pixels](int x, int rowFromBottom) {
        const uint8_t* p = &pixels[(static_cast<size_t>(rowFromBottom) * 540 + x) * 4];
        return p[0] + p[1] + p[2];
    };
    // The bars cover rows 0 to 119 and 1080 to 1199, so rows 60 and 1140 lie in the middle of
    // each, and row 600 is the centre of the picture.
    EXPECT_EQ(at(270, 60), 0) << "the bar below";
    EXPECT_EQ(at(270, 1140), 0) << "the bar above";
    EXPECT_GT(at(270, 600), 0) << "the menu";
}
