// The platform SDK bridge.
#include "platform/PlatformBridge.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/base/GameThread.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"

#include "data/GameData.h"
#include "data/RunState.h"

namespace {

PlatformBridge* listeningBridge = nullptr;

// Calls an SDK method; logs `missingLine` (when given) if the platform does not have it.
int callSdk(const char* name, const char* signature, const std::vector<int>& args,
            const char* missingLine) {
    bool found = false;
    int result = eng::JavaBridge::get().callStaticMethod(PlatformBridge::SDK_CLASS, name, signature,
                                                         args, &found);
    if (!found && missingLine) eng::log("%s", missingLine);
    return found ? result : 0;
}

}  // namespace

PlatformBridge::PlatformBridge(GameData& progress, RunState& run)
    : progress_(progress), run_(run) {}

PlatformBridge::~PlatformBridge() {
    if (listeningBridge == this) listeningBridge = nullptr;
}

void PlatformBridge::listenForAnswers() { listeningBridge = this; }

PlatformBridge* PlatformBridge::listening() { return listeningBridge; }

void PlatformBridge::requestVideo(LayerBase* who, int id) {
    requestId_ = id;
    requester_ = who;
    if (busyCounter_ != 0) return;
    busyCounter_ = BUSY;
    strayAnswerLogged_ = false;
    // With no platform method to take the request, no answer can ever come: count it as a
    // video not watched, or the bridge would stay busy and drop every later request.
    if (!eng::JavaBridge::get().hasStaticMethod(SDK_CLASS, "sendVideoInfo", "(I)I")) {
        videoNotWatched();
        return;
    }
    sendVideoRequest(id);
}

int PlatformBridge::sendVideoRequest(int id) {
    return callSdk("sendVideoInfo", "(I)I", {id}, nullptr);
}

void PlatformBridge::openUrl(UrlPage index) {
    eng::log("start call openUrl");
    callSdk("openUrl", "(I)V", {static_cast<int>(index)}, "openUrl not exit");
}

void PlatformBridge::askToExit() { callSdk("exitGame", "()V", {}, "sms_exitGame not exit"); }

void PlatformBridge::share(int level) {
    callSdk("fbShare", "(I)I", {level}, "sms_fbShare not exit");
}

void PlatformBridge::showRank(int level) {
    callSdk("googlePlayRank", "(I)I", {level}, "sms_googlePlayRank not exit");
}

void PlatformBridge::showBanner() {
    callSdk("googleBannerAds", "()V", {}, "googleBannerAds not exit");
}

void PlatformBridge::removeBanner() {
    callSdk("removeBannerAds", "()V", {}, "removeBannerAds not exit");
}

int PlatformBridge::onVideoResult(int id, int result) {
    // An SDK may answer twice, or late for a request a restart forgot: only the first answer
    // to the request waiting counts, or one video would pay out again and again.
    if (busyCounter_ == 0) {
        if (!strayAnswerLogged_) {
            eng::log("sms: answer %d for video %d ignored: no video request is waiting", result,
                     id);
            strayAnswerLogged_ = true;
        }
        return 1;
    }
    if (result == 1) {
        payVideoReward(id);
    } else {
        videoNotWatched();
    }
    return 1;
}

void PlatformBridge::videoNotWatched() { busyCounter_ = 0; }

void PlatformBridge::payVideoReward(int id) {
    busyCounter_ = 0;
    switch (id) {
        case VIDEO_ID_REVIVE:
            run_.reviveEarned = true;
            break;
        case VIDEO_ID_LOTTERY:
            progress_.saveMoneyNum(5);
            break;
        case VIDEO_ID_STORE_SECOND:
        case VIDEO_ID_STORE_FIRST:
            run_.storeVideosWatched += 1;
            progress_.saveMoneyNum(run_.storeVideosWatched > 1 ? 10 : 5);
            break;
        case VIDEO_ID_DOUBLE_SKILL:
            progress_.saveDoubleSkillNum(1);
            run_.showDoubleSkillHint = true;
            break;
        default:
            break;
    }
    if (sceneRefresh_) sceneRefresh_();
    if (rewardHook_) {
        // A copy: the hook may replace itself as the pop-up it belongs to closes.
        RewardHook hook = rewardHook_;
        hook(id);
    }
}

void PlatformBridge::onExitGame() {
    eng::log("exit game-------------------");
    if (eng::AudioPlayer* audio = eng::Director::getInstance()->getAudioPlayer()) {
        audio->pauseBackgroundMusic();
        audio->end();
    }
    eng::Director::getInstance()->end();
}

// Ad SDKs answer on their own threads (on a phone the UI thread): the answer is handed to the
// game's thread, which applies it before its next frame.
QUOBO_SDK_EXPORT QuoboJint QUOBO_SDK_CALL Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(
    QuoboJniEnv*, QuoboJniClass, QuoboJint id, QuoboJint result) {
    int videoId = id;
    int watched = result;
    eng::GameThread::perform([videoId, watched] {
        if (PlatformBridge* bridge = PlatformBridge::listening()) {
            bridge->onVideoResult(videoId, watched);
        } else {
            eng::log("sms: answer %d for video %d ignored: no game is running", watched, videoId);
        }
    });
    return 1;
}

QUOBO_SDK_EXPORT void QUOBO_SDK_CALL
Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(QuoboJniEnv*, QuoboJniClass) {
    eng::GameThread::perform([] { PlatformBridge::onExitGame(); });
}
