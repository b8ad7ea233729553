// The statistics card of the menu: what the player has done over all rounds.
#pragma once

#include "menu/LayerCard.h"

#include <array>
#include <string>

namespace eng {
class GameContext;
class LabelBMFont;
}  // namespace eng

class LayerStatistics : public LayerCard {
public:
    using LayerCard::LayerCard;

    /// The card's rows, top to bottom, as its picture names them.
    enum class Row { ROUNDS, BALLS, BRICKS, ITEMS, BEST_LEVEL, TIME, COUNT };
    static constexpr const char* CARD = "ui/statsCard.png";
    static constexpr float CARD_HEIGHT = 640.0f;
    /// The first row's middle below the card's top edge, and the gap to the next.
    static constexpr float FIRST_ROW = 140.0f;
    static constexpr float ROW_GAP = 80.0f;

    PanelName panelName() const override { return PanelName::STATS; }
    static LayerStatistics* create(GameContext& context, MenuScene* scene);
    bool init() override;
    void initView() override;
    /// Shows the totals as they are now.
    void refreshData() override;

    /// What row `row` shows now (tests).
    std::string shownText(Row row) const;
    /// Game frames as hours, minutes and seconds: "0:00:00", "12:05:09", "250:00:00".
    static std::string timeText(int frames);

private:
    std::array<eng::LabelBMFont*, static_cast<size_t>(Row::COUNT)> values_{};  // children
};
