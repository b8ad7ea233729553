// Tests of the silent audio player: the calls it records and the music state it keeps.
#include "engine/audio/AudioPlayerSilent.h"

#include <gtest/gtest.h>

namespace {

using eng::AudioPlayerSilent;

TEST(AudioPlayerSilentTest, RecordsEveryCallInOrderWithItsArguments) {
    AudioPlayerSilent player;
    // The calls go through the base type on purpose: C++ takes default arguments from the static
    // type, so the short playEffect call below uses the defaults declared on eng::AudioPlayer.
    eng::AudioPlayer& seam = player;
    seam.preloadBackgroundMusic("music/a.mp3");
    seam.preloadEffect("music/b.mp3");
    seam.playBackgroundMusic("music/a.mp3", true);
    unsigned first = seam.playEffect("music/b.mp3", false, 1.5f, -0.5f, 0.25f);
    unsigned second = seam.playEffect("music/c.mp3");
    seam.stopAllEffects();
    seam.stopBackgroundMusic(true);

    // Zero is what playEffect returns once the player has ended, so an effect that was accepted
    // needs a nonzero id, and a second effect an id of its own.
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);

    const auto& calls = player.calls();
    // Stops the test on a wrong count, because the loop below indexes names[] by the size of calls
    // and the later checks read up to calls[6].
    ASSERT_EQ(calls.size(), 7u);
    const char* names[] = {"preloadBackgroundMusic",
                           "preloadEffect",
                           "playBackgroundMusic",
                           "playEffect",
                           "playEffect",
                           "stopAllEffects",
                           "stopBackgroundMusic"};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].what, names[i]) << i;
    EXPECT_EQ(calls[2].path, "music/a.mp3");
    EXPECT_TRUE(calls[2].loop);
    EXPECT_EQ(calls[3].path, "music/b.mp3");
    EXPECT_FALSE(calls[3].loop);
    EXPECT_FLOAT_EQ(calls[3].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[3].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[3].gain, 0.25f);
    // Defaults of the seam reach the player.
    EXPECT_FLOAT_EQ(calls[4].pitch, 1.0f);
    EXPECT_FLOAT_EQ(calls[4].pan, 0.0f);
    EXPECT_FLOAT_EQ(calls[4].gain, 1.0f);
    // A stop has no looping of its own; the record keeps its bool argument in the loop field, so
    // true here is the argument passed to stopBackgroundMusic.
    EXPECT_TRUE(calls[6].loop);  // releaseData

    player.clearCalls();
    EXPECT_TRUE(player.calls().empty());
}

// Walks one player through play, pause, replay, resume and stop. Playing and paused are separate
// answers: before the first tune both are false, and a pause with no tune must not set the paused
// one.
TEST(AudioPlayerSilentTest, KeepsTheStateOfTheTune) {
    AudioPlayerSilent player;
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    player.pauseBackgroundMusic();  // nothing to pause
    EXPECT_FALSE(player.isBackgroundMusicPaused());

    player.playBackgroundMusic("music/a.mp3", true);
    EXPECT_TRUE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(player.currentMusic(), "music/a.mp3");

    player.pauseBackgroundMusic();
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_TRUE(player.isBackgroundMusicPaused());

    // Starting a tune again plays it, paused or not before.
    player.playBackgroundMusic("music/b.mp3", true);
    EXPECT_TRUE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(player.currentMusic(), "music/b.mp3");

    player.pauseBackgroundMusic();
    player.resumeBackgroundMusic();
    EXPECT_TRUE(player.isBackgroundMusicPlaying());

    player.stopBackgroundMusic();
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    // Stopping also forgets the path, so an empty currentMusic() means that no tune is loaded.
    EXPECT_EQ(player.currentMusic(), "");
}

// Ending is final: the tune stops, later effects are refused with id 0, and a later request for
// music leaves nothing playing.
TEST(AudioPlayerSilentTest, AfterEndNothingPlays) {
    AudioPlayerSilent player;
    player.playBackgroundMusic("music/a.mp3", true);
    player.end();
    EXPECT_TRUE(player.isEnded());
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(player.playEffect("music/b.mp3"), 0u);
    player.playBackgroundMusic("music/a.mp3", true);
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
}

}  // namespace

TEST(AudioPlayerSilentTest, AnEndlessRunKeepsOnlyTheLatestCalls) {
    eng::AudioPlayerSilent audio;
    // Five times the cap plus three forces old calls to be dropped, and the odd remainder keeps
    // the run from finishing exactly on a multiple of the cap.
    const size_t played = eng::AudioPlayerSilent::MAX_KEPT_CALLS * 5 + 3;
    for (size_t i = 0; i < played; ++i) audio.playEffect("sfx/" + std::to_string(i) + ".ogg");
    const auto& calls = audio.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_LE(calls.size(), eng::AudioPlayerSilent::MAX_KEPT_CALLS);
    // The log may shed old calls in blocks, so any size from half the cap up to the cap is
    // accepted.
    EXPECT_GE(calls.size(), eng::AudioPlayerSilent::MAX_KEPT_CALLS / 2);
    // Still in order and ending with the newest call.
    EXPECT_EQ(calls.back().path, "sfx/" + std::to_string(played - 1) + ".ogg");
    // Index of the oldest call still kept. If the cap were 100, played would be 503; with 53 calls
    // kept, first is 450 and the entries must run from sfx/450.ogg to sfx/502.ogg without a gap.
    const size_t first = played - calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].path, "sfx/" + std::to_string(first + i) + ".ogg") << i;
    }
}
