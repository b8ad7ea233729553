// The daily round's card.
#include "menu/LayerDaily.h"

#include "engine/base/Clock.h"
#include "engine/scene/LabelBMFont.h"

#include "common/GameContext.h"
#include "common/SceneFlow.h"
#include "data/DailyBoard.h"
#include "data/RunState.h"
#include "platform/Audio.h"

namespace {
// The card spans 40..500 on the screen; words keep its margins.
constexpr float LEFT = 70.0f;
constexpr float RIGHT = 470.0f;
constexpr float MIDDLE = 270.0f;
const eng::Color3B PALE(190, 205, 235);
const eng::Color3B GOLD(255, 214, 70);

// A level of 0 or less means no result for that day and shows as a dash.
std::string levelText(int level) { return level > 0 ? std::to_string(level) : "-"; }

std::string textOf(const eng::LabelBMFont* label) { return label ? label->getString() : ""; }

// Labels may be null, since addWords returns null when the font is missing; the card then works
// without its words.
void setText(eng::LabelBMFont* label, const std::string& text) {
    if (label) label->setString(text);
}
}  // namespace

LayerDaily* LayerDaily::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerDaily(context);
    panel->menuScene = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerDaily::init() { return initPanel(); }

// buildCard has to come first: the rowY calls below measure from the card top it sets. The labels
// start with placeholders, and the refresh at the end fills them in.
void LayerDaily::initView() {
    buildCard(CARD, CARD_HEIGHT);
    dateLabel_ = addWords("", eng::Vec2(RIGHT, rowY(TODAY_ROW)), 1.0f, 1.0f, eng::Color3B::white());
    bestLabel_ = addWords("-", eng::Vec2(RIGHT, rowY(BEST_ROW)), 1.0f, 1.2f, GOLD);
    addButton(PLAY_PICTURE, TAG_PLAY, eng::Vec2(MIDDLE, rowY(PLAY_ROW)));
    for (int i = 0; i < PAST_DAYS; ++i) {
        // Rows run from 440 in steps of 38, so the fifth and last is at 440 + 4 * 38 = 592, still
        // inside the card's 640.
        float y = rowY(FIRST_PAST_ROW + PAST_GAP * static_cast<float>(i));
        pastDays_[i] = addWords("", eng::Vec2(LEFT, y), 0.0f, 0.8f, PALE);
        pastBests_[i] = addWords("-", eng::Vec2(RIGHT, y), 1.0f, 0.8f, eng::Color3B::white());
    }
    refreshData();
}

// The clock is read once and kept in today_, so the date, the best and the round started by PLAY
// belong to the same day.
void LayerDaily::refreshData() {
    today_ = DailyBoard::dayOf(eng::timeOfDay());
    DailyBoard& board = context_.daily();
    setText(dateLabel_, DailyBoard::dayText(today_));
    setText(bestLabel_, levelText(board.best(today_)));
    int day = today_;
    for (int i = 0; i < PAST_DAYS; ++i) {
        // Steps back before writing, so index 0 is yesterday and index 4 is five days ago.
        day = DailyBoard::previousDay(day);
        setText(pastDays_[i], DailyBoard::dayText(day));
        setText(pastBests_[i], levelText(board.best(day)));
    }
}

void LayerDaily::pressed(int tag) {
    if (tag != TAG_PLAY) return;
    // As the menu's PLAY: the first ball and hero; the round is today's.
    context_.run().currentBallId = 1;
    context_.run().currentHeroId = 0;
    // The day comes from the last refresh, not from the clock: a card left open past midnight
    // starts the day it shows. The run state is filled in before the scene change is scheduled.
    context_.run().dailyRoundDay = today_;
    context_.audio().stopMusic();
    scheduleWay(&SceneFlow::playDaily, "playDaily");
}

std::string LayerDaily::shownBest() const { return textOf(bestLabel_); }

// An index outside 0 to PAST_DAYS - 1 and a missing label both give an empty string.
std::string LayerDaily::shownPastDay(int index) const {
    return index >= 0 && index < PAST_DAYS ? textOf(pastDays_[index]) : "";
}

std::string LayerDaily::shownPastBest(int index) const {
    return index >= 0 && index < PAST_DAYS ? textOf(pastBests_[index]) : "";
}
