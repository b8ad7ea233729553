// The lottery: 100 coins shake the bottle, whose ending opens a page with a random ball won.
#include "menu/LayerLottery.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleBurst.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

#include "common/DialogScene.h"
#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "data/GameData.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

#include <cstdlib>

namespace {

// Runs a paid draw as a small state machine: a press takes the coins and starts the shake, the end
// of a shake loop picks one of two endings, and the end of that ending opens the prize page. The
// bottle's movement events drive the steps, guarded by drawState_. Rules, video offer and prize
// are separate scenes pushed over the menu, each on a frozen picture of it. Their buttons report
// back to this panel's touchEvent, so the panel has to outlive its pages. Popping the page returns
// to the menu.
constexpr const char* BOTTLE_IMAGE = "pingzi/pingzi0.png";
constexpr const char* BOTTLE_SHEET = "pingzi/pingzi0.plist";
constexpr const char* BOTTLE_EXPORT = "pingzi/pingzi.ExportJson";
constexpr const char* BOTTLE_ARMATURE = "pingzi";
constexpr const char* BACKGROUND = "sorvex/beijing.png";
constexpr const char* COIN_BACKDROP = "ball/d003.png";
constexpr const char* SPARKS_FILE = "block/zhuankuaiParticle_1.plist";
constexpr const char* SPARKS_PICTURE = "block/lizi1.png";

// The bottle stands in front of the draw button and the coins, and the corner buttons in front of
// the bottle. PAGE_Z and BURST_Z count within a pushed page instead, where the later bursts fly
// over the prize.
constexpr int BACKDROP_Z = 1;
constexpr int DRAW_BUTTON_Z = 2;
constexpr int COINS_Z = 3;
constexpr int BOTTLE_Z = 16;
constexpr int CORNER_BUTTON_Z = 20;
constexpr int PAGE_Z = 1;
constexpr int BURST_Z = 4;

constexpr float DRAW_BUTTON_SCALE = 0.8f;
constexpr uint8_t PAGE_VEIL_OPACITY = 210;

// Times between the bursts that the prize page keeps adding, in seconds.
constexpr float LOWER_BURST_INTERVAL = 2.0f;
constexpr float UPPER_BURST_INTERVAL = 1.2f;
// Four shakes out of five end with the first of the two endings.
constexpr double ENDING_A_SHARE = 0.8;

const eng::Vec2 CENTRE_ANCHOR(0.5f, 0.5f);

// A uniform draw in [0, 1) from the game's 48-bit generator (31 bits of it); kept in double,
// where the largest draw would round up to 1 in single precision.
double draw01() { return static_cast<double>(lrand48()) / 2147483648.0; }

// The fixed zeros give a three-digit name for balls 1 to 9: ball 7 is ball/ball007.png.
std::string prizePicture(int ball) { return NodeTool::makeStr("ball/ball00%d.png", ball); }

}  // namespace

LayerLottery* LayerLottery::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerLottery(context);
    panel->menuScene_ = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerLottery::init() { return initPanel(); }

// Each picture or button that fails to load is left out and the rest is still built, so later code
// checks bottle_ and moneyLabel_ before using them.
void LayerLottery::initView() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    visibleWidth_ = visible.width;
    visibleHeight_ = visible.height;
    float w = visibleWidth_;
    float h = visibleHeight_;
    setContentSize(visible);

    if (auto* black = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), w, h)) {
        addChild(black, BACKDROP_Z);
    }
    if (eng::Sprite* background = eng::Sprite::create(BACKGROUND)) {
        background->setPosition(w * 0.5f, h * 0.5f);
        addChild(background, BACKDROP_Z);
    }

    // Without the bottle (its files missing, logged) a draw goes straight to its prize.
    if (eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(BOTTLE_IMAGE, BOTTLE_SHEET,
                                                                     BOTTLE_EXPORT)) {
        bottle_ = eng::Armature::create(BOTTLE_ARMATURE);
    }
    if (bottle_) {
        bottle_->getAnimation()->playWithIndex(BOTTLE_IDLE);
        // The draw depends on this callback: it is what moves the state on from the shake to an
        // ending and from there to the prize.
        bottle_->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature* armature, eng::MovementEventType type, const std::string& id) {
                onMovementEvent(armature, type, id);
            });
        addChild(bottle_, BOTTLE_Z);
        bottle_->setPosition(240, 200);
    }
    drawState_ = STATE_IDLE;

    if (eng::Sprite* backdrop = eng::Sprite::create(COIN_BACKDROP)) {
        addChild(backdrop, COINS_Z);
        // Half the picture's own width from the right edge sets it flush with that edge.
        backdrop->setPosition(w - backdrop->getContentSize().width * 0.5f, h - 40);
    }

    auto onTouch = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        touchEvent(sender, type);
    };
    eng::ui::Button* close = eng::ui::Button::create("ball/wb01.png");
    // Kept outside the block below because the rules button needs it too; without the close
    // picture it is 0 and the rules button is centred at x = 2.
    float closeWidth = close ? close->getContentSize().width : 0.0f;
    if (close) {
        close->setPosition(closeWidth * 0.5f + 2, h - 40);
        close->addTouchEventListener(onTouch);
        addChild(close, CORNER_BUTTON_Z, TAG_CLOSE);
    }
    if (eng::ui::Button* rules = eng::ui::Button::create("ball/wb02.png")) {
        // Lined up under the close button.
        rules->setPosition(closeWidth * 0.5f + 2, h - 130);
        rules->addTouchEventListener(onTouch);
        addChild(rules, CORNER_BUTTON_Z, TAG_RULES);
    }
    if (eng::ui::Button* drawButton = eng::ui::Button::create("ball/i010.png")) {
        drawButton->setScale(DRAW_BUTTON_SCALE);
        drawButton->setPosition(270, 130);
        drawButton->addTouchEventListener(onTouch);
        addChild(drawButton, DRAW_BUTTON_Z, TAG_DRAW);
    }

    float coins = static_cast<float>(context_.progress().getMoneyNum());
    moneyLabel_ = NodeTool::createLabelAtlas(coins, eng::Vec2(w - 150, h - 34), LABEL_TINY);
    if (moneyLabel_) {
        // Anchored at its left edge, so the number grows to the right as it gains digits and its
        // start stays in place.
        moneyLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        moneyLabel_->setColor(eng::Color3B::yellow());
        addChild(moneyLabel_, COINS_Z);
    }

    refreshData();
}

void LayerLottery::registerTouch() { listenForTouches(false); }

void LayerLottery::setShowHide(bool show) {
    // While shown, the panel keeps every touch from the panels beneath it.
    if (touchListener_) touchListener_->setSwallowTouches(show);
    setVisible(show);
}

void LayerLottery::refreshData() {
    if (moneyLabel_) {
        moneyLabel_->setString(NodeTool::makeStr("%d", context_.progress().getMoneyNum()));
    }
}

// Rereads the balance on each update, so coins gained or spent elsewhere show up without a call to
// this panel.
void LayerLottery::update(float) { refreshData(); }

void LayerLottery::playBottle(int movement) {
    if (bottle_) bottle_->getAnimation()->playWithIndex(movement);
}

// The draw button has its own press sound; other tags keep the common one.
void LayerLottery::playPressSound(int tag) {
    if (tag == TAG_DRAW) {
        context_.audio().playEffect(EFFECT_DRAW);
    } else {
        LayerBase::playPressSound(tag);
    }
}

// Serves the panel's own buttons and those of the pushed pages, told apart by tag. Anything but a
// finished release on a button gives null and is ignored.
void LayerLottery::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* widget = releasedButton(sender, type);
    if (!widget) return;
    switch (widget->getTag()) {
        case TAG_CLOSE:
            setShowHide(false);
            break;
        case TAG_RULES:
            stopAboutView();
            break;
        case TAG_DRAW: {
            // One draw at a time, and only over the menu as it shows: a second press in the
            // same frame, during the shake or an ending, or with a prize page on its way,
            // neither pays nor opens anything. The state is taken before the coins.
            if (drawState_ != STATE_IDLE || !isMenuShowing()) break;
            GameData& data = context_.progress();
            // A balance of exactly DRAW_PRICE is enough; below it the video offer opens, with no
            // coins taken and the state still idle.
            if (data.getMoneyNum() < DRAW_PRICE) {
                stopWatchViewPage();
                break;
            }
            drawState_ = STATE_SHAKING;
            // A negative amount because saveMoneyNum adds to the balance.
            data.saveMoneyNum(-DRAW_PRICE);
            // Every coin number of the menu (shops, store panel) shows the new total.
            if (menuScene_) {
                menuScene_->refreshData();
            } else {
                refreshData();
            }
            if (bottle_) {
                playBottle(BOTTLE_SHAKE);
            } else {
                // No movement event will come without a bottle, so the state is put back here;
                // otherwise the next press would be refused.
                drawState_ = STATE_IDLE;
                context_.audio().playEffect(EFFECT_PRIZE);
                openTakeBall();
            }
            break;
        }
        case TAG_PAGE_CLOSE:
            popPage(widget);
            break;
        case TAG_WATCH:
            // The video is asked for only if this release really closed the page, so a second
            // release in the same frame does not ask again.
            if (popPage(widget)) context_.bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY);
            break;
        case TAG_COLLECT:
            // When the pop is refused nothing else changes: the page may still be running, and its
            // burst timers still use prizePage_.
            if (!popPage(widget)) break;
            playBottle(BOTTLE_IDLE);
            drawState_ = STATE_IDLE;
            // Cleared because the popped page may be destroyed; addBurst ignores a null parent.
            prizePage_ = nullptr;
            break;
        default:
            break;
    }
}

void LayerLottery::onMovementEvent(eng::Armature*, eng::MovementEventType movementType,
                                   const std::string&) {
    // The state check matters because other animations can finish loops too: one that ends while
    // no shake is running must not start an ending.
    if (movementType == eng::MovementEventType::LOOP_COMPLETE && drawState_ == STATE_SHAKING) {
        // A draw of 0.79 takes the first ending, 0.8 or more the second. The ending is for show:
        // both lead to the same openTakeBall, which draws the ball on its own.
        if (draw01() < ENDING_A_SHARE) {
            playBottle(BOTTLE_ENDING_A);
            drawState_ = STATE_ENDING_A;
        } else {
            playBottle(BOTTLE_ENDING_B);
            drawState_ = STATE_ENDING_B;
        }
        return;
    }
    if (movementType == eng::MovementEventType::COMPLETE &&
        (drawState_ == STATE_ENDING_A || drawState_ == STATE_ENDING_B)) {
        // Idle again before the page opens. From the push on, isMenuShowing is what holds back
        // another draw, as the page is first pending and then running.
        drawState_ = STATE_IDLE;
        context_.audio().playEffect(EFFECT_PRIZE);
        openTakeBall();
    }
}

// Builds the common ground of the pages, from back to front: the still picture, then the dark
// veil, then whatever the caller adds. Returns null if no scene could be made. Without a parent or
// a render target the page simply has no picture behind the veil.
eng::Scene* LayerLottery::createBackdropScene(PanelName name) {
    eng::Scene* page = DialogScene::create(name);
    if (!page) return nullptr;
    int width = static_cast<int>(visibleWidth_);
    int height = static_cast<int>(visibleHeight_);
    eng::Layer* still = eng::Layer::create();
    if (still) page->addChild(still);
    // A frozen picture of the menu scene as it stands: the scene itself is paused beneath.
    eng::Node* screen = getParent();
    eng::RenderTexture* target = screen ? eng::RenderTexture::create(width, height) : nullptr;
    if (target && still) {
        target->begin();
        target->visitNode(screen);
        target->end();
        if (eng::Sprite* picture = eng::Sprite::createWithTexture(target->getTexture())) {
            // A render target's rows run bottom to top compared with a loaded picture, so without
            // the flip the menu would stand on its head.
            picture->setFlippedY(true);
            picture->setPosition(visibleWidth_ * 0.5f, visibleHeight_ * 0.5f);
            still->addChild(picture);
        }
    }
    if (auto* veil = eng::LayerColor::create(eng::Color4B(0, 0, 0, PAGE_VEIL_OPACITY),
                                             visibleWidth_, visibleHeight_)) {
        page->addChild(veil);
    }
    return page;
}

void LayerLottery::addPageItem(eng::Scene* page, eng::Node* item, const eng::Vec2& position,
                               int tag) {
    // Lets callers pass the result of a create call straight in: a picture that failed to load is
    // skipped.
    if (!item) return;
    item->setAnchorPoint(CENTRE_ANCHOR);
    item->setPosition(position);
    page->addChild(item, PAGE_Z, tag);
    // Only widgets get the touch callback; plain sprites are passed with tag -1 and do nothing
    // when touched.
    if (auto* button = dynamic_cast<eng::ui::Widget*>(item)) {
        button->addTouchEventListener(
            [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                touchEvent(sender, type);
            });
    }
    NodeTool::scaleSize(item);
}

// Closes the page the button stands on and tells whether it did. The scene change is not
// immediate, so a second release in the same frame finds a pending scene and gets false. Without
// this check it could pop the menu scene as well.
bool LayerLottery::popPage(eng::Node* button) {
    eng::Director* director = eng::Director::getInstance();
    if (director->hasPendingScene() || button->getScene() != director->getRunningScene()) {
        return false;
    }
    director->popScene();
    return true;
}

bool LayerLottery::isMenuShowing() const {
    eng::Director* director = eng::Director::getInstance();
    // Both halves are needed: just after a push the menu is still the running scene, and only the
    // pending one shows that a page is coming.
    return getScene() == director->getRunningScene() && !director->hasPendingScene();
}

void LayerLottery::stopAboutView() {
    // A second release in the frame the first one pushed the page would push another.
    if (!isMenuShowing()) return;
    eng::Scene* page = createBackdropScene(PanelName::LOTTERY_RULES);
    if (!page) return;
    float w = visibleWidth_;
    float h = visibleHeight_;
    addPageItem(page, eng::Sprite::create("ball/lottery.png"), eng::Vec2(w * 0.5f, h * 0.5f), -1);
    addPageItem(page, eng::ui::Button::create("ball/back0.png"), eng::Vec2(50, h - 40),
                TAG_PAGE_CLOSE);
    eng::Director::getInstance()->pushScene(page);
}

void LayerLottery::stopWatchViewPage() {
    if (!isMenuShowing()) return;
    eng::Scene* page = createBackdropScene(PanelName::LOTTERY_VIDEO);
    if (!page) return;
    float w = visibleWidth_;
    float h = visibleHeight_;
    addPageItem(page, eng::Sprite::create("ball/yj_3.png"), eng::Vec2(w * 0.5f, h * 0.5f), -1);
    addPageItem(page, eng::ui::Button::create("ball/x34.png"), eng::Vec2(w - 60, h * 0.5f + 160),
                TAG_PAGE_CLOSE);
    addPageItem(page, eng::ui::Button::create("ball/yj_2.png"), eng::Vec2(170, h * 0.5f),
                TAG_WATCH);
    eng::Director::getInstance()->pushScene(page);
}

void LayerLottery::addBurst(eng::Node* parent, const eng::Vec2& position, int z) {
    if (!parent) return;
    if (eng::ParticleBurst* burst = eng::ParticleBurst::create(SPARKS_FILE, SPARKS_PICTURE)) {
        burst->setPosition(position);
        parent->addChild(burst, z);
    }
}

// Opens the prize page and draws the ball. It does not check isMenuShowing itself: its callers
// have set the state to idle and rely on having come from a running draw.
void LayerLottery::openTakeBall() {
    eng::Scene* page = createBackdropScene(PanelName::LOTTERY_PRIZE);
    if (!page) return;
    float w = visibleWidth_;
    float h = visibleHeight_;
    // Set before the timers below are scheduled, since their callbacks add bursts to this page.
    prizePage_ = page;

    addBurst(page, eng::Vec2(400, 250), PAGE_Z);
    // Scheduled on the page, not on the panel: the menu scene is paused beneath, and the timers
    // end with the page.
    page->schedule([this](float dt) { updateQuads(dt); }, LOWER_BURST_INTERVAL, "updateQuads");
    addBurst(page, eng::Vec2(200, h - 250), PAGE_Z);
    page->schedule([this](float dt) { updateFlowerQuads(dt); }, UPPER_BURST_INTERVAL,
                   "updateFlowerQuads");

    // The remainder runs from 0 to PRIZE_BALLS - 1, so adding 1 gives 1 to PRIZE_BALLS and ball 0
    // is never drawn. Owned balls are not left out; winning one again just marks it once more.
    int prize = static_cast<int>(lrand48() % PRIZE_BALLS) + 1;
    lastPrize_ = prize;
    addPageItem(page, eng::Sprite::create(prizePicture(prize)), eng::Vec2(w * 0.5f, h * 0.5f), -1);
    addPageItem(page, eng::ui::Button::create("ball/xxx3.png"), eng::Vec2(w * 0.5f, h * 0.5f),
                TAG_COLLECT);

    // Won is owned, even before the page is closed.
    context_.progress().saveOpenBallProp(prize, 1);
    eng::Director::getInstance()->pushScene(page);
}

// Places a burst in the lower part, with x from 100 to 400 and y from 200 to 300: draws of 0.5 and
// 0.5 give (250, 250). A draw that rounds up to 1 as a float merely lands on the edge.
void LayerLottery::updateQuads(float) {
    auto r1 = static_cast<float>(draw01());
    auto r2 = static_cast<float>(draw01());
    addBurst(prizePage_, eng::Vec2(100 + 300 * r1, 200 + 100 * r2), BURST_Z);
}

// The same band mirrored to the top: y runs from 200 down to 300 below the upper edge.
void LayerLottery::updateFlowerQuads(float) {
    auto r1 = static_cast<float>(draw01());
    auto r2 = static_cast<float>(draw01());
    addBurst(prizePage_, eng::Vec2(100 + 300 * r1, visibleHeight_ - 200 - 100 * r2), BURST_Z);
}
