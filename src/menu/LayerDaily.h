// The daily round's card in the menu: today's date and best, the play button and past days.
#pragma once

#include "menu/LayerCard.h"

#include <array>
#include <string>

namespace eng {
class GameContext;
class LabelBMFont;
}  // namespace eng

/// Today is the player's calendar day by the game's clock, taken each time the card is shown.
/// PLAY starts the daily round of that day (every player gets the same rows that day); the
/// card comes back after that round ends, with the day's best.
class LayerDaily : public LayerCard {
public:
    using LayerCard::LayerCard;

    static constexpr int TAG_PLAY = 540001;
    static constexpr int PAST_DAYS = 5;
    static constexpr const char* CARD = "ui/dailyCard.png";
    static constexpr const char* PLAY_PICTURE = "ui/dailyPlay.png";
    static constexpr float CARD_HEIGHT = 640.0f;
    // Rows of the card picture, from its top edge.
    static constexpr float TODAY_ROW = 135.0f;
    static constexpr float BEST_ROW = 195.0f;
    static constexpr float PLAY_ROW = 310.0f;
    static constexpr float FIRST_PAST_ROW = 440.0f;
    static constexpr float PAST_GAP = 38.0f;

    PanelName panelName() const override { return PanelName::DAILY; }
    static LayerDaily* create(GameContext& context, MenuScene* scene);
    bool init() override;
    void initView() override;
    /// Takes today from the clock and shows its best and the days before.
    void refreshData() override;

    /// The day the card shows as today (YYYYMMDD).
    int getToday() const { return today_; }
    /// What the card shows: today's best ("-" for none), a past day's date and best.
    std::string shownBest() const;
    std::string shownPastDay(int index) const;
    std::string shownPastBest(int index) const;

protected:
    void pressed(int tag) override;

private:
    int today_ = 0;
    eng::LabelBMFont* dateLabel_ = nullptr;  // children
    eng::LabelBMFont* bestLabel_ = nullptr;
    std::array<eng::LabelBMFont*, PAST_DAYS> pastDays_{};
    std::array<eng::LabelBMFont*, PAST_DAYS> pastBests_{};
};
