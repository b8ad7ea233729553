// The warning before the losing line.
#include "game/LineWarning.h"

#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "data/Settings.h"
#include "game/GameRun.h"

#include <cmath>

namespace {
constexpr float TWO_PI = 6.2831853f;
}  // namespace

LineWarning* LineWarning::create(GameContext& context, GameRun* run) {
    auto* warning = new LineWarning(context);
    warning->run_ = run;
    return eng::createWith(warning, warning->init());
}

bool LineWarning::init() {
    if (!eng::Node::init()) return false;
    float middle = eng::Director::getInstance()->getVisibleSize().width * 0.5f;
    // Either picture may be missing (logged by the sprite): the other still warns.
    row_ = eng::Sprite::create(ROW_PICTURE);
    if (row_) addChild(row_);
    line_ = eng::Sprite::create(LINE_PICTURE);
    if (line_) {
        line_->setPosition(middle, GameRun::LOSS_LINE_Y);
        addChild(line_);
    }
    // Hidden until an update finds a row to warn of.
    show(false);
    scheduleUpdate();
    return true;
}

bool LineWarning::isAiming() const {
    // run_ is tested first, and update calls into the round only after this has returned true.
    return run_ && !run_->isStartGame() && run_->launchLock == 0.0f && !run_->isReviveOfferOpen();
}

float LineWarning::opacityAt(float seconds, bool still) {
    // The wave starts at 0, peaks at half a pulse and returns: opacity is 70 at 0 s, 200 at 0.8 s
    // and 70 again at 1.6 s. Held still, it is 135.
    float wave = still ? 0.5f : 0.5f - 0.5f * std::cos(TWO_PI * seconds / PULSE_SECONDS);
    return LOW_OPACITY + (HIGH_OPACITY - LOW_OPACITY) * wave;
}

void LineWarning::update(float dt) {
    if (!isAiming() || !run_->isBrickNearLine()) {
        show(false);
        // Starting over from 0 makes the next warning begin at its dimmest.
        seconds_ = 0.0f;
        return;
    }
    // Each warning starts dim and swells, so it draws the eye without a jump.
    seconds_ = std::fmod(seconds_ + dt, PULSE_SECONDS);
    auto opacity = static_cast<uint8_t>(
        std::lround(opacityAt(seconds_, context_.settings().get().reducedMotion)));
    if (row_) {
        float middle = eng::Director::getInstance()->getVisibleSize().width * 0.5f;
        // A near brick was found above, so this height belongs to a real row. It is read each
        // frame because the lowest row changes between turns.
        row_->setPosition(middle, run_->nearLineRowY());
        row_->setOpacity(opacity);
    }
    if (line_) line_->setOpacity(opacity);
    show(true);
}

void LineWarning::show(bool shown) {
    if (row_) row_->setVisible(shown);
    if (line_) line_->setVisible(shown);
}

bool LineWarning::isShown() const {
    return (row_ && row_->isVisible()) || (line_ && line_->isVisible());
}
