// The platform SDK bridge.
#include "platform/MessageSMS.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/base/GameThread.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"

#include "data/GameData.h"
#include "data/GlobalsData.h"

namespace {

// Carries requests to the platform's Java class and brings its answers back. A video request marks
// the bridge busy, and later requests are dropped until an answer, or a reset, clears the mark. A
// watched video pays by its id, then redraws the scene, then runs the reward hook. The exported C
// functions at the end are the way in for the platform and only forward to the class.
MessageSMS::RewardHook& rewardHook() {
    // Built on the first call, so a hook can be set at any point of start-up, whatever the order
    // of static objects.
    static MessageSMS::RewardHook hook;
    return hook;
}

MessageSMS::SceneRefresh& sceneRefresh() {
    static MessageSMS::SceneRefresh refresh = nullptr;
    return refresh;
}

// Calls an SDK method; logs `missingLine` (when given) if the platform does not have it.
int callSdk(const char* name, const char* signature, const std::vector<int>& args,
            const char* missingLine) {
    bool found = false;
    int result = eng::JavaBridge::get().callStaticMethod(MessageSMS::SDK_CLASS, name, signature,
                                                         args, &found);
    if (!found && missingLine) eng::log("%s", missingLine);
    // A missing method and a real answer of 0 look the same to the caller.
    return found ? result : 0;
}

}  // namespace

MessageSMS* MessageSMS::getInstance() {
    static MessageSMS* instance = new MessageSMS();
    return instance;
}

void MessageSMS::resetRequests() {
    MessageSMS* bridge = getInstance();
    bridge->requestId = 0;
    bridge->busyCounter = 0;
    bridge->requester = nullptr;
    bridge->strayAnswerLogged = false;
}

void MessageSMS::setRewardHook(RewardHook hook) { rewardHook() = std::move(hook); }

void MessageSMS::setSceneRefresh(SceneRefresh refresh) { sceneRefresh() = refresh; }

void MessageSMS::sendVideoInfoMessage(LayerBase* who, int id) {
    requestId = id;
    requester = who;
    if (busyCounter != 0) return;
    busyCounter = BUSY;
    strayAnswerLogged = false;
    // With no platform method to take the request, no answer can ever come: count it as a
    // video not watched, or the bridge would stay busy and drop every later request.
    if (!eng::JavaBridge::get().hasStaticMethod(SDK_CLASS, "sendVideoInfo", "(I)I")) {
        sms_VideoFailGain();
        return;
    }
    doSendVideoInfoMessage(id);
}

int MessageSMS::doSendVideoInfoMessage(int id) {
    return callSdk("sendVideoInfo", "(I)I", {id}, nullptr);
}

void MessageSMS::sms_openUrl(URL_TYPE_INDEX index) {
    eng::log("start call openUrl");
    callSdk("openUrl", "(I)V", {static_cast<int>(index)}, "openUrl not exit");
}

void MessageSMS::sms_exitGame() { callSdk("exitGame", "()V", {}, "sms_exitGame not exit"); }

void MessageSMS::sms_fbShare(int level) {
    callSdk("fbShare", "(I)I", {level}, "sms_fbShare not exit");
}

void MessageSMS::sms_googlePlayRank(int level) {
    callSdk("googlePlayRank", "(I)I", {level}, "sms_googlePlayRank not exit");
}

void MessageSMS::sms_googleBannerAds() {
    callSdk("googleBannerAds", "()V", {}, "googleBannerAds not exit");
}

void MessageSMS::sms_googleRemoveBannerAds() {
    callSdk("removeBannerAds", "()V", {}, "removeBannerAds not exit");
}

int MessageSMS::onVideoResult(int id, int result) {
    // An SDK may answer twice, or late for a request a restart forgot: only the first answer
    // to the request waiting counts, or one video would pay out again and again.
    if (busyCounter == 0) {
        if (!strayAnswerLogged) {
            eng::log("sms: answer %d for video %d ignored: no video request is waiting", result,
                     id);
            strayAnswerLogged = true;
        }
        return 1;
    }
    if (result == 1) {
        sms_VideoSuccGain(id);
    } else {
        sms_VideoFailGain();
    }
    return 1;
}

void MessageSMS::sms_VideoFailGain() { busyCounter = 0; }

void MessageSMS::sms_VideoSuccGain(int id) {
    // Freed before the hook runs, so the hook can already ask for another video.
    busyCounter = 0;
    GameData* data = GameData::getInstance();
    switch (id) {
        case VIDEO_ID_REVIVE:
            GlobalsData::_isRevive = true;
            break;
        case VIDEO_ID_LOTTERY:
            data->saveMoneyNum(5);
            break;
        case VIDEO_ID_STORE_SECOND:
        case VIDEO_ID_STORE_FIRST:
            // Both store videos share this counter, and it is raised before the test: the first
            // one goes from 0 to 1 and pays 5, the second reaches 2 and pays 10, as do later ones.
            GlobalsData::curWatchVideoSum += 1;
            data->saveMoneyNum(GlobalsData::curWatchVideoSum > 1 ? 10 : 5);
            break;
        case VIDEO_ID_DOUBLE_SKILL:
            data->saveDoubleSkillNum(1);
            GlobalsData::isShowUsedTips = true;
            break;
        default:
            break;
    }
    // Comes after the rewards are stored, so the redraw can read the new values. An unknown id
    // pays nothing but still gets here.
    if (sceneRefresh()) sceneRefresh()();
    if (rewardHook()) {
        // A copy is called because the hook may replace or clear itself through setRewardHook,
        // which would destroy the function while it runs.
        RewardHook hook = rewardHook();
        hook(id);
    }
}

void MessageSMS::onExitGame() {
    eng::log("exit game-------------------");
    // Sound goes down before the director, since the player is reached through it.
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
    eng::GameThread::perform(
        [videoId, watched] { MessageSMS::getInstance()->onVideoResult(videoId, watched); });
    return 1;
}

QUOBO_SDK_EXPORT void QUOBO_SDK_CALL
Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(QuoboJniEnv*, QuoboJniClass) {
    eng::GameThread::perform([] { MessageSMS::onExitGame(); });
}
