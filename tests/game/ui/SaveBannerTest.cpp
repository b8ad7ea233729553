// The save notice: what it says for each state of the store, over every scene, once a change.
#include "engine/scene/LabelBMFont.h"
#include "engine/storage/KeyValueStore.h"

#include "support/DiskQuota.h"
#include "support/GameTest.h"
#include "ui/SaveBanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using SaveState = eng::KeyValueStore::SaveState;

namespace {

// Runs a whole game on a store in a chosen state and reads the save notice back from the label on
// the director's overlay. A test that needs its own store swaps it in with useStore or
// useStoreOnQuota before it calls launch, because the swap also replaces the app that launch
// starts. After that it runs frames or sets keys and looks for a few words of the notice in
// shown(). Only the table of words is checked without a game.
class SaveBannerTest : public testing_support::GameTest {
protected:
    void TearDown() override {
        GameTest::TearDown();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The notice on screen now, or "" when none shows.
    static std::string shown() {
        // No overlay, no child under the tag and a child of another type all come out as "", so
        // callers need no null checks.
        eng::Node* overlay = eng::Director::getInstance()->getOverlay();
        if (!overlay) return "";
        auto* label =
            dynamic_cast<eng::LabelBMFont*>(overlay->getChildByTag(SaveBanner::TAG_BANNER));
        return label ? label->getString() : "";
    }

    bool launch() { return app->applicationDidFinishLaunching(); }

    /// The game plays on `progressStore` from here: a new game made over it, as a start on it.
    void useStore(std::unique_ptr<eng::KeyValueStore> progressStore) {
        // The old app holds a raw pointer to the old store, so it has to go before the assignment
        // to store destroys that one.
        eng::Director::getInstance()->reset();
        context = nullptr;
        app.reset();
        store = std::move(progressStore);
        eng::Director::getInstance()->setKeyValueStore(store.get());
        app = std::make_unique<AppDelegate>(store.get());
        context = &app->context();
        resetDirector();
    }

    // A store on a disk of its own (the quota layer), which the test fills and frees.
    void useStoreOnQuota() {
        std::string pattern = (fs::path(::testing::TempDir()) / "save-banner-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place. dir is set only after it succeeds, so TearDown
        // never removes a folder that was not made here.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        useStore(eng::KeyValueStore::open((dir / "progress.db").string(),
                                          testing_support::DiskQuota::NAME));
    }

    static constexpr int SHOWN_FRAMES = static_cast<int>(SaveBanner::SHOWN_SECONDS * 60);
    fs::path dir;
};

TEST_F(SaveBannerTest, EachStateHasItsWordsAndSavingAsUsualHasNone) {
    struct Case {
        SaveState state;
        bool atStart;
        const char* words;
    };
    const Case cases[] = {
        {SaveState::SAVING, true, ""},
        {SaveState::SAVING, false, "saved again"},
        {SaveState::FAILING, false, "cannot be saved"},
        {SaveState::NOT_SAVING, true, "cannot be saved"},
        {SaveState::FOLDER_IN_USE, true, "Another copy"},
    };
    for (const Case& c : cases) {
        std::string text = SaveBanner::textFor(c.state, c.atStart);
        // Searching for an empty string succeeds in any text, so the row without words needs a
        // check of its own.
        if (*c.words == '\0') {
            EXPECT_TRUE(text.empty()) << text;
        } else {
            EXPECT_NE(text.find(c.words), std::string::npos) << text;
        }
    }
}

TEST_F(SaveBannerTest, ANormalRunShowsNothing) {
    ASSERT_TRUE(launch());
    frames(30);
    EXPECT_EQ(eng::Director::getInstance()->getOverlay(), nullptr);
}

TEST_F(SaveBannerTest, ASecondCopyIsToldAtStartAndTheNoticeOutlivesASceneChange) {
    useStore(eng::KeyValueStore::openWhileFolderInUse(
        (fs::path(::testing::TempDir()) / "save-banner-none" / "progress.db").string()));
    ASSERT_TRUE(launch());
    EXPECT_NE(shown().find("Another copy"), std::string::npos) << shown();

    frames(30);
    startRound();
    frames(30);
    EXPECT_NE(shown().find("Another copy"), std::string::npos) << "still there over the round";

    frames(SHOWN_FRAMES + 60);
    EXPECT_EQ(shown(), "") << "it goes after a while";
}

TEST_F(SaveBannerTest, AFullDiskIsToldOnceAndSavingAgainIsToldToo) {
    // Made before the store, which is opened through this layer by name.
    testing_support::DiskQuota disk(64 * 1024 * 1024);
    useStoreOnQuota();
    ASSERT_TRUE(launch());
    store->setIntegerForKey("z_moneynum", 1);
    store->settle();
    EXPECT_EQ(shown(), "");

    // The quota now equals the space in use, so the next write has no room to grow.
    disk.setQuota(disk.used());
    store->setIntegerForKey("z_moneynum", 2);
    EXPECT_NE(shown().find("cannot be saved"), std::string::npos) << shown();
    // The first notice has to run out here, or the empty result after the next set could not show
    // that nothing new was said.
    frames(SHOWN_FRAMES + 60);
    store->setIntegerForKey("z_moneynum", 3);
    EXPECT_EQ(shown(), "") << "told once, not at every set";

    disk.setQuota(64 * 1024 * 1024);
    store->setIntegerForKey("z_moneynum", 4);
    EXPECT_NE(shown().find("saved again"), std::string::npos) << shown();

    // The store closes while its disk layer is still there, after the game made of it.
    eng::Director::getInstance()->reset();
    context = nullptr;
    app.reset();
    eng::Director::getInstance()->setKeyValueStore(nullptr);
    store.reset();
}

}  // namespace
