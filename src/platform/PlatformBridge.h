// The one bridge to the platform's Java-side SDK: rewarded videos, banner, sharing, rank, exit.
#pragma once

#include <functional>
#include <utility>

class GameData;
class LayerBase;
struct RunState;

/// Rewarded videos by what they pay: the id is what the platform is asked for and answers with.
enum VideoId : int {
    VIDEO_ID_REVIVE = 7,
    VIDEO_ID_LOTTERY = 11,
    VIDEO_ID_STORE_SECOND = 12,
    VIDEO_ID_DOUBLE_SKILL = 13,
    VIDEO_ID_STORE_FIRST = 14,
};

/// External pages the platform can open.
enum UrlPage { URL_MORE_GAMES = 0 };

class PlatformBridge {
public:
    /// Rewards are paid into `progress` and `run`.
    PlatformBridge(GameData& progress, RunState& run);
    ~PlatformBridge();
    PlatformBridge(const PlatformBridge&) = delete;
    PlatformBridge& operator=(const PlatformBridge&) = delete;

    /// The SDK answers through two C entry points of the process (the JVM's natives carry no
    /// object), so the bridge of the game that runs says it takes them; one bridge at a time.
    /// It stops when destroyed.
    void listenForAnswers();
    /// The bridge taking the SDK's answers, or null.
    static PlatformBridge* listening();

    /// Asks for rewarded video `id`; dropped while an earlier request has no answer yet.
    void requestVideo(LayerBase* who, int id);
    int sendVideoRequest(int id);

    static void openUrl(UrlPage index);
    static void askToExit();
    static void share(int level);
    static void showRank(int level);
    static void showBanner();
    static void removeBanner();

    /// The answer to the video request waiting: 1 means watched to the end. With no request
    /// waiting (an answer given twice, or one a restart forgot) it is ignored with one log
    /// line per request. Returns 1.
    int onVideoResult(int id, int result);
    void videoNotWatched();
    void payVideoReward(int id);
    /// The platform confirmed its exit dialog: music off, audio down, the loop ends.
    static void onExitGame();

    int getRequestId() const { return requestId_; }
    int getBusyCounter() const { return busyCounter_; }
    LayerBase* getRequester() const { return requester_; }

    /// Called after every reward with its id, once the scene was refreshed; the revive offer
    /// pop-up installs itself here to close, as `owner`, and drops the hook as it goes.
    using RewardHook = std::function<void(int id)>;
    void setRewardHook(RewardHook hook, const void* owner) {
        rewardHook_ = std::move(hook);
        rewardHookOwner_ = owner;
    }
    /// Forgets the hook if `owner` installed it; another owner's stays.
    void dropRewardHook(const void* owner) {
        if (rewardHookOwner_ != owner) return;
        rewardHook_ = nullptr;
        rewardHookOwner_ = nullptr;
    }
    /// Redraws the running scene after a reward; the scenes install it as they are made, so
    /// the bridge needs to know nothing of them.
    using SceneRefresh = std::function<void()>;
    void setSceneRefresh(SceneRefresh refresh) { sceneRefresh_ = std::move(refresh); }

    static constexpr const char* SDK_CLASS = "com/ravine/quobo/sdk/SdkManager";
    static constexpr int BUSY = 50;

private:
    GameData& progress_;
    RunState& run_;
    RewardHook rewardHook_;
    const void* rewardHookOwner_ = nullptr;
    SceneRefresh sceneRefresh_;
    int requestId_ = 0;
    int busyCounter_ = 0;
    LayerBase* requester_ = nullptr;
    bool strayAnswerLogged_ = false;
};

#ifdef ENGINE_HAS_JNI
#include <jni.h>
#define QUOBO_SDK_EXPORT extern "C" JNIEXPORT
#define QUOBO_SDK_CALL JNICALL
using QuoboJniEnv = JNIEnv;
using QuoboJniClass = jclass;
using QuoboJint = jint;
#else
// Without a JDK the same C functions keep the JNI calling convention: two pointers, then ints.
#define QUOBO_SDK_EXPORT extern "C" __attribute__((visibility("default")))
#define QUOBO_SDK_CALL
using QuoboJniEnv = void;
using QuoboJniClass = void*;
using QuoboJint = int;
#endif

/// Exported for the Java side, which declares them as native methods of its SdkManager. Both may
/// be called from any thread: on the game's thread (see eng::GameThread) the answer is applied at
/// once, from another it is applied on the game's thread before its next frame. env and class
/// are not used, so the desktop passes null.
/// The result of video `id` (1: watched to the end); returns 1.
QUOBO_SDK_EXPORT QuoboJint QUOBO_SDK_CALL Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(
    QuoboJniEnv* env, QuoboJniClass clazz, QuoboJint id, QuoboJint result);
/// The platform's exit dialog was confirmed: the application closes.
QUOBO_SDK_EXPORT void QUOBO_SDK_CALL
Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(QuoboJniEnv* env, QuoboJniClass clazz);
