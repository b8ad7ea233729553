// Tests of the player that opens its device late: nothing asked for before is lost.
#include "engine/audio/AudioPlayerDeferred.h"
#include "engine/audio/AudioPlayerSilent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using eng::AudioCall;
using eng::AudioPlayerDeferred;
using eng::AudioPlayerSilent;

namespace {

// A deferred player whose device is a silent player that records what it is handed.
struct Opened {
    // Not owned: the deferred player owns the device. It stays null until the opener below runs,
    // so calls() and direct uses of it are valid only after a successful open().
    AudioPlayerSilent* device = nullptr;
    int opens = 0;
    // The opener captures this, so an Opened must stay where it was built: after a move the lambda
    // would still write to the old object. Declared last, the player is also destroyed before the
    // fields its opener writes to.
    std::unique_ptr<AudioPlayerDeferred> player = std::make_unique<AudioPlayerDeferred>([this] {
        ++opens;
        auto silent = std::make_unique<AudioPlayerSilent>();
        // Taken before the return, which gives up ownership of the pointer.
        device = silent.get();
        return silent;
    });

    std::vector<std::string> calls() const {
        std::vector<std::string> names;
        // A call without a path still gets the separating space, hence expected entries such as
        // "pauseBackgroundMusic " with a trailing blank.
        for (const AudioCall& call : device->calls()) names.push_back(call.what + " " + call.path);
        return names;
    }
};

TEST(AudioPlayerDeferredTest, WhatIsAskedBeforeTheDeviceOpensIsHandedOverInOrder) {
    Opened opened;
    AudioPlayerDeferred& player = *opened.player;
    player.setMusicVolume(0.5f);
    player.setEffectsVolume(0.25f);
    player.preloadBackgroundMusic("music/intro.mp3");
    player.preloadEffect("music/pop.mp3");
    player.playBackgroundMusic("music/intro.mp3", true);
    EXPECT_TRUE(player.isBackgroundMusicPlaying());
    // A waiting effect already gets a non-zero handle, although no device exists yet to play it.
    EXPECT_NE(player.playEffect("music/hit.mp3", false, 1.5f, -0.5f, 0.75f), 0u);
    EXPECT_EQ(opened.opens, 0) << "the device opened before it was asked to";
    EXPECT_FALSE(player.isOpen());

    player.open();
    ASSERT_TRUE(player.isOpen());
    EXPECT_EQ(player.openedPlayer(), opened.device);
    // Six requests were made but four entries are expected: the volume settings do not show up in
    // the recorded calls, so they are checked through the getters below.
    EXPECT_EQ(opened.calls(),
              (std::vector<std::string>{
                  "preloadBackgroundMusic music/intro.mp3", "preloadEffect music/pop.mp3",
                  "playBackgroundMusic music/intro.mp3", "playEffect music/hit.mp3"}));
    const AudioCall& tune = opened.device->calls()[2];
    EXPECT_TRUE(tune.loop);
    const AudioCall& hit = opened.device->calls()[3];
    EXPECT_FALSE(hit.loop);
    EXPECT_FLOAT_EQ(hit.pitch, 1.5f);
    EXPECT_FLOAT_EQ(hit.pan, -0.5f);
    EXPECT_FLOAT_EQ(hit.gain, 0.75f);
    EXPECT_FLOAT_EQ(opened.device->getMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(opened.device->getEffectsVolume(), 0.25f);
    EXPECT_EQ(opened.device->currentMusic(), "music/intro.mp3");
    EXPECT_TRUE(player.isBackgroundMusicPlaying());

    // Once open, every call goes straight through, and opening again does nothing.
    opened.device->clearCalls();
    player.open();
    EXPECT_EQ(opened.opens, 1);
    player.playEffect("music/coin.mp3");
    // Out of range on purpose: 2.0 must read back from the device as 1.0.
    player.setMusicVolume(2.0f);
    player.pauseBackgroundMusic();
    EXPECT_EQ(opened.calls(),
              (std::vector<std::string>{"playEffect music/coin.mp3", "pauseBackgroundMusic "}));
    EXPECT_FLOAT_EQ(opened.device->getMusicVolume(), 1.0f);
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
}

TEST(AudioPlayerDeferredTest, OnlyWhatStillStandsWhenTheDeviceOpensIsPlayed) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and reach the
        // player only through their argument.
        void (*before)(AudioPlayerDeferred&);
        // The complete list in order, so an extra call fails the case just as a missing one does.
        std::vector<std::string> handedOver;
        std::string tune;
        bool paused;
    };
    const Case cases[] = {
        {"a paused tune starts paused",
         [](AudioPlayerDeferred& p) {
             p.playBackgroundMusic("music/intro.mp3", true);
             p.pauseBackgroundMusic();
             EXPECT_FALSE(p.isBackgroundMusicPlaying());
         },
         {"playBackgroundMusic music/intro.mp3", "pauseBackgroundMusic "},
         "music/intro.mp3",
         true},
        {"paused then resumed plays",
         [](AudioPlayerDeferred& p) {
             p.playBackgroundMusic("music/intro.mp3", true);
             p.pauseBackgroundMusic();
             // The resume cancels the waiting pause, so the device sees neither of them, only the
             // play.
             p.resumeBackgroundMusic();
         },
         {"playBackgroundMusic music/intro.mp3"},
         "music/intro.mp3",
         false},
        {"the last tune asked for wins",
         [](AudioPlayerDeferred& p) {
             p.playBackgroundMusic("music/intro.mp3", true);
             // The replaced tune is not handed over at all, not even as a play that the next one
             // cuts short.
             p.playBackgroundMusic("music/round.mp3", false);
         },
         {"playBackgroundMusic music/round.mp3"},
         "music/round.mp3",
         false},
        {"a stopped and released tune is neither loaded nor played",
         [](AudioPlayerDeferred& p) {
             p.preloadBackgroundMusic("music/intro.mp3");
             p.playBackgroundMusic("music/intro.mp3", true);
             // Passing true releases the tune as well, which also withdraws the preload asked for
             // earlier: the device receives nothing.
             p.stopBackgroundMusic(true);
             EXPECT_FALSE(p.isBackgroundMusicPlaying());
         },
         {},
         "",
         false},
        {"pausing with no tune does nothing",
         [](AudioPlayerDeferred& p) {
             // The pause must not be remembered and applied to the tune that starts after it.
             p.pauseBackgroundMusic();
             p.playBackgroundMusic("music/intro.mp3", true);
         },
         {"playBackgroundMusic music/intro.mp3"},
         "music/intro.mp3",
         false},
        {"stopped effects are not started",
         [](AudioPlayerDeferred& p) {
             p.playEffect("music/hit.mp3");
             // Drops only the effects waiting at this point; the coin asked for afterwards still
             // plays.
             p.stopAllEffects();
             p.playEffect("music/coin.mp3");
         },
         {"playEffect music/coin.mp3"},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh player and device for each case, since a player opens only once and recorded
        // calls would pile up.
        Opened opened;
        c.before(*opened.player);
        opened.player->open();
        EXPECT_EQ(opened.calls(), c.handedOver);
        EXPECT_EQ(opened.device->currentMusic(), c.tune);
        EXPECT_EQ(opened.device->isBackgroundMusicPaused(), c.paused);
    }
}

TEST(AudioPlayerDeferredTest, ALongBurstBeforeTheDeviceOpensKeepsItsNewestEffects) {
    Opened opened;
    const size_t burst = AudioPlayerDeferred::MAX_WAITING_EFFECTS + 5;
    // Each effect has its own number as its name, so the recorded list shows exactly which were
    // kept and in what order.
    for (size_t i = 0; i < burst; ++i) opened.player->playEffect("music/" + std::to_string(i));
    opened.player->open();
    std::vector<std::string> expected;
    // Starts at 5, the excess over the limit: effects 0 to 4 are dropped and the rest keep their
    // order.
    for (size_t i = burst - AudioPlayerDeferred::MAX_WAITING_EFFECTS; i < burst; ++i)
        expected.push_back("playEffect music/" + std::to_string(i));
    EXPECT_EQ(opened.calls(), expected);
}

TEST(AudioPlayerDeferredTest, EndedBeforeOpeningNeverOpensTheDevice) {
    Opened opened;
    opened.player->playBackgroundMusic("music/intro.mp3", true);
    opened.player->end();
    // Ending is final: this open() must not run the opener, so opened.device stays null and
    // calls() cannot be used here.
    opened.player->open();
    EXPECT_FALSE(opened.player->isOpen());
    EXPECT_EQ(opened.opens, 0);
    EXPECT_FALSE(opened.player->isBackgroundMusicPlaying());
    // Zero is the handle for nothing started, unlike the non-zero one a waiting effect gets before
    // end().
    EXPECT_EQ(opened.player->playEffect("music/hit.mp3"), 0u);
}

TEST(AudioPlayerDeferredTest, NoDeviceMeansASilentPlayerThatStillKeepsTheTune) {
    // The opener returns a null pointer, which is how it reports that there is no device.
    AudioPlayerDeferred player([] { return std::unique_ptr<eng::AudioPlayer>(); });
    player.playBackgroundMusic("music/intro.mp3", true);
    player.open();
    // The cast gives null both for a missing player and for one of another type, so the assertion
    // below covers either case.
    auto* silent = dynamic_cast<AudioPlayerSilent*>(player.openedPlayer());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->currentMusic(), "music/intro.mp3");
    // The caller still sees its tune as playing, just as it would with a real device.
    EXPECT_TRUE(player.isBackgroundMusicPlaying());
}

}  // namespace
