// The statistics card.
#include "menu/LayerStatistics.h"

#include "engine/scene/LabelBMFont.h"

#include "common/GameContext.h"
#include "data/Statistics.h"

#include <cstdio>

namespace {
// The numbers end at the card's right margin (the card spans 40..500 on the screen).
constexpr float VALUE_RIGHT = 470.0f;
constexpr float VALUE_SCALE = 1.0f;
}  // namespace

LayerStatistics* LayerStatistics::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerStatistics(context);
    panel->menuScene = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerStatistics::init() { return initPanel(); }

void LayerStatistics::initView() {
    buildCard(CARD, CARD_HEIGHT);
    for (size_t i = 0; i < values_.size(); ++i) {
        // Rows are measured down from the card's top edge: the first at 140, the sixth at 140 + 80
        // * 5 = 540.
        float y = rowY(FIRST_ROW + ROW_GAP * static_cast<float>(i));
        values_[i] =
            addWords("0", eng::Vec2(VALUE_RIGHT, y), 1.0f, VALUE_SCALE, eng::Color3B::white());
    }
    // Replaces the "0" placeholders at once, so the card has real totals before it is first shown.
    refreshData();
}

void LayerStatistics::refreshData() {
    const Statistics::Totals& totals = context_.statistics().get();
    // The order must match the Row enum, and there must be one text for each row, as the loop
    // below indexes both arrays together.
    const std::string texts[] = {
        std::to_string(totals.roundsPlayed), std::to_string(totals.ballsFired),
        std::to_string(totals.bricksBroken), std::to_string(totals.itemsTaken),
        std::to_string(totals.bestLevel),    timeText(totals.roundFrames),
    };
    for (size_t i = 0; i < values_.size(); ++i) {
        if (values_[i]) values_[i]->setString(texts[i]);
    }
}

std::string LayerStatistics::shownText(Row row) const {
    // Row::COUNT is not a row and would index past the end; a label that could not be made gives
    // an empty text.
    eng::LabelBMFont* label = values_[static_cast<size_t>(row)];
    return label ? label->getString() : "";
}

std::string LayerStatistics::timeText(int frames) {
    // Negative counts show as zero and a part second is dropped. For 43509 seconds the parts are
    // 12, 725 % 60 = 5 and 9, giving "12:05:09"; hours are not wrapped at 24.
    int seconds = frames < 0 ? 0 : frames / Statistics::FRAMES_PER_SECOND;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}
