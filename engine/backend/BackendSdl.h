// The desktop backend on SDL2: a resizable window, the mouse as one finger, keys, focus and pacing.
#pragma once

#include "engine/backend/Backend.h"
#include "engine/backend/RendererSdl.h"
#include "engine/backend/WindowFit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

union SDL_Event;

namespace eng {

/// Turns window events into engine input: the left mouse button down, drags and up are one touch
/// in design points through the letterbox; Escape and the phone's back key are KeyCode::BACK;
/// Return and the keypad's Enter are KeyCode::ENTER (a key held down is pressed once);
/// releasing P, Space or the keyboard's pause key calls `onPauseKey` (the game's own key rules
/// never see them); F11 toggles fullscreen and, like every other key, never reaches the game. A
/// resize sets the director's frame size; losing focus or being minimised calls
/// `onEnterBackground`, coming back calls `onEnterForeground` (each once per change). Holding
/// F or the right mouse button calls `onHold(true)`, letting go of both (or losing focus)
/// `onHold(false)`, once per change; neither reaches the game as a key or a touch.
class BackendSdl : public Backend {
public:
    struct Definition {
        std::string title = "Game";
        /// The design size: the window's shape and its largest size in points. The game's to
        /// give; none (zero) opens no window.
        int width = 0;
        int height = 0;
        /// Where the player left the window last time; used while it still lies on a display.
        std::optional<WindowRect> saved;
        /// What draws the frames.
        WindowDrawing drawing = WindowDrawing::AUTOMATIC;
        std::function<void()> onEnterBackground;
        std::function<void()> onEnterForeground;
        std::function<void()> onPauseKey;
        std::function<void(bool held)> onHold;
        /// Called once, when the first frame has been shown and the wait for the next begins:
        /// the place for start-up work the first picture need not wait for.
        std::function<void()> onFirstFrameShown;
    };

    /// Opens the window at the saved place, or else at the largest size of the design's shape
    /// that fits the first display's usable area (at most the design size times the display's
    /// density), centred on it. Without a real display (the dummy or off-screen drivers) the
    /// window is the design size. Null (logged) when SDL cannot. Sets the director's frame size
    /// to the window's drawable size in pixels.
    static std::unique_ptr<BackendSdl> create(const Definition& definition);

    Renderer* getRenderer() override { return renderer_.get(); }
    RendererSdl* getRendererSdl() { return renderer_.get(); }
    bool pollEvents() override;
    /// Real time since the previous frame, at most a quarter second (a dragged window or a
    /// debugger stop must not throw the game a huge step).
    float frameDelta() override;
    /// Sleeps until the director's animation interval has passed since the last frame was due
    /// (after the first frame, calls `onFirstFrameShown` before that).
    void waitForNextFrame() override;

    /// Handles one SDL event as pollEvents does (tests feed synthetic ones).
    void handleEvent(const SDL_Event& event);
    bool isInBackground() const { return inBackground_; }
    bool isFullscreen() const;
    void toggleFullscreen();
    /// The window's place and size now, for remembering; empty while it is fullscreen,
    /// maximised or minimised, or on no real display (none of those is a place to come back
    /// to).
    WindowRect windowRect() const;

private:
    explicit BackendSdl(std::unique_ptr<RendererSdl> renderer) : renderer_(std::move(renderer)) {}
    Vec2 windowToDesign(int x, int y) const;
    void enterBackground();
    void enterForeground();
    void frameSizeChanged();

    std::unique_ptr<RendererSdl> renderer_;
    std::function<void()> onEnterBackground_;
    std::function<void()> onEnterForeground_;
    std::function<void()> onPauseKey_;
    std::function<void(bool held)> onHold_;
    std::function<void()> onFirstFrameShown_;
    /// Tells onHold_ when the F key and the right button together go from up to held or back.
    void setHold(bool& which, bool down);
    bool holdKey_ = false;
    bool holdButton_ = false;
    bool quit_ = false;
    bool touching_ = false;
    bool inBackground_ = false;
    uint64_t lastFrame_ = 0;  // performance-counter ticks
    uint64_t nextDue_ = 0;
};

}  // namespace eng
