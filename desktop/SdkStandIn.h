// The desktop stand-in for the platform SDK: a simulated rewarded video, sharing to the
// clipboard, a leaderboard of this machine, the about card and the quit question, registered
// where the game looks for its SDK, all drawn with the game's own fonts and pictures.
#pragma once

#include "engine/base/Ref.h"

#include "LocalBoard.h"
#include "app/HostCards.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {
class JavaBridgeRegistry;
class LabelAtlas;
class LabelBMFont;
class Node;
class Scene;
class Sprite;
}  // namespace eng

/// Answers the game's SDK calls on desktop. Everything runs on the main thread; a video's result
/// always reaches the game from a scheduler callback of the main loop, after the video scene has
/// left the screen, never inside the call that asked for it.
class AppDelegate;

class SdkStandIn {
public:
    using ClipboardWriter = std::function<bool(const std::string& text)>;

    /// The stand-in for the SDK of `game`; it lives while the game runs.
    explicit SdkStandIn(AppDelegate& game);
    ~SdkStandIn();
    SdkStandIn(const SdkStandIn&) = delete;
    SdkStandIn& operator=(const SdkStandIn&) = delete;

    /// Registers every SDK method of the game into `registry`, and has every round's level
    /// recorded on the board as the round ends. With `onScreen` false (headless runs) the share
    /// text is only logged, never put on the clipboard.
    void install(eng::JavaBridgeRegistry& registry, bool onScreen);

    /// Replaces what copies the share text (tests record it instead). Null: nothing is copied.
    void setClipboardWriter(ClipboardWriter writer) { clipboard_ = std::move(writer); }
    /// Replaces the leaderboard (tests use one in memory or in a scratch folder). By default it
    /// is "rank.db" beside the game's progress store, opened on first use.
    void setBoard(std::unique_ptr<LocalBoard> board) { localBoard_ = std::move(board); }

    // The SDK methods, as the registry calls them.
    /// Pushes the video scene over the running one; 1 when it plays, 0 when it cannot (then
    /// the game still hears a result 0, so it does not wait for ever). SKIP, Escape or Enter
    /// ends it as not watched.
    int sendVideoInfo(int id);
    /// Copies a share text with the level to the clipboard and says so in a tip. Returns 1.
    int fbShare(int level);
    /// Records the level on this machine's leaderboard and shows the board, closed by its
    /// CLOSE, Escape or Enter. Returns 1.
    int googlePlayRank(int level);
    /// Records the level of a round that just ended on the board, showing nothing.
    void recordRound(int level);
    /// Shows the about card (whatever the index: the desktop has no other page to open), closed
    /// by its CLOSE, Escape or Enter.
    void openUrl(int index);
    void googleBannerAds();
    void removeBannerAds();
    /// Asks "Quit Quobo?"; YES (or Enter) closes the game, NO (or Escape) goes back.
    void exitGame();

    /// Ends the playing video as not watched (the SKIP button).
    void skipVideo();
    /// The video scene while it is shown, else null.
    eng::Scene* getVideoScene() const { return video_.scene.get(); }
    /// The quit question, the leaderboard and the about card while shown, else null.
    eng::Scene* getQuitDialog() const { return quitDialog_.get(); }
    eng::Scene* getBoardScene() const { return boardScene_.get(); }
    eng::Scene* getAboutScene() const { return aboutScene_.get(); }

    /// The share text for `level`.
    static std::string shareText(int level);
    /// The game's version as the about card shows it.
    static const char* version();

    static constexpr float VIDEO_SECONDS = 3.0f;
    static constexpr int BOARD_ROWS = 8;
    static constexpr int TAG_SKIP = 1;
    static constexpr int TAG_YES = 2;
    static constexpr int TAG_NO = 3;
    static constexpr int TAG_CLOSE = 4;
    /// The floating tip, a child of the scene it was shown over.
    static constexpr int TAG_TIP = 5;
    static constexpr const char* BOARD_FILE = "rank.db";

private:
    void tickVideo(float dt);
    void finishVideo(bool watched);
    /// The video scene was dropped before it showed: the game hears "not watched".
    void cancelVideo(eng::Scene* scene);
    /// Hands the result to the game once the video scene is off the screen.
    void deliverResult(int id, int watched, eng::Scene* waitFor);
    void showTip(const std::string& text);
    LocalBoard& board();
    /// Pushes `card` (a scene held in `slot`) and lets go of it when its CLOSE is pressed.
    void closeCard(eng::RefPtr<eng::Scene>& slot);
    void answerQuit(bool yes);

    struct Video {
        eng::RefPtr<eng::Scene> scene;
        int id = 0;
        float elapsed = 0.0f;
        bool finished = false;
        eng::LabelAtlas* countdown = nullptr;  // children of the scene, not owned
        eng::Sprite* progress = nullptr;
    };
    AppDelegate& game_;
    HostCards cards_;
    Video video_;
    eng::RefPtr<eng::Scene> quitDialog_;
    eng::RefPtr<eng::Scene> boardScene_;
    eng::RefPtr<eng::Scene> aboutScene_;
    // Never in a scene and never paused: the results ride on its timers.
    eng::RefPtr<eng::Node> courier_;
    int pendingResults_ = 0;
    ClipboardWriter clipboard_;
    std::unique_ptr<LocalBoard> localBoard_;
};
