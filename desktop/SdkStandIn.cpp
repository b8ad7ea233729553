// The desktop stand-in for the platform SDK.
#include "SdkStandIn.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"

#include "app/AppDelegate.h"
#include "app/HostCards.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#ifndef QUOBO_VERSION
// Stands in when the build does not define the version. Whatever defines it must be a string
// literal, since ABOUT_LINES joins it to its label by literal concatenation at compile time.
#define QUOBO_VERSION "unknown"
#endif

namespace {

// The veil laid over the still of the screen beneath a card: alpha 210 of 255, so about 82%
// opaque.
const eng::Color4B SHADE(0, 0, 0, 210);
const eng::Color3B YELLOW(255, 214, 60);
const eng::Color3B LIGHT(214, 224, 255);
const eng::Color3B GREY(150, 162, 196);

constexpr const char* FONT = "fonts/hud.fnt";
constexpr const char* CARD_QUIT = "panel/quit.png";
constexpr const char* CARD_VIDEO = "panel/video.png";
constexpr const char* CARD_RANK = "panel/rank.png";
constexpr const char* CARD_ABOUT = "panel/about.png";
constexpr const char* BUTTON_YES = "panel/yes.png";
constexpr const char* BUTTON_NO = "panel/no.png";
constexpr const char* BUTTON_SKIP = "panel/skip.png";
constexpr const char* BUTTON_CLOSE = "panel/close.png";
constexpr const char* TRACK = "panel/track.png";
constexpr const char* COUNTDOWN_DIGITS = "panel/countdown.png";
// The size of one digit in the countdown picture, in pixels. LabelAtlas cuts the picture by these
// numbers, so a redrawn picture with other cells needs them changed too.
constexpr int COUNTDOWN_CELL_W = 56, COUNTDOWN_CELL_H = 80;
constexpr const char* TIP_PILL = "panel/toast.png";
// The tip stands still long enough to be read, then fades.
constexpr float TIP_HOLD_SECONDS = 1.6f;
constexpr float TIP_FADE_SECONDS = 0.4f;
constexpr float TIP_Y = 250.0f;
// Added to the width of the words as a whole, so a long tip keeps 24 points of pill on each side.
constexpr float TIP_PADDING = 48.0f;
// Above the children of the cards, which use 0 to 3, so a tip shown over a card is not hidden by
// it.
constexpr int TIP_Z = 20;
constexpr const char* FILL = "panel/fill.png";
// The effect of the game's table that belongs to system messages.
// Float frame times add up to a hair under the whole video; a tenth of a millisecond is slack.
constexpr float TIME_SLACK = 1e-4f;
// The key of the per-frame video timer. sendVideoInfo schedules under it and finishVideo
// unschedules by it, so both must use the same one.
constexpr const char* VIDEO_TICK = "sdkStandIn.video";
constexpr const char* ABOUT_LINES[] = {
    "A BALL SHOOTER OF NUMBERED BRICKS:",
    "AIM, LET GO, AND BREAK EVERY BRICK",
    "BEFORE THE FIELD REACHES THE BOTTOM.",
    "",
    ("VERSION " QUOBO_VERSION),  // one line: the version joins its label
    "FREE SOFTWARE UNDER THE MIT LICENCE",
    "",
    "EVERY PICTURE AND SOUND IS MADE",
    "BY THE GAME'S OWN GENERATOR.",
};

// Makes one line of text in the card font, or null when the label cannot be made; callers test the
// result and go on without that line. A caller that wants another anchor sets it afterwards, as
// the rows of the board do.
eng::LabelBMFont* words(const std::string& text, float scale, const eng::Color3B& colour,
                        const eng::Vec2& at) {
    eng::LabelBMFont* made = eng::LabelBMFont::create(text, FONT);
    if (!made) return nullptr;
    made->setScale(scale);
    made->setColor(colour);
    made->setPosition(at);
    return made;
}

eng::Sprite* picture(const std::string& file, const eng::Vec2& at) {
    eng::Sprite* made = eng::Sprite::create(file);
    if (made) made->setPosition(at);
    return made;
}

// Makes a button that sounds when pressed and acts when released; any other touch event does
// nothing. The handler keeps `cards` by reference, so it must outlive the button, while
// `onRelease` is copied into it.
eng::ui::Button* pictureButton(HostCards& cards, const std::string& file, int tag,
                               const eng::Vec2& at, std::function<void()> onRelease) {
    eng::ui::Button* button = eng::ui::Button::create(file);
    if (!button) return nullptr;
    button->setTag(tag);
    button->setPosition(at);
    button->addTouchEventListener(
        [&cards, onRelease](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::BEGAN) cards.playButtonSound();
            if (type == eng::ui::Widget::TouchEventType::ENDED) onRelease();
        });
    return button;
}

// A scene over the running one: the game's dimmed look with a card in the middle.
eng::Scene* cardScene(const char* card, HostCards::Card name) {
    // Null when there is no scene to lay the card over, which each caller has to handle. A card
    // picture that fails to load is not an error: the veiled scene comes back without it, and its
    // buttons and keys still work.
    eng::Director* director = eng::Director::getInstance();
    // A still of the screen beneath, veiled, as the game's own dialogs do.
    eng::Scene* scene = HostCards::sceneOver(name, SHADE);
    if (!scene) return nullptr;
    eng::Size visible = director->getVisibleSize();
    if (auto* plate = picture(card, eng::Vec2(visible.width / 2, visible.height / 2))) {
        scene->addChild(plate, 0);
    }
    return scene;
}

// Keys as on any desktop dialog: Escape (the back key) answers `card` as its way back does,
// Enter as its default button does. On release, so the release of a key that opened the card
// does not answer it at once.
void answerKeys(eng::Scene* card, std::function<void()> onBack, std::function<void()> onEnter) {
    // The listener is tied to the card rather than given a fixed priority, so it belongs to that
    // scene and not to the game's scenes below. Both callbacks are copied into it.
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [onBack, onEnter](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::BACK) onBack();
        if (key == eng::KeyCode::ENTER) onEnter();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, card);
}

// The whole seconds still to show, rounded up: 0 s elapsed gives 3, 1.2 s gives ceil(1.7999) = 2,
// and 3 s gives 0. Without the slack, an elapsed time of 0.99999 would leave 2.00001 and show 3
// for one frame too many.
std::string secondsLeft(float elapsed) {
    float left = std::max(0.0f, SdkStandIn::VIDEO_SECONDS - elapsed);
    return std::to_string(static_cast<int>(std::ceil(left - TIME_SLACK)));
}

// The local calendar day as year-month-day. Ten characters and the terminator fit in the 16 bytes.
// The board stores this text and shows it beside the level.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

}  // namespace

// The courier is a bare node that serves only as the target of the scheduler's timers. Those
// timers therefore do not depend on which scene is running.
SdkStandIn::SdkStandIn(AppDelegate& game)
    : game_(game), cards_(game.context()), courier_(eng::Node::create()) {}

// The result timers and the card-closing timers all have the courier as target, so one call drops
// them. They hold pointers into this object and must not run after it.
SdkStandIn::~SdkStandIn() {
    // Nothing of a game that is gone may answer later.
    eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(courier_.get());
    // The listener set in install() captures this object too.
    game_.setRoundEndListener(nullptr);
}

// Each handler captures `this`, so the registry must not call them once this object is gone. The
// names and signatures are the keys the game looks its methods up by: in JNI notation "(I)I" takes
// an int and returns one, and "()V" takes and returns nothing.
void SdkStandIn::install(eng::JavaBridgeRegistry& registry, bool onScreen) {
    if (onScreen) {
        setClipboardWriter(
            [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    } else {
        // With no writer fbShare() takes its other branch: the text is logged and the tip says it
        // could not be copied.
        setClipboardWriter(nullptr);
    }
    const char* sdk = HostCards::sdkClass();
    using Args = std::vector<int>;
    // A call without arguments is read as 0 instead of reaching past the end of the list.
    auto first = [](const Args& args) { return args.empty() ? 0 : args[0]; };
    registry.registerMethod(sdk, "sendVideoInfo", "(I)I",
                            [this, first](const Args& args) { return sendVideoInfo(first(args)); });
    registry.registerMethod(sdk, "fbShare", "(I)I",
                            [this, first](const Args& args) { return fbShare(first(args)); });
    registry.registerMethod(sdk, "googlePlayRank", "(I)I", [this, first](const Args& args) {
        return googlePlayRank(first(args));
    });
    // Handlers have to return an int, so the void methods return a 0 that carries no meaning.
    registry.registerMethod(sdk, "openUrl", "(I)V", [this, first](const Args& args) {
        openUrl(first(args));
        return 0;
    });
    registry.registerMethod(sdk, "googleBannerAds", "()V", [this](const Args&) {
        googleBannerAds();
        return 0;
    });
    registry.registerMethod(sdk, "removeBannerAds", "()V", [this](const Args&) {
        removeBannerAds();
        return 0;
    });
    registry.registerMethod(sdk, "exitGame", "()V", [this](const Args&) {
        exitGame();
        return 0;
    });
    // Rounds are recorded as they end, even if the player never opens the board.
    game_.setRoundEndListener([this](int level) { recordRound(level); });
}

// Builds the video card, starts its timer and pushes it. The outcome comes later by one of three
// ways, tickVideo(), skipVideo() or cancelVideo(), and each ends in deliverResult(). The return
// value only says whether the video was started, not whether it was watched.
int SdkStandIn::sendVideoInfo(int id) {
    eng::Director* director = eng::Director::getInstance();
    // The scene stays set after the video ends, until its result is handed over, so a request in
    // that gap is turned away as well. This keeps one video's state from being overwritten by the
    // next.
    if (video_.scene) {
        eng::log("sdk stand-in: video %d asked for while video %d plays; ignored", id, video_.id);
        return 0;
    }
    eng::Scene* scene = cardScene(CARD_VIDEO, HostCards::Card::VIDEO);
    if (!scene) {
        eng::log("sdk stand-in: no scene to show video %d over; it counts as not watched", id);
        // There is no scene to wait for, so the answer goes out at the next scheduler tick, after
        // this call has returned its 0.
        deliverResult(id, 0, nullptr);
        return 0;
    }
    eng::Size visible = director->getVisibleSize();
    float middle = visible.width / 2;
    // Starts from a clean state; a leftover `elapsed` or `finished` would end the new video at
    // once or freeze it.
    video_ = Video{};
    video_.scene = scene;
    video_.id = id;
    video_.countdown = eng::LabelAtlas::create(secondsLeft(0), COUNTDOWN_DIGITS, COUNTDOWN_CELL_W,
                                               COUNTDOWN_CELL_H, '0');
    if (video_.countdown) {
        video_.countdown->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        video_.countdown->setPosition(middle, visible.height * 0.56f);
        video_.countdown->setColor(YELLOW);
        scene->addChild(video_.countdown, 1);
    }
    if (auto* watch = words("WATCH TO THE END FOR THE REWARD", 0.7f, LIGHT,
                            eng::Vec2(middle, visible.height * 0.43f)))
        scene->addChild(watch, 1);
    eng::Vec2 trackAt(middle, visible.height * 0.38f);
    if (auto* track = picture(TRACK, trackAt)) scene->addChild(track, 1);
    video_.progress = picture(FILL, eng::Vec2(0, 0));
    if (video_.progress) {
        // Grows from the left end of the track.
        video_.progress->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        // With its anchor on the left edge, starting half its own width left of the track's middle
        // centres the full bar on the track.
        video_.progress->setPosition(trackAt.x - video_.progress->getContentSize().width / 2,
                                     trackAt.y);
        video_.progress->setScaleX(0.0f);
        scene->addChild(video_.progress, 2);
    }
    if (auto* skip =
            pictureButton(cards_, BUTTON_SKIP, TAG_SKIP, eng::Vec2(middle, visible.height * 0.2f),
                          [this] { skipVideo(); })) {
        scene->addChild(skip, 3);
    }
    // SKIP is the card's only answer, for either key.
    answerKeys(
        scene, [this] { skipVideo(); }, [this] { skipVideo(); });
    // Paused until the scene enters, so the three seconds start when the video is on screen.
    scene->schedule([this](float dt) { tickVideo(dt); }, 0.0f, VIDEO_TICK);
    // A scene change in the same frame (the round ending) can cancel the video before it
    // shows; the game must still hear its answer or it would wait on it for ever.
    director->pushScene(scene, [this, scene] { cancelVideo(scene); });
    eng::log("sdk stand-in: playing video %d", id);
    return 1;
}

// Runs once a frame while the video scene is active. The bar's scale is the share played, so 1.5 s
// of 3 gives 0.5, and it is capped at 1 because the last frame usually overshoots.
void SdkStandIn::tickVideo(float dt) {
    // A video that was skipped must not count on and be reported a second time as watched.
    if (video_.finished) return;
    video_.elapsed += dt;
    float done = std::min(1.0f, video_.elapsed / VIDEO_SECONDS);
    if (video_.progress) video_.progress->setScaleX(done);
    if (video_.countdown) video_.countdown->setString(secondsLeft(video_.elapsed));
    // The slack lets a sum of frame times such as 2.99995 count as the full three seconds instead
    // of needing one more frame.
    if (video_.elapsed + TIME_SLACK >= VIDEO_SECONDS) finishVideo(true);
}

// Does nothing without a video or once it has ended, so the button and both keys may call it in
// the same frame and the game still hears one result.
void SdkStandIn::skipVideo() {
    if (video_.scene && !video_.finished) finishVideo(false);
}

// Called when the pushed scene is dropped before it was shown. The scene is compared so that a
// callback for an earlier video cannot end the current one, and a video that has already finished
// has its result on the way.
void SdkStandIn::cancelVideo(eng::Scene* scene) {
    if (video_.scene.get() != scene || video_.finished) return;
    // Copied first, because the reset below clears it.
    int id = video_.id;
    eng::log("sdk stand-in: video %d was cancelled before it showed; it counts as not watched", id);
    video_ = Video{};
    deliverResult(id, 0, nullptr);
}

// Ends the video for both outcomes. The flag goes up before anything else, so a tick, a skip or a
// cancel that arrives later finds the video finished and does not deliver again. `video_.scene`
// stays set: it keeps the scene alive while deliverResult() compares against its pointer.
void SdkStandIn::finishVideo(bool watched) {
    video_.finished = true;
    eng::Scene* scene = video_.scene.get();
    scene->unschedule(VIDEO_TICK);
    eng::Director* director = eng::Director::getInstance();
    // Pops only its own scene; if another one is running, a pop would take that one away instead.
    if (director->getRunningScene() == scene) director->popScene();
    eng::log("sdk stand-in: video %d %s", video_.id, watched ? "watched" : "skipped");
    deliverResult(video_.id, watched ? 1 : 0, scene);
}

// Polls every tick until `waitFor` has left the screen and no scene change is pending, then
// answers once. A null `waitFor` means nothing to wait for, so the first tick answers.
void SdkStandIn::deliverResult(int id, int watched, eng::Scene* waitFor) {
    // A fresh key for each result, since two may be in flight at once and a shared key would mix
    // up their timers.
    std::string key = "sdkStandIn.result" + std::to_string(pendingResults_++);
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // Checked from the next tick on: the game must see its own scene running again, or its
    // refresh after the reward would be skipped.
    scheduler->schedule(
        [this, key, id, watched, waitFor](float) {
            eng::Director* director = eng::Director::getInstance();
            if (waitFor && (director->getRunningScene() == waitFor || director->hasPendingScene()))
                return;
            director->getScheduler()->unschedule(key, courier_.get());
            // Cleared before the game is answered, so if the answer leads it to ask for another
            // video, sendVideoInfo() does not refuse it as still playing.
            if (waitFor && video_.scene.get() == waitFor) video_ = Video{};
            HostCards::answerVideo(id, watched);
        },
        courier_.get(), 0.0f, eng::Scheduler::REPEAT_FOREVER, 0.0f, false, key);
}

// Shows one line over the running scene and removes it after two seconds. It is a child of that
// scene, so it goes away with it, and a new tip replaces the one before instead of lying over it.
// Without a running scene the text is only logged.
void SdkStandIn::showTip(const std::string& text) {
    eng::log("sdk stand-in: %s", text.c_str());
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (!scene) return;
    cards_.playOpeningSound();
    // In the words and on the pill of the stand-in's cards, and still until it has been read.
    scene->removeChildByTag(TAG_TIP);
    eng::LabelBMFont* tip =
        words(text, 0.8f, LIGHT, eng::Vec2(director->getVisibleSize().width / 2, TIP_Y));
    if (!tip) return;
    // Lets the fade of the label reach the pill, which is its child.
    tip->setCascadeOpacityEnabled(true);
    if (eng::Sprite* pill = eng::Sprite::create(TIP_PILL)) {
        // The pill lies in the label's scaled points: undo the scale, then widen it for long
        // words.
        eng::Size wordsSize = tip->getContentSize();
        // For example, words 500 wide at scale 0.8 need 500 * 0.8 + 48 = 448 points. A pill 300
        // wide gets scale 448 / (300 * 0.8) = 1.87, and the label's own 0.8 brings it to 448 on
        // screen. Words that need less than the pill's own width leave it at that width.
        float scale = tip->getScaleX();
        float pillWidth = pill->getContentSize().width;
        float drawn = std::max(pillWidth, wordsSize.width * scale + TIP_PADDING);
        pill->setPosition(wordsSize.width / 2, wordsSize.height / 2);
        if (pillWidth > 0) pill->setScaleX(drawn / (pillWidth * scale));
        // Cancels the label's scale, so the pill keeps its drawn height whatever the size of the
        // words.
        pill->setScaleY(1.0f / scale);
        tip->addChild(pill, -1);
    }
    scene->addChild(tip, TIP_Z, TAG_TIP);
    // RemoveSelf has to come last, as it takes the label and the pill out of the scene.
    tip->runAction(
        eng::Sequence::create({eng::DelayTime::create(TIP_HOLD_SECONDS),
                               eng::FadeOut::create(TIP_FADE_SECONDS), eng::RemoveSelf::create()}));
}

std::string SdkStandIn::shareText(int level) {
    return "I reached level " + std::to_string(level) +
           " in Quobo, the ball shooter of numbered bricks. Can you beat it?";
}

// Returns 1 even when nothing could be copied; only the tip tells the player which of the two
// happened.
int SdkStandIn::fbShare(int level) {
    std::string text = shareText(level);
    if (clipboard_ && clipboard_(text)) {
        eng::log("sdk stand-in: share text copied: %s", text.c_str());
        showTip("LEVEL " + std::to_string(level) + " COPIED TO THE CLIPBOARD");
    } else {
        eng::log("sdk stand-in: no clipboard; share text: %s", text.c_str());
        showTip("COULD NOT COPY THE SHARE TEXT");
    }
    return 1;
}

// Opens the board on first use and keeps it, so a board given through setBoard() before then is
// used and no file is opened. Without a save folder the path handed to LocalBoard stays empty.
LocalBoard& SdkStandIn::board() {
    if (!localBoard_) {
        // Beside the progress store, so one data folder holds everything of this machine.
        std::string path;
        std::string folder = cards_.saveFolder();
        if (!folder.empty()) path = (std::filesystem::path(folder) / BOARD_FILE).string();
        localBoard_ = LocalBoard::open(path);
    }
    return *localBoard_;
}

// Shared by the board, the about card and the quit question. Until the slot is emptied at the next
// tick it still counts as shown, so asking for the same card in that gap opens no second one.
void SdkStandIn::closeCard(eng::RefPtr<eng::Scene>& slot) {
    eng::Director* director = eng::Director::getInstance();
    // The card stays the running scene until the end of the tick: a second answer in that gap
    // (a key and a click, or two keys) would pop the scene below too.
    if (!slot || director->getRunningScene() != slot.get() || director->hasPendingScene()) return;
    director->popScene();
    // Let go of the card at the next tick, not inside its own button's handler.
    eng::RefPtr<eng::Scene>* held = &slot;
    // An interval, repeat count and delay of 0 make this a single run at the next tick. It holds
    // the address of the member slot, not of the scene, and has the courier as target, so the
    // destructor cancels it before the slot is gone.
    director->getScheduler()->schedule([held](float) { *held = nullptr; }, courier_.get(), 0.0f, 0,
                                       0.0f, false, "sdkStandIn.cardClosed");
}

void SdkStandIn::recordRound(int level) { board().record(level, today()); }

// Records first and draws afterwards, so the level counts even when the board is already open or
// there is no scene to show it over. The rows are read once, when the card is built; a board that
// is already open is not redrawn.
int SdkStandIn::googlePlayRank(int level) {
    board().record(level, today());
    if (boardScene_) return 1;  // already shown
    eng::Scene* scene = cardScene(CARD_RANK, HostCards::Card::RANK);
    if (!scene) {
        eng::log("sdk stand-in: level %d recorded; no scene to show the board over", level);
        return 1;
    }
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float middle = visible.width / 2;
    float top = visible.height / 2 + 200;
    std::vector<LocalBoard::Row> rows = board().best(BOARD_ROWS);
    if (rows.empty()) {
        if (auto* none = words("NO LEVELS YET: PLAY A ROUND!", 0.8f, LIGHT, eng::Vec2(middle, top)))
            scene->addChild(none, 1);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows go down 44 points each from 200 above the middle. The eighth and last sits at 200 -
        // 7 * 44 = -108, clear of the notice at -180 and the button at -250, so a larger
        // BOARD_ROWS needs a new layout.
        float y = top - 44.0f * static_cast<float>(i);
        const eng::Color3B& colour = i == 0 ? YELLOW : LIGHT;
        std::string place = std::to_string(i + 1) + ".  LEVEL " + std::to_string(rows[i].level);
        // The place is anchored on its left edge and the day on its right, so the two columns keep
        // straight outer edges 380 points apart whatever the length of the text.
        if (auto* left = words(place, 0.9f, colour, eng::Vec2(middle - 190, y))) {
            left->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
            scene->addChild(left, 1);
        }
        if (auto* right = words(rows[i].day, 0.75f, GREY, eng::Vec2(middle + 190, y))) {
            right->setAnchorPoint(eng::Vec2(1.0f, 0.5f));
            scene->addChild(right, 1);
        }
    }
    std::string notice = board().notice();
    if (!notice.empty()) {
        if (auto* line = words(notice, 0.6f, GREY, eng::Vec2(middle, visible.height / 2 - 180)))
            scene->addChild(line, 1);
    }
    if (auto* close = pictureButton(cards_, BUTTON_CLOSE, TAG_CLOSE,
                                    eng::Vec2(middle, visible.height / 2 - 250),
                                    [this] { closeCard(boardScene_); }))
        scene->addChild(close, 2);
    answerKeys(
        scene, [this] { closeCard(boardScene_); }, [this] { closeCard(boardScene_); });
    // Set before the push: closeCard() acts only when the running scene is the one held here.
    boardScene_ = scene;
    cards_.playOpeningSound();
    eng::Director::getInstance()->pushScene(scene);
    return 1;
}

// The index chooses nothing and appears only in the log. A second call while the card is up is
// ignored.
void SdkStandIn::openUrl(int index) {
    if (aboutScene_) return;
    eng::Scene* scene = cardScene(CARD_ABOUT, HostCards::Card::ABOUT);
    if (!scene) {
        eng::log("sdk stand-in: no scene to show the about card over (link %d)", index);
        return;
    }
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float middle = visible.width / 2;
    float y = visible.height / 2 + 160;
    for (const char* line : ABOUT_LINES) {
        // An empty entry makes no label but still moves `y` down, which leaves a gap between
        // paragraphs. Nine entries 34 apart end at 160 - 8 * 34 = -112, above the button at -210.
        if (*line) {
            if (auto* text = words(line, 0.72f, LIGHT, eng::Vec2(middle, y)))
                scene->addChild(text, 1);
        }
        y -= 34;
    }
    if (auto* close = pictureButton(cards_, BUTTON_CLOSE, TAG_CLOSE,
                                    eng::Vec2(middle, visible.height / 2 - 210),
                                    [this] { closeCard(aboutScene_); }))
        scene->addChild(close, 2);
    answerKeys(
        scene, [this] { closeCard(aboutScene_); }, [this] { closeCard(aboutScene_); });
    aboutScene_ = scene;
    cards_.playOpeningSound();
    eng::Director::getInstance()->pushScene(scene);
}

void SdkStandIn::googleBannerAds() { eng::log("sdk stand-in: banner shown"); }

void SdkStandIn::removeBannerAds() { eng::log("sdk stand-in: banner removed"); }

// Takes an answer only while the question is the running scene, so a late key or click cannot quit
// the game from another screen. YES leaves the card up and hands over to the game's own exit; NO
// just closes the card.
void SdkStandIn::answerQuit(bool yes) {
    eng::Director* director = eng::Director::getInstance();
    if (!quitDialog_ || director->getRunningScene() != quitDialog_.get()) return;
    if (yes) {
        HostCards::answerExit();
        return;
    }
    closeCard(quitDialog_);
}

// Only asks. The game goes on until answerQuit() hears YES, and a second request while the
// question is open is dropped, so questions do not stack.
void SdkStandIn::exitGame() {
    if (quitDialog_) return;  // already asking
    eng::Scene* dialog = cardScene(CARD_QUIT, HostCards::Card::QUIT);
    if (!dialog) {
        eng::log("sdk stand-in: no scene to ask 'Quit?' over");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Size visible = director->getVisibleSize();
    eng::Vec2 centre(visible.width / 2, visible.height / 2);
    if (auto* question =
            words("YOUR PROGRESS IS SAVED", 0.8f, LIGHT, eng::Vec2(centre.x, centre.y + 30)))
        dialog->addChild(question, 1);
    if (auto* yes =
            pictureButton(cards_, BUTTON_YES, TAG_YES, eng::Vec2(centre.x - 100, centre.y - 60),
                          [this] { answerQuit(true); }))
        dialog->addChild(yes, 2);
    if (auto* no =
            pictureButton(cards_, BUTTON_NO, TAG_NO, eng::Vec2(centre.x + 100, centre.y - 60),
                          [this] { answerQuit(false); }))
        dialog->addChild(no, 2);
    // The back key means NO here, so pressing it again after it opened the question returns to the
    // game instead of quitting.
    answerKeys(
        dialog, [this] { answerQuit(false); }, [this] { answerQuit(true); });
    quitDialog_ = dialog;
    cards_.playOpeningSound();
    director->pushScene(dialog);
    eng::log("sdk stand-in: asking 'Quit?'");
}

const char* SdkStandIn::version() { return QUOBO_VERSION; }
