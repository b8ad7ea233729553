// The menu's daily and statistics cards: where their buttons sit and what the cards show.
#include "engine/director/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/ui/Widget.h"

#include "data/DailyBoard.h"
#include "data/Statistics.h"
#include "menu/LayerBuy.h"
#include "menu/LayerDaily.h"
#include "menu/LayerMenu.h"
#include "menu/LayerStatistics.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Row = LayerStatistics::Row;

// Drives a live menu scene and checks its two record cards. SetUp builds the scene and runs it
// before the test body starts. The first test works through touches: it taps the buttons found in
// the menu layer, then taps inside the open card. The other two write totals or daily scores into
// the shared data first, open the card by call and read back the texts it shows, so recording has
// to come before showing.
class RecordCardsTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        menu = MenuScene::createScene(*context);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use menu
        // without checking it again.
        ASSERT_NE(menu, nullptr);
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
    }

    void tap(float x, float y) {
        touch(eng::TouchPhase::Began, x, y);
        touch(eng::TouchPhase::Ended, x, y);
        frames(1);
    }

    // Converts two opposite corners of the node to world space, so scaling by the node or its
    // parents is included. Two corners are enough as long as nothing is rotated.
    static eng::Rect worldBox(eng::Node* node) {
        eng::Size size = node->getContentSize();
        eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
        eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
        // A flipped node swaps its corners, hence the minimum and the absolute difference: corners
        // (300, 100) and (200, 160) give a box at (200, 100), 100 wide and 60 high.
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                         std::abs(b.y - a.y));
    }

    // The comparisons are strict, so boxes that merely share an edge do not overlap: spans 0 to
    // 100 and 100 to 200 fail at 100 < 100.
    static bool overlap(const eng::Rect& a, const eng::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() &&
               b.minY() < a.maxY();
    }

    MenuScene* menu = nullptr;
};

TEST_F(RecordCardsTest, TheNewButtonsOpenTheirCardsAndCoverNoButtonOfTheMenu) {
    LayerMenu* main = menu->getMenuLayer();
    ASSERT_NE(main->getUiRoot(), nullptr);
    std::vector<eng::Rect> existing;
    // Held in a std::function because the lambda calls itself by name. It collects visible widgets
    // with a positive tag, leaves out the root, and still descends through nodes it does not
    // collect.
    std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
        if (dynamic_cast<eng::ui::Widget*>(node) && node->getTag() > 0 && node->isVisible() &&
            node != main->getUiRoot()) {
            existing.push_back(worldBox(node));
        }
        for (eng::Node* child : node->getChildren()) walk(child);
    };
    walk(main->getUiRoot());
    // The settings button is fetched as a direct child of the menu layer, not through the root's
    // tree, so it is added by hand.
    existing.push_back(worldBox(main->getChildByTag(LayerMenu::TAG_SETTINGS)));
    // Without a minimum count, the overlap checks below would pass on an empty list.
    ASSERT_GE(existing.size(), 8u);

    struct Case {
        int tag;
        LayerBase* card;
        const char* name;
    };
    const Case cases[] = {{LayerMenu::TAG_DAILY, menu->getDailyLayer(), "daily"},
                          {LayerMenu::TAG_STATISTICS, menu->getStatisticsLayer(), "stats"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node* button = main->getChildByTag(c.tag);
        ASSERT_NE(button, nullptr);
        eng::Rect box = worldBox(button);
        for (const eng::Rect& other : existing) EXPECT_FALSE(overlap(box, other));
        ASSERT_NE(c.card, nullptr);
        // The card has to be hidden before the tap, or its being visible afterwards would prove
        // nothing.
        EXPECT_FALSE(c.card->isVisible());
        // Taps the middle of the world box, so the test follows the button if it is moved.
        tap((box.minX() + box.maxX()) / 2, (box.minY() + box.maxY()) / 2);
        EXPECT_TRUE(c.card->isVisible());
        EXPECT_STREQ(panelNameText(c.card->panelName()), c.name);
        // Shown, the card keeps every touch from the menu: the ball shop's button beneath
        // does nothing.
        tap(100, 330);
        EXPECT_FALSE(menu->getBuyLayer()->isVisible());
        tap(40, 920);  // the close button
        // The card must be closed again before the next round, whose tap has to reach the menu.
        EXPECT_FALSE(c.card->isVisible());
    }
}

TEST_F(RecordCardsTest, TheStatisticsCardShowsTheTotals) {
    Statistics& stats = statistics();
    stats.roundStarted();
    stats.roundStarted();
    for (int i = 0; i < 1234; ++i) stats.ballFired();
    for (int i = 0; i < 56; ++i) stats.brickBroken();
    stats.itemTaken();
    stats.levelReached(42);
    // Play time is counted in frames, 60 to the second: 3725 seconds are one hour, two minutes and
    // five seconds, shown as 1:02:05.
    for (int i = 0; i < 60 * 3725; ++i) stats.roundFrame();
    LayerStatistics* card = menu->getStatisticsLayer();
    card->setShowHide(true);
    const std::pair<Row, std::string> rows[] = {
        {Row::ROUNDS, "2"}, {Row::BALLS, "1234"},    {Row::BRICKS, "56"},
        {Row::ITEMS, "1"},  {Row::BEST_LEVEL, "42"}, {Row::TIME, "1:02:05"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(card->shownText(row), text);

    // Part seconds are dropped, so 59 frames still read zero and 60 read one second. Hours run on
    // past 24 instead of turning into days, and a negative count reads as zero.
    const std::pair<int, std::string> times[] = {{0, "0:00:00"},
                                                 {59, "0:00:00"},
                                                 {60, "0:00:01"},
                                                 {60 * 61, "0:01:01"},
                                                 {60 * 3600 * 250, "250:00:00"},
                                                 {-5, "0:00:00"}};
    for (const auto& [frames, text] : times) EXPECT_EQ(LayerStatistics::timeText(frames), text);
}

TEST_F(RecordCardsTest, TheDailyCardShowsTodayAndTheDaysBefore) {
    LayerDaily* card = menu->getDailyLayer();
    int today = DailyBoard::dayOf(eng::timeOfDay());
    int yesterday = DailyBoard::previousDay(today);
    // Two steps back from yesterday. The day between the two recorded ones stays without a score,
    // so the list must show it as a dash instead of skipping it.
    int threeAgo = DailyBoard::previousDay(DailyBoard::previousDay(yesterday));
    daily().record(yesterday, 12);
    daily().record(threeAgo, 4);
    card->setShowHide(true);
    EXPECT_EQ(card->getToday(), today);
    EXPECT_EQ(card->shownBest(), "-") << "not played today";
    const std::pair<std::string, std::string> past[] = {
        {DailyBoard::dayText(yesterday), "12"},
        {DailyBoard::dayText(DailyBoard::previousDay(yesterday)), "-"},
        {DailyBoard::dayText(threeAgo), "4"},
    };
    // Row 0 is yesterday and higher rows go further back.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(card->shownPastDay(i), past[i].first);
        EXPECT_EQ(card->shownPastBest(i), past[i].second);
    }
    daily().record(today, 7);
    // Hiding and showing again makes the card present the score recorded while it was open.
    card->setShowHide(false);
    card->setShowHide(true);
    EXPECT_EQ(card->shownBest(), "7");
}

}  // namespace
