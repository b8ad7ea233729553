// The desktop stand-in for the platform SDK.
#include "SdkStandIn.h"

#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"

#include "app/DialogScene.h"
#include "platform/MessageSMS.h"
#include "ui/NodeTool.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The project's flat look: dark navy ground, bright flat colours, no pictures needed.
const eng::Color4B NAVY(16, 22, 44, 255);
const eng::Color4B PANEL(30, 40, 76, 255);
const eng::Color4B GREEN(48, 214, 120, 255);
const eng::Color4B PINK(255, 72, 120, 255);
const eng::Color3B YELLOW(255, 206, 0);
const eng::Color3B CYAN(0, 190, 255);
const eng::Color3B WHITE(255, 255, 255);

constexpr const char* FONT = "Marker Felt";
constexpr float BUTTON_WIDTH = 180.0f;
constexpr float BUTTON_HEIGHT = 64.0f;
constexpr float TRACK_WIDTH = 360.0f;
constexpr float TRACK_HEIGHT = 20.0f;
constexpr float DIALOG_WIDTH = 420.0f;
constexpr float DIALOG_HEIGHT = 280.0f;
// Float frame times add up to a hair under the whole video; a tenth of a millisecond is slack.
constexpr float TIME_SLACK = 1e-4f;
constexpr const char* VIDEO_TICK = "sdkStandIn.video";

eng::LabelTTF* label(const std::string& text, float size, const eng::Color3B& colour,
                     const eng::Vec2& at) {
    eng::LabelTTF* made = eng::LabelTTF::create(text, FONT, size);
    if (!made) return nullptr;
    made->setColor(colour);
    made->setPosition(at);
    return made;
}

// A flat button: a coloured face with its word on it, centred at `at`.
eng::ui::Button* flatButton(const std::string& text, const eng::Color4B& colour, int tag,
                            const eng::Vec2& at) {
    eng::ui::Button* button = eng::ui::Button::create();
    if (!button) return nullptr;
    button->setContentSize(eng::Size(BUTTON_WIDTH, BUTTON_HEIGHT));
    if (auto* face = eng::LayerColor::create(colour, BUTTON_WIDTH, BUTTON_HEIGHT)) {
        button->addChild(face, 0);
    }
    if (auto* word = label(text, 32, WHITE, eng::Vec2(BUTTON_WIDTH / 2, BUTTON_HEIGHT / 2))) {
        button->addChild(word, 1);
    }
    button->setTag(tag);
    button->setPosition(at);
    return button;
}

eng::Scene* flatScene(PanelName name) {
    eng::Scene* scene = DialogScene::create(name);
    if (!scene) return nullptr;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (auto* ground = eng::LayerColor::create(NAVY, visible.width, visible.height)) {
        scene->addChild(ground, -1);
    }
    return scene;
}

std::string secondsLeft(float elapsed) {
    float left = std::max(0.0f, SdkStandIn::VIDEO_SECONDS - elapsed);
    return std::to_string(static_cast<int>(std::ceil(left - TIME_SLACK)));
}

}  // namespace

SdkStandIn::SdkStandIn() : courier(eng::Node::create()) {}

SdkStandIn& SdkStandIn::getInstance() {
    // Never destroyed: its nodes must not outlive the engine at exit.
    static auto* standIn = new SdkStandIn();
    return *standIn;
}

void SdkStandIn::install(eng::JavaBridgeRegistry& registry, bool openLinks) {
    SdkStandIn& standIn = getInstance();
    if (openLinks) {
        standIn.setUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    } else {
        standIn.setUrlOpener(nullptr);
    }
    const char* sdk = MessageSMS::SDK_CLASS;
    using Args = std::vector<int>;
    auto first = [](const Args& args) { return args.empty() ? 0 : args[0]; };
    registry.registerMethod(sdk, "sendVideoInfo", "(I)I", [first](const Args& args) {
        return getInstance().sendVideoInfo(first(args));
    });
    registry.registerMethod(sdk, "fbShare", "(I)I", [first](const Args& args) {
        return getInstance().fbShare(first(args));
    });
    registry.registerMethod(sdk, "googlePlayRank", "(I)I", [first](const Args& args) {
        return getInstance().googlePlayRank(first(args));
    });
    registry.registerMethod(sdk, "openUrl", "(I)V", [first](const Args& args) {
        getInstance().openUrl(first(args));
        return 0;
    });
    registry.registerMethod(sdk, "googleBannerAds", "()V", [](const Args&) {
        getInstance().googleBannerAds();
        return 0;
    });
    registry.registerMethod(sdk, "removeBannerAds", "()V", [](const Args&) {
        getInstance().removeBannerAds();
        return 0;
    });
    registry.registerMethod(sdk, "exitGame", "()V", [](const Args&) {
        getInstance().exitGame();
        return 0;
    });
}

void SdkStandIn::resetForTests() {
    eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(courier.get());
    video = Video{};
    quitDialog = nullptr;
    pendingResults = 0;
}

int SdkStandIn::sendVideoInfo(int id) {
    eng::Director* director = eng::Director::getInstance();
    if (video.scene) {
        eng::log("sdk stand-in: video %d asked for while video %d plays; ignored", id, video.id);
        return 0;
    }
    eng::Scene* scene = director->getRunningScene() ? flatScene(PanelName::VIDEO) : nullptr;
    if (!scene) {
        eng::log("sdk stand-in: no scene to show video %d over; it counts as not watched", id);
        deliverResult(id, 0, nullptr);
        return 0;
    }
    eng::Size visible = director->getVisibleSize();
    float middle = visible.width / 2;
    if (auto* title = label("REWARDED VIDEO", 40, CYAN, eng::Vec2(middle, visible.height * 0.75f)))
        scene->addChild(title, 1);
    video = Video{};
    video.scene = scene;
    video.id = id;
    video.countdown = label(secondsLeft(0), 140, YELLOW, eng::Vec2(middle, visible.height * 0.56f));
    if (video.countdown) scene->addChild(video.countdown, 1);
    if (auto* watch = label("WATCH", 32, WHITE, eng::Vec2(middle, visible.height * 0.42f)))
        scene->addChild(watch, 1);
    eng::Vec2 trackCorner((visible.width - TRACK_WIDTH) / 2, visible.height * 0.37f);
    if (auto* track = eng::LayerColor::create(PANEL, TRACK_WIDTH, TRACK_HEIGHT)) {
        track->setPosition(trackCorner);
        scene->addChild(track, 1);
    }
    video.progress = eng::LayerColor::create(GREEN, 0.0f, TRACK_HEIGHT);
    if (video.progress) {
        video.progress->setPosition(trackCorner);
        scene->addChild(video.progress, 2);
    }
    if (auto* skip = flatButton("SKIP", PINK, TAG_SKIP, eng::Vec2(middle, visible.height * 0.2f))) {
        skip->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) skipVideo();
        });
        scene->addChild(skip, 3);
    }
    // Paused until the scene enters, so the three seconds start when the video is on screen.
    scene->schedule([this](float dt) { tickVideo(dt); }, 0.0f, VIDEO_TICK);
    director->pushScene(scene);
    eng::log("sdk stand-in: playing video %d", id);
    return 1;
}

void SdkStandIn::tickVideo(float dt) {
    if (video.finished) return;
    video.elapsed += dt;
    float done = std::min(1.0f, video.elapsed / VIDEO_SECONDS);
    if (video.progress) video.progress->setContentSize(eng::Size(TRACK_WIDTH * done, TRACK_HEIGHT));
    if (video.countdown) video.countdown->setString(secondsLeft(video.elapsed));
    if (video.elapsed + TIME_SLACK >= VIDEO_SECONDS) finishVideo(true);
}

void SdkStandIn::skipVideo() {
    if (video.scene && !video.finished) finishVideo(false);
}

void SdkStandIn::finishVideo(bool watched) {
    video.finished = true;
    eng::Scene* scene = video.scene.get();
    scene->unschedule(VIDEO_TICK);
    eng::Director* director = eng::Director::getInstance();
    if (director->getRunningScene() == scene) director->popScene();
    eng::log("sdk stand-in: video %d %s", video.id, watched ? "watched" : "skipped");
    deliverResult(video.id, watched ? 1 : 0, scene);
}

void SdkStandIn::deliverResult(int id, int watched, eng::Scene* waitFor) {
    std::string key = "sdkStandIn.result" + std::to_string(pendingResults++);
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // Checked from the next tick on: the game must see its own scene running again, or its
    // refresh after the reward would be skipped.
    scheduler->schedule(
        [this, key, id, watched, waitFor](float) {
            eng::Director* director = eng::Director::getInstance();
            if (waitFor && (director->getRunningScene() == waitFor || director->hasPendingScene()))
                return;
            director->getScheduler()->unschedule(key, courier.get());
            if (waitFor && video.scene.get() == waitFor) video = Video{};
            Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, id, watched);
        },
        courier.get(), 0.0f, eng::Scheduler::REPEAT_FOREVER, 0.0f, false, key);
}

void SdkStandIn::showTip(const std::string& text) {
    eng::log("sdk stand-in: %s", text.c_str());
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
        NodeTool::setTip(scene, text);
    }
}

int SdkStandIn::fbShare(int level) {
    showTip("Shared level " + std::to_string(level));
    return 1;
}

int SdkStandIn::googlePlayRank(int level) {
    int best = level;
    if (eng::KeyValueStore* store = eng::Director::getInstance()->getKeyValueStore()) {
        best = std::max(level, store->getIntegerForKey(KEY_BEST_LEVEL, 0));
        store->setIntegerForKey(KEY_BEST_LEVEL, best);
        store->setIntegerForKey(KEY_RANK_SUBMISSIONS,
                                store->getIntegerForKey(KEY_RANK_SUBMISSIONS, 0) + 1);
    }
    showTip("Best level " + std::to_string(best));
    return 1;
}

void SdkStandIn::openUrl(int index) {
    // The page is fixed: the index only says which link the game meant.
    if (!urlOpener) {
        eng::log("sdk stand-in: link %d is %s (not opened in this run)", index, PROJECT_PAGE);
        return;
    }
    eng::log("sdk stand-in: opening link %d, %s", index, PROJECT_PAGE);
    if (!urlOpener(PROJECT_PAGE)) eng::log("sdk stand-in: could not open %s", PROJECT_PAGE);
}

void SdkStandIn::googleBannerAds() { eng::log("sdk stand-in: banner shown"); }

void SdkStandIn::removeBannerAds() { eng::log("sdk stand-in: banner removed"); }

void SdkStandIn::exitGame() {
    eng::Director* director = eng::Director::getInstance();
    if (quitDialog) return;  // already asking
    eng::Scene* dialog = director->getRunningScene() ? flatScene(PanelName::QUIT) : nullptr;
    if (!dialog) {
        eng::log("sdk stand-in: no scene to ask 'Quit?' over");
        return;
    }
    eng::Size visible = director->getVisibleSize();
    eng::Vec2 centre(visible.width / 2, visible.height / 2);
    if (auto* panel = eng::LayerColor::create(PANEL, DIALOG_WIDTH, DIALOG_HEIGHT)) {
        panel->setPosition(centre.x - DIALOG_WIDTH / 2, centre.y - DIALOG_HEIGHT / 2);
        dialog->addChild(panel, 0);
    }
    if (auto* question = label("Quit?", 56, YELLOW, eng::Vec2(centre.x, centre.y + 60)))
        dialog->addChild(question, 1);
    auto* yes = flatButton("YES", GREEN, TAG_YES, eng::Vec2(centre.x - 100, centre.y - 60));
    auto* no = flatButton("NO", PINK, TAG_NO, eng::Vec2(centre.x + 100, centre.y - 60));
    if (yes) {
        yes->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(nullptr, nullptr);
        });
        dialog->addChild(yes, 2);
    }
    if (no) {
        no->addTouchEventListener([this, dialog](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            eng::Director* d = eng::Director::getInstance();
            if (d->getRunningScene() != dialog) return;
            d->popScene();
            // Let go of the dialog at the next tick, not inside its own button's handler.
            d->getScheduler()->schedule([this](float) { quitDialog = nullptr; }, courier.get(),
                                        0.0f, 0, 0.0f, false, "sdkStandIn.quitClosed");
        });
        dialog->addChild(no, 2);
    }
    quitDialog = dialog;
    director->pushScene(dialog);
    eng::log("sdk stand-in: asking 'Quit?'");
}
