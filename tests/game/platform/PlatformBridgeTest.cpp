// The SDK bridge: the busy flag, the rewards of each video id, the refresh, missing methods, exit.
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/LabelAtlas.h"

#include "common/SceneBase.h"
#include "menu/LayerMenu.h"
#include "menu/MenuScene.h"
#include "support/CountingScene.h"
#include "support/GameTest.h"
#include "support/JvmFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::CountingScene;

// One call that reached the fake SDK, as method name and integer arguments. Comparing both lets a
// test match the whole call list at once, so a missing, extra or reordered call fails it.
struct SdkCall {
    std::string name;
    std::vector<int> args;
    bool operator==(const SdkCall& other) const { return name == other.name && args == other.args; }
};

// Joins a game's own bridge to a fake SDK. Requests go out through the process-wide method
// registry and land in `calls`; answers come back through `result()`, and the reward hook notes
// them in `rewardsSeen`. The registry is emptied before and after each test because the fakes
// capture `this`.
class PlatformBridgeTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Tests start with no SDK method at all. Those about a missing SDK rely on this, and the
        // others register their fakes themselves.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        bridge().setRewardHook(
            [this](int id) {
                rewardsSeen.push_back(id);
                // Takes the refresh count at the moment the hook runs, which shows afterwards
                // whether the redraw came before it. It is -1 when the test runs no counting
                // scene.
                refreshesBeforeHook = scene ? scene->refreshes : -1;
            },
            this);
    }

    void TearDown() override {
        // The hook is dropped under the same owner it was set with. It captures `this`, so it must
        // not stay behind once the fixture is gone.
        bridge().dropRewardHook(this);
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        GameTest::TearDown();
    }

    // Registers every SDK method as a fake that records its calls.
    void registerFakeSdk() {
        const char* methods[][2] = {{"sendVideoInfo", "(I)I"},  {"openUrl", "(I)V"},
                                    {"exitGame", "()V"},        {"fbShare", "(I)I"},
                                    {"googlePlayRank", "(I)I"}, {"googleBannerAds", "()V"},
                                    {"removeBannerAds", "()V"}};
        for (auto& method : methods) {
            std::string name = method[0];
            eng::JavaBridgeRegistry::getInstance().registerMethod(
                PlatformBridge::SDK_CLASS, name, method[1],
                [this, name](const std::vector<int>& args) {
                    // `name` is captured by value, since the loop's string ends with each pass
                    // while the fake lives on in the registry.
                    calls.push_back({name, args});
                    // A fixed result no other path here gives: a test that reads 3 knows the value
                    // came from the fake, where a missing method gives 0.
                    return 3;
                });
        }
    }

    void runCountingScene() {
        scene = CountingScene::make(*context);
        // A failed assertion leaves only this helper, not the test that called it, which would go
        // on with a null `scene`.
        ASSERT_NE(scene, nullptr);
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
    }

    /// Asks for video `id` through a fake SDK, so that the request waits for its answer.
    void ask(int id) {
        // The fake has to be there before the request. With no method to take it, the request
        // counts as failed at once, and a later answer would find nothing waiting.
        registerFakeSdk();
        bridge().requestVideo(nullptr, id);
    }

    // What the SDK answers, through the process's C entry point.
    static int result(int id, int watched) {
        // The environment and class are null, so these tests need no JVM. A `watched` of exactly 1
        // means the video was seen; the reply to the SDK is 1 in either case.
        return Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, id, watched);
    }

    std::vector<SdkCall> calls;
    std::vector<int> rewardsSeen;
    int refreshesBeforeHook = -1;
    // Not owned here. It stays null until `runCountingScene()`, and the reward hook tests for that
    // null.
    CountingScene* scene = nullptr;
};

// Video 7 goes out and 13 comes while the bridge is busy: 13 never reaches the SDK, yet it
// replaces 7 as the request id. The answer for 7 still frees the bridge, so 11 is sent and the
// list holds 7 and 11.
TEST_F(PlatformBridgeTest, SecondRequestWhileBusyIsDroppedButRemembered) {
    registerFakeSdk();
    PlatformBridge* sms = (&bridge());
    sms->requestVideo(nullptr, 7);
    sms->requestVideo(nullptr, 13);

    EXPECT_EQ(calls, (std::vector<SdkCall>{{"sendVideoInfo", {7}}}));
    EXPECT_EQ(sms->getRequestId(), 13);
    EXPECT_EQ(sms->getBusyCounter(), PlatformBridge::BUSY);

    // Only the answer makes the bridge idle; then the next request goes through.
    result(7, 0);
    EXPECT_EQ(sms->getBusyCounter(), 0);
    sms->requestVideo(nullptr, 11);
    EXPECT_EQ(calls.back(), (SdkCall{"sendVideoInfo", {11}}));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PlatformBridgeTest, BusyFlagIsNotCountedDownByFrames) {
    registerFakeSdk();
    runCountingScene();
    bridge().requestVideo(nullptr, 14);
    // However many frames pass, the flag must hold its value, so the second request below is
    // dropped and the SDK has still seen one call.
    frames(120);
    EXPECT_EQ(bridge().getBusyCounter(), PlatformBridge::BUSY);
    bridge().requestVideo(nullptr, 14);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PlatformBridgeTest, RequestReturnsTheJavaResultOrZeroWhenMissing) {
    // No method is registered yet, so the result is 0; after registration the same call returns
    // the fake's 3.
    EXPECT_EQ(bridge().sendVideoRequest(7), 0);
    registerFakeSdk();
    EXPECT_EQ(bridge().sendVideoRequest(7), 3);
}

// Each row sets coins, skill count and store videos to known values, answers one watched video and
// checks every value a reward could touch. Ids 12 and 14 share one counter: the first store video
// pays 5, and with one already watched the next pays 10, so 100 becomes 110 and the counter 2.
TEST_F(PlatformBridgeTest, RewardsOfEachVideoId) {
    struct Case {
        const char* what;
        int id;
        int watchedBefore, skillBefore;
        int coinsGained, watchedAfter, skillAfter;
        bool revive, usedTips;
    };
    const Case cases[] = {
        {"revive", 7, 0, 0, 0, 0, 0, true, false},
        {"lottery", 11, 0, 0, 5, 0, 0, false, false},
        {"first store video, id 14", 14, 0, 0, 5, 1, 0, false, false},
        {"first store video, id 12", 12, 0, 0, 5, 1, 0, false, false},
        {"second store video, id 12", 12, 1, 0, 10, 2, 0, false, false},
        {"second store video, id 14", 14, 1, 0, 10, 2, 0, false, false},
        {"double skill sets the count to 1", 13, 0, 3, 0, 0, 1, false, true},
        {"no reward for 9", 9, 0, 2, 0, 0, 2, false, false},
        {"no reward for 8", 8, 0, 0, 0, 0, 0, false, false},
        {"no reward below 7", 6, 0, 0, 0, 0, 0, false, false},
        {"no reward above 14", 15, 0, 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before earned. Without it the revive of the first row would still be
        // set in the lottery's row.
        run() = RunState();
        GameData* data = (&progress());
        // `saveMoneyNum` adds to the total, so the difference brings it to 100: after a row that
        // ended on 105 this adds -5. `saveDoubleSkillNum` below sets its value outright.
        data->saveMoneyNum(100 - data->getMoneyNum());
        data->saveDoubleSkillNum(c.skillBefore);
        run().storeVideosWatched = c.watchedBefore;
        ask(c.id);

        EXPECT_EQ(result(c.id, 1), 1);
        EXPECT_EQ(data->getMoneyNum(), 100 + c.coinsGained);
        // The saved value is read too, so coins counted only in memory would fail. The default of
        // -1 tells a missing key from a total of zero.
        EXPECT_EQ(store->getIntegerForKey("z_moneynum", -1), 100 + c.coinsGained);
        EXPECT_EQ(run().storeVideosWatched, c.watchedAfter);
        EXPECT_EQ(data->getDoubleSkillNum(), c.skillAfter);
        EXPECT_EQ(run().reviveEarned, c.revive);
        EXPECT_EQ(run().showDoubleSkillHint, c.usedTips);
        EXPECT_EQ(bridge().getBusyCounter(), 0);
        // The hook runs for ids without a reward as well, such as 9 or 15.
        EXPECT_EQ(rewardsSeen.back(), c.id) << "the revive offer hears of every reward";
    }
}

TEST_F(PlatformBridgeTest, AnythingButOneIsAFailureThatOnlyClearsTheBusyFlag) {
    runCountingScene();
    GameData* data = (&progress());
    for (int watched : {0, 2, -1}) {
        for (int id : {7, 11, 12, 13, 14}) {
            SCOPED_TRACE("id " + std::to_string(id) + " result " + std::to_string(watched));
            bridge().requestVideo(nullptr, id);
            EXPECT_EQ(result(id, watched), 1);
            EXPECT_EQ(bridge().getBusyCounter(), 0);
        }
    }
    EXPECT_FALSE(run().reviveEarned);
    EXPECT_FALSE(run().showDoubleSkillHint);
    EXPECT_EQ(run().storeVideosWatched, 0);
    EXPECT_EQ(data->getMoneyNum(), 0);
    EXPECT_EQ(data->getDoubleSkillNum(), 0);
    EXPECT_EQ(scene->refreshes, 0);
    EXPECT_TRUE(rewardsSeen.empty());
}

// An SDK may deliver one answer twice, or an answer nobody is waiting for: only the first answer
// to the request waiting counts, and the strays say so once per request.
TEST_F(PlatformBridgeTest, OnlyTheFirstAnswerToTheWaitingRequestCounts) {
    struct Case {
        const char* what;
        bool asked;
        std::vector<int> answers;  // results, all for the lottery's video
        int coinsGained;
        // How many log lines the surplus answers leave in total, not per answer: with five answers
        // the first pays, the other four are strays, and one line is expected.
        size_t strayLines;
    };
    const Case cases[] = {
        {"no request: no reward", false, {1}, 0, 1},
        {"watched twice: one reward", true, {1, 1}, 5, 1},
        {"watched five times: one reward, one line", true, {1, 1, 1, 1, 1}, 5, 1},
        {"failed, then watched: nothing", true, {0, 1}, 0, 1},
        {"one answer: no line", true, {1}, 5, 0},
    };
    GameData* data = (&progress());
    registerFakeSdk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a bridge of its own, as a game started afresh has: no request waiting.
        PlatformBridge sms(progress(), run());
        // The process has one listening bridge at a time. This makes it the case's own, so the
        // answers below do not go to the fixture's; it stops being a valid target when the pass
        // ends.
        sms.listenForAnswers();
        // Progress is shared by all cases and the coins add up from one to the next, so each case
        // measures its gain from here.
        int coins = data->getMoneyNum();
        if (c.asked) sms.requestVideo(nullptr, VIDEO_ID_LOTTERY);
        // Opened after the request, so that only lines written by the answers are counted.
        eng::LogCapture log;
        for (int answer : c.answers) EXPECT_EQ(result(VIDEO_ID_LOTTERY, answer), 1);
        EXPECT_EQ(data->getMoneyNum(), coins + c.coinsGained);
        EXPECT_EQ(log.lines().size(), c.strayLines);
        if (c.strayLines) {
            EXPECT_TRUE(log.contains("no video request is waiting"));
        }
        EXPECT_EQ(sms.getBusyCounter(), 0);
    }
    // The next request of the game's own bridge is served as usual.
    bridge().listenForAnswers();
    ask(VIDEO_ID_LOTTERY);
    int coins = data->getMoneyNum();
    result(VIDEO_ID_LOTTERY, 1);
    EXPECT_EQ(data->getMoneyNum(), coins + 5);
}

// The SDK's answers carry no game: they go to the newest game made, and to none once it is gone
// (an older game does not take them back, or a restart's answer could pay the old one).
TEST_F(PlatformBridgeTest, AnswersReachTheBridgeOfTheNewestGameOnly) {
    EXPECT_EQ(PlatformBridge::listening(), &bridge());
    registerFakeSdk();
    bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY);
    // A store of its own keeps the two games' coins apart. It is declared before the game that
    // uses it, so it is destroyed after it.
    std::unique_ptr<eng::KeyValueStore> otherStore = eng::KeyValueStore::openInMemory();
    // Making the game is enough for its bridge to take over the answers; nothing else is called
    // for it.
    auto newer = std::make_unique<AppDelegate>(otherStore.get());
    PlatformBridge& newerBridge = newer->context().bridge();
    EXPECT_EQ(PlatformBridge::listening(), &newerBridge);
    newerBridge.requestVideo(nullptr, VIDEO_ID_LOTTERY);

    // Both games wait for the same video id, so the id cannot tell them apart. Only the listening
    // bridge decides who is paid.
    result(VIDEO_ID_LOTTERY, 1);
    EXPECT_EQ(newer->context().progress().getMoneyNum(), 5);
    EXPECT_EQ(otherStore->getIntegerForKey("z_moneynum", -1), 5);
    EXPECT_EQ(newerBridge.getBusyCounter(), 0);
    EXPECT_EQ(progress().getMoneyNum(), 0);
    // Stronger than a total of zero: the older game's store was never written.
    EXPECT_FALSE(store->hasKey("z_moneynum"));
    EXPECT_EQ(bridge().getBusyCounter(), PlatformBridge::BUSY) << "the older game still waits";
    EXPECT_TRUE(rewardsSeen.empty());

    // Destroys the game, so `newerBridge` refers to nothing from here on.
    newer.reset();
    EXPECT_EQ(PlatformBridge::listening(), nullptr);
    eng::LogCapture log;
    result(VIDEO_ID_LOTTERY, 1);
    EXPECT_TRUE(log.contains("no game is running"));
    EXPECT_EQ(progress().getMoneyNum(), 0);

    // A game says it takes them again, as a host does for the game it runs.
    bridge().listenForAnswers();
    result(VIDEO_ID_LOTTERY, 1);
    // The request made at the start was still waiting: the answers paid to the newer game, or to
    // none, did not use it up.
    EXPECT_EQ(progress().getMoneyNum(), 5);
    EXPECT_EQ(rewardsSeen, (std::vector<int>{VIDEO_ID_LOTTERY}));
}

TEST_F(PlatformBridgeTest, RewardRefreshesTheRunningSceneBeforeTellingTheOffer) {
    runCountingScene();
    ask(13);
    result(13, 1);
    EXPECT_EQ(scene->refreshes, 1);
    // The hook saw one refresh already done, so the scene is redrawn first and the offer told
    // second.
    EXPECT_EQ(refreshesBeforeHook, 1);
    ask(10);
    result(10, 1);  // no reward, still a refresh
    EXPECT_EQ(scene->refreshes, 2);
    EXPECT_EQ(rewardsSeen, (std::vector<int>{13, 10}));
}

// A second game in the process, with a scene of its own made but not running: its rewards
// redraw nothing of the game on the screen, and this game's rewards still redraw its own.
TEST_F(PlatformBridgeTest, ARewardRedrawsTheRunningSceneOnlyWhenItIsItsOwnGames) {
    runCountingScene();
    std::unique_ptr<eng::KeyValueStore> otherStore = eng::KeyValueStore::openInMemory();
    auto other = std::make_unique<AppDelegate>(otherStore.get());
    // The director does not run this scene, so this reference is what keeps it alive for the
    // checks.
    eng::RefPtr<CountingScene> otherScene(CountingScene::make(other->context()));
    ASSERT_NE(otherScene.get(), nullptr);
    // Pays directly, with no request, busy flag or SDK answer involved.
    other->context().bridge().payVideoReward(VIDEO_ID_LOTTERY);
    EXPECT_EQ(scene->refreshes, 0) << "the other game's reward redrew this game's scene";
    EXPECT_EQ(otherScene->refreshes, 0) << "its own scene does not run";
    bridge().payVideoReward(VIDEO_ID_LOTTERY);
    EXPECT_EQ(scene->refreshes, 1);
    // The scene was made from the other game's context, so it is let go before that game is
    // destroyed.
    otherScene = eng::RefPtr<CountingScene>();
    other.reset();
    // The older game takes the SDK's answers again, as the fixture left it.
    bridge().listenForAnswers();
}

TEST_F(PlatformBridgeTest, ResultNineOnTheMenuRedrawsPanelsAndChangesNoSavedValue) {
    MenuScene* menu = MenuScene::createScene(*context);
    ASSERT_NE(menu, nullptr);
    eng::Director::getInstance()->runWithScene(menu);
    frames(1);
    GameData* data = (&progress());
    data->saveMaxLevel(42);  // saved behind the menu's back: only a refresh shows it
    ASSERT_NE(menu->getMenuLayer()->getMaxLevelLabel(), nullptr);
    // If the label already read 42, the check after the answer would pass without any refresh.
    ASSERT_NE(menu->getMenuLayer()->getMaxLevelLabel()->getString(), "42");
    int coins = data->getMoneyNum();
    int skill = data->getDoubleSkillNum();

    // Id 9 pays nothing but still refreshes, so a changed label can come only from the redraw.
    ask(9);
    result(9, 1);

    EXPECT_EQ(menu->getMenuLayer()->getMaxLevelLabel()->getString(), "42");
    EXPECT_EQ(data->getMoneyNum(), coins);
    EXPECT_EQ(data->getDoubleSkillNum(), skill);
    EXPECT_EQ(data->getMaxLevel(), 42);
    EXPECT_FALSE(run().reviveEarned);
    EXPECT_EQ(run().storeVideosWatched, 0);
}

TEST_F(PlatformBridgeTest, ResultDuringATransitionGrantsButSkipsTheRefresh) {
    runCountingScene();
    CountingScene* next = CountingScene::make(*context);
    ASSERT_NE(next, nullptr);
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, next));
    // Two frames are enough for the fade to become the running scene and far too few to finish its
    // half second.
    frames(2);
    // The fade is not a `SceneBase`, so during it the bridge has no game scene to refresh. Were
    // the fade over, the zero refreshes below would prove nothing.
    ASSERT_EQ(dynamic_cast<SceneBase*>(eng::Director::getInstance()->getRunningScene()), nullptr)
        << "the fade should be running";

    ask(11);
    result(11, 1);

    EXPECT_EQ(progress().getMoneyNum(), 5);
    EXPECT_EQ(scene->refreshes, 0);
    EXPECT_EQ(next->refreshes, 0);
    EXPECT_EQ(rewardsSeen, (std::vector<int>{11})) << "an open offer still closes";
}

// The arguments differ, 17 for the share and 23 for the rank, so a mix-up would show. Methods
// without parameters must arrive with an empty list, and the calls in the order made.
TEST_F(PlatformBridgeTest, OperationsPassTheirArgumentsToTheSdk) {
    registerFakeSdk();
    PlatformBridge::openUrl(URL_MORE_GAMES);
    PlatformBridge::askToExit();
    PlatformBridge::share(17);
    PlatformBridge::showRank(23);
    PlatformBridge::showBanner();
    PlatformBridge::removeBanner();
    EXPECT_EQ(calls, (std::vector<SdkCall>{{"openUrl", {0}},
                                           {"exitGame", {}},
                                           {"fbShare", {17}},
                                           {"googlePlayRank", {23}},
                                           {"googleBannerAds", {}},
                                           {"removeBannerAds", {}}}));
}

TEST_F(PlatformBridgeTest, MissingClassLogsTheNotExitLines) {
    struct Case {
        const char* what;
        std::function<void()> call;
        // The exact lines in order. `openUrl` logs before it looks for the method and so leaves
        // two, while a video request leaves none.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"openUrl",
         [] { PlatformBridge::openUrl(URL_MORE_GAMES); },
         {"start call openUrl", "openUrl not exit"}},
        {"exitGame", [] { PlatformBridge::askToExit(); }, {"sms_exitGame not exit"}},
        {"fbShare", [] { PlatformBridge::share(3); }, {"sms_fbShare not exit"}},
        {"googlePlayRank", [] { PlatformBridge::showRank(3); }, {"sms_googlePlayRank not exit"}},
        {"googleBannerAds", [] { PlatformBridge::showBanner(); }, {"googleBannerAds not exit"}},
        {"removeBannerAds", [] { PlatformBridge::removeBanner(); }, {"removeBannerAds not exit"}},
        {"video request", [this] { bridge().requestVideo(nullptr, 7); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        c.call();
        EXPECT_EQ(log.lines(), c.lines);
    }
    // A request nobody could take is its own failed answer: the bridge is free for the next one
    // instead of dropping every later request.
    EXPECT_EQ(bridge().getBusyCounter(), 0);
}

// Name and signature must both match, as in JNI: `fbShare` is registered as returning nothing, the
// bridge looks for one returning an int, and the fake is never run.
TEST_F(PlatformBridgeTest, MethodWithAnotherSignatureIsMissing) {
    std::vector<int> seen;
    eng::JavaBridgeRegistry::getInstance().registerMethod(
        PlatformBridge::SDK_CLASS, "fbShare", "(I)V", [&](const std::vector<int>& args) {
            seen = args;
            return 0;
        });
    eng::LogCapture log;
    PlatformBridge::share(5);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.contains("sms_fbShare not exit"));
}

TEST_F(PlatformBridgeTest, ExitCallbackStopsMusicAudioAndTheLoop) {
    runCountingScene();
    audio->playBackgroundMusic("music/04pop.mp3", true);
    // Forgets the call that started the tune, leaving only what the exit itself does to be
    // compared.
    audio->clearCalls();
    eng::LogCapture log;

    Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(nullptr, nullptr);

    EXPECT_EQ(log.lines(), (std::vector<std::string>{"exit game-------------------"}));
    std::vector<std::string> what;
    for (const eng::AudioCall& call : audio->calls()) what.push_back(call.what);
    // The order matters: the music is paused while the player still works, and the player is ended
    // after that.
    EXPECT_EQ(what, (std::vector<std::string>{"pauseBackgroundMusic", "end"}));
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

}  // namespace

// The same bridge with the SDK on a real JVM: requests reach Java, Java answers through the
// exports.
namespace {

#ifdef QUOBO_TEST_HAS_JVM

// Puts a bridge to a real JVM where the other tests use the registry. Calls go out to the Java
// test class, which records them, and its native methods are bound to the exported functions, so
// answers return by the same entry points.
class JavaBridgeJniPlatformBridgeTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::string why;
        vm = testing_support::testJvm(&why);
        // Skipping here leaves out the test body, but `TearDown` still runs, so it must cope with
        // a bridge that was never made.
        if (!vm) GTEST_SKIP() << "no JVM for this test: " << why;
        env = testing_support::testEnv(vm);
        testing_support::resetSdk(env);
        // An embedded JVM looks natives up only in libraries it loaded, so bind the exports.
        jclass cls = env->FindClass(testing_support::TEST_SDK_CLASS);
        ASSERT_NE(cls, nullptr);
        // Names and signatures must match the Java declarations exactly: `(II)I` is the video id
        // and the result, returning an int. The casts are there because the JNI struct holds plain
        // `char*`.
        JNINativeMethod natives[] = {
            {const_cast<char*>("GetVideoResult"), const_cast<char*>("(II)I"),
             reinterpret_cast<void*>(&Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult)},
            {const_cast<char*>("exitGameCallBack"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack)},
        };
        ASSERT_EQ(env->RegisterNatives(cls, natives, 2), JNI_OK);
        // This thread did not come from a Java call that would free its local references on
        // return, so the reference is released by hand.
        env->DeleteLocalRef(cls);
        jvmBridge = eng::JavaBridgeJni::create(vm);
        ASSERT_NE(jvmBridge, nullptr);
        eng::JavaBridge::install(jvmBridge.get());
    }

    void TearDown() override {
        // The installed pointer is not an owner; it is taken out before `jvmBridge` is destroyed
        // with the fixture.
        eng::JavaBridge::install(nullptr);
        GameTest::TearDown();
    }

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    std::unique_ptr<eng::JavaBridgeJni> jvmBridge;
};

TEST_F(JavaBridgeJniPlatformBridgeTest, EveryOperationReachesTheJavaSdk) {
    bridge().requestVideo(nullptr, 14);
    bridge().requestVideo(nullptr, 12);  // busy: dropped
    PlatformBridge::openUrl(URL_MORE_GAMES);
    PlatformBridge::askToExit();
    PlatformBridge::share(8);
    PlatformBridge::showRank(9);
    PlatformBridge::showBanner();
    PlatformBridge::removeBanner();
    EXPECT_EQ(testing_support::sdkCalls(env),
              "sendVideoInfo(14);openUrl(0);exitGame();fbShare(8);googlePlayRank(9);"
              "googleBannerAds();removeBannerAds();");
    // Video 12 is absent from the Java calls above, yet it is the id remembered, as with the fake
    // SDK.
    EXPECT_EQ(bridge().getRequestId(), 12);
}

TEST_F(JavaBridgeJniPlatformBridgeTest, JavaAnswersThroughTheExportedResult) {
    struct Case {
        int answer;
        int skillAfter;
    };
    // The failed answer has to come first: the run is not reset between rows, so a hint set by a
    // watched video would still show in the next one.
    for (Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.answer);
        // Tells the Java class to answer by itself. It does so from within the request, so the
        // bridge is free again when `requestVideo` returns.
        testing_support::setSdkInt(env, "answerVideoWith", c.answer);
        progress().saveDoubleSkillNum(0);
        bridge().requestVideo(nullptr, 13);
        EXPECT_EQ(bridge().getBusyCounter(), 0) << "the answer came back";
        EXPECT_EQ(progress().getDoubleSkillNum(), c.skillAfter);
        EXPECT_EQ(run().showDoubleSkillHint, c.answer == 1);
    }
}

TEST_F(JavaBridgeJniPlatformBridgeTest, ConfirmedExitEndsTheLoop) {
    bool found = false;
    // `found` separates a method that is missing from one that ran without ending the loop.
    eng::JavaBridge::get().callStaticMethod(testing_support::TEST_SDK_CLASS, "confirmExit", "()V",
                                            {}, &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
    EXPECT_EQ(testing_support::sdkCalls(env), "confirmExit();");
}

#else

// Stands in for the suite when the build has no JVM, so the report shows a skip with its reason
// instead of nothing. The `#else` keeps it from being compiled beside the fixture of the same
// name.
TEST(JavaBridgeJniPlatformBridgeTest, NeedsAJvm) {
    GTEST_SKIP() << testing_support::NO_JDK_MESSAGE;
}

#endif

}  // namespace
