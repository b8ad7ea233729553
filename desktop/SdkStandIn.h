// The desktop stand-in for the platform SDK: a simulated rewarded video, sharing, a local best
// level, the project page and the quit dialog, registered where the game looks for its SDK.
#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace eng {
class JavaBridgeRegistry;
class LabelTTF;
class LayerColor;
class Node;
class Scene;
}  // namespace eng

/// Answers the game's SDK calls on desktop. Everything runs on the main thread; a video's result
/// always reaches the game from a scheduler callback of the main loop, after the video scene has
/// left the screen, never inside the call that asked for it.
class SdkStandIn {
public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    /// The stand-in, made on first use and kept for the process.
    static SdkStandIn& getInstance();
    /// Registers every SDK method of the game into `registry`. With `openLinks` false (headless
    /// runs) the project page is only logged, never opened.
    static void install(eng::JavaBridgeRegistry& registry, bool openLinks);

    /// Replaces what opens the project page (tests record it instead).
    void setUrlOpener(UrlOpener opener) { urlOpener = std::move(opener); }
    /// TEST HOOK ONLY: forgets a video or a dialog in progress. The game never calls it.
    void resetForTests();

    // The SDK methods, as the registry calls them.
    /// Pushes the video scene over the running one; 1 when it plays, 0 when it cannot (then
    /// the game still hears a result 0, so it does not wait for ever).
    int sendVideoInfo(int id);
    /// A floating tip "Shared level N". Returns 1.
    int fbShare(int level);
    /// Keeps the best level submitted under its own store keys; a tip "Best level N". Returns 1.
    int googlePlayRank(int level);
    /// Opens the fixed project page (whatever the index: no address ever comes from outside).
    void openUrl(int index);
    void googleBannerAds();
    void removeBannerAds();
    /// Pushes the "Quit?" dialog; YES closes the game, NO goes back.
    void exitGame();

    /// Ends the playing video as not watched (the SKIP button).
    void skipVideo();
    /// The video scene while it is shown, else null.
    eng::Scene* getVideoScene() const { return video.scene.get(); }
    /// The quit dialog while it is shown, else null.
    eng::Scene* getQuitDialog() const { return quitDialog.get(); }

    static constexpr float VIDEO_SECONDS = 3.0f;
    static constexpr int TAG_SKIP = 1;
    static constexpr int TAG_YES = 2;
    static constexpr int TAG_NO = 3;
    static constexpr const char* PROJECT_PAGE = "https://www.example.com/quobo";
    static constexpr const char* KEY_BEST_LEVEL = "sdkstandin_best_level";
    static constexpr const char* KEY_RANK_SUBMISSIONS = "sdkstandin_rank_submissions";

private:
    SdkStandIn();
    void tickVideo(float dt);
    void finishVideo(bool watched);
    /// The video scene was dropped before it showed: the game hears "not watched".
    void cancelVideo(eng::Scene* scene);
    /// Hands the result to the game once the video scene is off the screen.
    void deliverResult(int id, int watched, eng::Scene* waitFor);
    void showTip(const std::string& text);

    struct Video {
        eng::RefPtr<eng::Scene> scene;
        int id = 0;
        float elapsed = 0.0f;
        bool finished = false;
        eng::LabelTTF* countdown = nullptr;  // children of the scene, not owned
        eng::LayerColor* progress = nullptr;
    };
    Video video;
    eng::RefPtr<eng::Scene> quitDialog;
    // Never in a scene and never paused: the results ride on its timers.
    eng::RefPtr<eng::Node> courier;
    int pendingResults = 0;
    UrlOpener urlOpener;
};
