// The desktop backend on SDL2.
#include "engine/backend/BackendSdl.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {
namespace {

// Turns SDL events into the director's touches, keys and frame sizes, and paces frames by SDL's
// performance counter. `create` chooses the window's place, builds the renderer and reports the
// first frame size; from then on `pollEvents` hands the queued events to `handleEvent`, which runs
// dispatches and callbacks on the spot. The touch, hold and background flags reduce repeated or
// overlapping events to single changes. Returning from the background also clears `lastFrame_` and
// `nextDue_`, so neither the tick length nor the pacing counts the time away.
constexpr float MAX_FRAME_DELTA = 0.25f;
constexpr int MOUSE_TOUCH_ID = 0;
// X11 counts windows in pixels, so a dense screen needs a bigger window for the same points;
// the other desktops count in points and hand back a denser drawable themselves.
constexpr float BASE_DPI = 96.0f;
constexpr float MAX_SCALE = 4.0f;

// A null driver, meaning that video is not running, counts as no real display.
bool isRealDisplay(const char* driver) {
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// `driver` must not be null, since it goes straight to strcmp; `chooseWindow` calls this only
// after `isRealDisplay` has ruled that out.
float displayScale(int display, const char* driver) {
    if (std::strcmp(driver, "x11") != 0) return 1.0f;
    float hdpi = 0.0f;
    if (SDL_GetDisplayDPI(display, nullptr, &hdpi, nullptr) != 0 || hdpi <= 0.0f) return 1.0f;
    // Quarter steps: a screen a little over 96 dpi is not worth a blurry odd size.
    float scale = std::floor(hdpi / BASE_DPI * 4.0f) / 4.0f;
    // At 110 dpi the sum is 4.58 quarters, cut to 4, so 1.0; at 144 dpi it is 6, so 1.5. The clamp
    // lifts 72 dpi from 0.75 to 1 and holds 480 dpi, which gives 5, at 4.
    return std::clamp(scale, 1.0f, MAX_SCALE);
}

// The game reads keys and never typed text, so the compose table of the input method is of no
// use to it; yet reading the one of a UTF-8 locale (thousands of lines) is the largest part of
// starting X11 video. While video starts an empty table is named instead; a table the player
// chose is left alone, and the name is gone again before anything else runs, so no program
// started from here later inherits it.
class NoComposeTable {
public:
    NoComposeTable() : set_(std::getenv(VARIABLE) == nullptr) {
        if (set_) ::setenv(VARIABLE, "/dev/null", 0);
    }
    ~NoComposeTable() {
        if (set_) ::unsetenv(VARIABLE);
    }
    NoComposeTable(const NoComposeTable&) = delete;
    NoComposeTable& operator=(const NoComposeTable&) = delete;

private:
    static constexpr const char* VARIABLE = "XCOMPOSEFILE";
    bool set_;
};

WindowRect chooseWindow(const BackendSdl::Definition& definition) {
    std::vector<WindowRect> areas;
    std::vector<float> scales;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isRealDisplay(driver)) {
        int displays = SDL_GetNumVideoDisplays();
        for (int i = 0; i < displays; ++i) {
            SDL_Rect bounds;
            // A display that cannot be asked is left out of both lists, so an index means the same
            // display in `areas` and in `scales`, though not always SDL's own number for it.
            if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
            areas.push_back(WindowRect{bounds.x, bounds.y, bounds.w, bounds.h});
            scales.push_back(displayScale(i, driver));
        }
    }
    WindowRect place = placeWindow(areas, scales, definition.width, definition.height,
                                   definition.saved ? &*definition.saved : nullptr);
    // The fallback takes the plain design size, unscaled. Its x and y are SDL's markers for
    // centring, not coordinates, so they must reach window creation unchanged.
    if (place.empty()) {
        place = WindowRect{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                           static_cast<int>(SDL_WINDOWPOS_CENTERED), definition.width,
                           definition.height};
    }
    return place;
}

}  // namespace

std::unique_ptr<BackendSdl> BackendSdl::create(const Definition& definition) {
    if (definition.width <= 0 || definition.height <= 0) {
        log("backend: no window without a design size (%d x %d)", definition.width,
            definition.height);
        return nullptr;
    }
    // The displays can only be asked once video runs; the renderer holds its own start of it.
    bool videoStarted = false;
    {
        NoComposeTable quickStart;
        videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!videoStarted) {
        log("backend: no video: %s", SDL_GetError());
        return nullptr;
    }
    WindowRect place = chooseWindow(definition);
    std::unique_ptr<RendererSdl> renderer = RendererSdl::createWindowed(
        definition.title, place.x, place.y, place.width, place.height, definition.drawing);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!renderer) return nullptr;
    std::unique_ptr<BackendSdl> backend(new BackendSdl(std::move(renderer)));
    backend->onEnterBackground_ = definition.onEnterBackground;
    backend->onEnterForeground_ = definition.onEnterForeground;
    backend->onPauseKey_ = definition.onPauseKey;
    backend->onHold_ = definition.onHold;
    backend->onFirstFrameShown_ = definition.onFirstFrameShown;
    backend->frameSizeChanged();
    return backend;
}

// A quit event does not cut the loop short: events queued behind it are still handled. Nothing
// here clears `quit_`, so later calls return false as well.
bool BackendSdl::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    return !quit_;
}

Vec2 BackendSdl::windowToDesign(int x, int y) const {
    // Mouse positions come in window units, which are not pixels on a high-density screen.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(renderer_->getWindow(), &windowW, &windowH);
    // With a window 800 units wide and a frame of 1600 pixels, `sx` is 2 and a mouse x of 100
    // becomes 200. A zero window size falls back to 1 instead of dividing by zero.
    float sx = windowW > 0 ? static_cast<float>(renderer_->frameWidth()) / windowW : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(renderer_->frameHeight()) / windowH : 1.0f;
    return Director::getInstance()->convertFrameToDesign(x * sx, y * sy);
}

void BackendSdl::handleEvent(const SDL_Event& event) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_RIGHT) setHold(holdButton_, true);
            if (event.button.button == SDL_BUTTON_LEFT && !touching_) {
                touching_ = true;
                dispatcher->dispatchTouch(TouchPhase::Began, MOUSE_TOUCH_ID,
                                          windowToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (touching_) {
                dispatcher->dispatchTouch(TouchPhase::Moved, MOUSE_TOUCH_ID,
                                          windowToDesign(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_RIGHT) setHold(holdButton_, false);
            if (event.button.button == SDL_BUTTON_LEFT && touching_) {
                touching_ = false;
                dispatcher->dispatchTouch(TouchPhase::Ended, MOUSE_TOUCH_ID,
                                          windowToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool pressed = event.type == SDL_KEYDOWN;
            SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                if (!event.key.repeat) dispatcher->dispatchKey(KeyCode::BACK, pressed);
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (!event.key.repeat) dispatcher->dispatchKey(KeyCode::ENTER, pressed);
            } else if (key == SDLK_p || key == SDLK_SPACE || key == SDLK_PAUSE) {
                if (!pressed && onPauseKey_) onPauseKey_();
            } else if (key == SDLK_F11 && pressed && !event.key.repeat) {
                toggleFullscreen();
            } else if (key == SDLK_f) {
                setHold(holdKey_, pressed);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    frameSizeChanged();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The keys let go in another window never come here.
                    setHold(holdKey_, false);
                    setHold(holdButton_, false);
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    enterForeground();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// `which` must refer to `holdKey_` or `holdButton_`, as the combined state is read before and
// after the write. With F held, pressing the right button reports nothing, and neither does
// letting go of F; only releasing the button too calls `onHold_(false)`.
void BackendSdl::setHold(bool& which, bool down) {
    bool before = holdKey_ || holdButton_;
    which = down;
    bool now = holdKey_ || holdButton_;
    if (now != before && onHold_) onHold_(now);
}

void BackendSdl::frameSizeChanged() {
    // The renderer must measure first, since the director is given the sizes it holds.
    renderer_->updateFrameSize();
    Director::getInstance()->setFrameSize(renderer_->frameWidth(), renderer_->frameHeight());
}

void BackendSdl::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    // A finger that was down when the window went away will never be lifted here.
    if (touching_) {
        // Touch listeners hear of the cancel before `onEnterBackground_` runs, so no touch is
        // still open when the host reacts.
        touching_ = false;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        Director::getInstance()->getEventDispatcher()->dispatchTouch(
            TouchPhase::Cancelled, MOUSE_TOUCH_ID, windowToDesign(x, y));
    }
    if (onEnterBackground_) onEnterBackground_();
}

void BackendSdl::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    lastFrame_ = 0;  // the time away is not a frame
    // Zero makes `waitForNextFrame` start its schedule afresh from the current time.
    nextDue_ = 0;
    if (onEnterForeground_) onEnterForeground_();
}

bool BackendSdl::isFullscreen() const {
    // SDL's desktop fullscreen flag includes the plain fullscreen bit, so a nonzero result covers
    // both modes.
    return (SDL_GetWindowFlags(renderer_->getWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void BackendSdl::toggleFullscreen() {
    Uint32 flags = isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(renderer_->getWindow(), flags) != 0) {
        log("backend: cannot switch fullscreen: %s", SDL_GetError());
    }
    frameSizeChanged();
}

WindowRect BackendSdl::windowRect() const {
    SDL_Window* window = renderer_->getWindow();
    Uint32 flags = SDL_GetWindowFlags(window);
    // In these states the position and size are not those of the normal window, so an empty
    // rectangle is returned instead.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return {};
    // A window on no real display has no place worth coming back to.
    if (!isRealDisplay(SDL_GetCurrentVideoDriver())) return {};
    WindowRect rect;
    SDL_GetWindowPosition(window, &rect.x, &rect.y);
    SDL_GetWindowSize(window, &rect.width, &rect.height);
    return rect;
}

float BackendSdl::frameDelta() {
    uint64_t now = SDL_GetPerformanceCounter();
    float interval = static_cast<float>(Director::getInstance()->getAnimationInterval());
    // Zero means there is no earlier frame to measure from, so the tick covers one nominal
    // interval.
    if (lastFrame_ == 0) {
        lastFrame_ = now;
        return interval;
    }
    double seconds = static_cast<double>(now - lastFrame_) / SDL_GetPerformanceFrequency();
    lastFrame_ = now;
    // A stall of 2 seconds yields a tick of 0.25; the rest is dropped, not carried over, because
    // `lastFrame_` has already moved to `now`.
    return std::min(static_cast<float>(seconds), MAX_FRAME_DELTA);
}

void BackendSdl::waitForNextFrame() {
    if (onFirstFrameShown_) {
        // Moved out first: the call may take long, and it is made only once.
        std::function<void()> firstFrameShown = std::move(onFirstFrameShown_);
        onFirstFrameShown_ = nullptr;
        firstFrameShown();
    }
    uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t interval = static_cast<uint64_t>(Director::getInstance()->getAnimationInterval() *
                                              static_cast<double>(frequency));
    uint64_t now = SDL_GetPerformanceCounter();
    // Catch up after a long frame instead of racing through the frames that were missed.
    if (nextDue_ == 0 || now > nextDue_ + interval) nextDue_ = now;
    nextDue_ += interval;
    if (nextDue_ > now) {
        uint64_t ms = (nextDue_ - now) * 1000 / frequency;
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
    }
}

}  // namespace eng
