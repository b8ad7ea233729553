// The one bridge to the platform's Java-side SDK: rewarded videos, banner, sharing, rank, exit.
#pragma once

#include <functional>

class LayerBase;

/// External pages the platform can open.
enum URL_TYPE_INDEX { URL_TYPE_MORE_GAMES = 0 };

class MessageSMS {
public:
    static MessageSMS* getInstance();

    /// Asks for rewarded video `id`; dropped while an earlier request has no answer yet.
    void sendVideoInfoMessage(LayerBase* requester, int id);
    int doSendVideoInfoMessage(int id);

    static void sms_openUrl(URL_TYPE_INDEX index);
    static void sms_exitGame();
    static void sms_fbShare(int level);
    static void sms_googlePlayRank(int level);
    static void sms_googleBannerAds();
    static void sms_googleRemoveBannerAds();

    /// The answer to a video request: 1 means watched to the end. Returns 1.
    int onVideoResult(int id, int result);
    void sms_VideoFailGain();
    void sms_VideoSuccGain(int id);
    /// The platform confirmed its exit dialog: music off, audio down, the loop ends.
    static void onExitGame();

    int getRequestId() const { return requestId; }
    int getBusyCounter() const { return busyCounter; }
    LayerBase* getRequester() const { return requester; }

    /// Called after every reward with its id, once the scene was refreshed; the revive offer
    /// pop-up installs itself here to close.
    using RewardHook = std::function<void(int id)>;
    static void setRewardHook(RewardHook hook);

    static constexpr const char* SDK_CLASS = "com/ravine/quobo/sdk/SdkManager";
    static constexpr int BUSY = 50;

private:
    MessageSMS() = default;

    int requestId = 0;
    int busyCounter = 0;
    LayerBase* requester = nullptr;
};

extern "C" {
/// Exported for the Java side (JNI naming); env and class are unused.
int Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(void* env, void* clazz, int id, int result);
void Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(void* env, void* clazz);
}
