// How loud the game sounds: a seeded busy turn rendered offline against the menu music alone.
#include "engine/audio/AudioPlayerMixer.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"

#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "platform/Audio.h"
#include "support/AudioFixture.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using testing_support::Level;

constexpr size_t FRAMES_PER_GAME_FRAME = eng::AudioMixer::RATE / 60;  // 735

double dbfs(double rms) { return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0; }

class AudioLevelTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::Director::getInstance()->setAudioPlayer(&mixed);
    }
    void TearDown() override {
        mixed.end();
        GameTest::TearDown();
    }

    std::vector<int16_t> pull(size_t frames) {
        return testing_support::pull(*mixed.mixer(), frames);
    }

    /// The menu's tune alone over `seconds`, as the menu plays it.
    Level menuMusic(double seconds) {
        context->audio().prepare();
        context->audio().playMusic();
        Level level = Level::of(pull(static_cast<size_t>(seconds * eng::AudioMixer::RATE)));
        context->audio().stopMusic();
        return level;
    }

    /// A round whose upper field is two rows of bricks no ball breaks, with one open lane, shot
    /// with `balls` balls streaming out 6 frames apart: they get above the bricks and rattle
    /// there. `batch` game frames run per shown frame (fast-forward) and each shown frame pulls
    /// a 60th of a second of sound, as a device would. The level heard from the release until
    /// the turn ends, `seconds` at most.
    Level busyTurn(int balls, int batch, double seconds) {
        // Every case from the same seeded start, in a game of its own: the scenes of the one
        // before go first, as they are made of it.
        eng::Director::getInstance()->reset();
        context = nullptr;
        app.reset();
        store = eng::KeyValueStore::openInMemory();
        eng::Director::getInstance()->setKeyValueStore(store.get());
        app = std::make_unique<AppDelegate>(store.get());
        context = &app->context();
        resetDirector();
        srand48(1234);
        eng::setClockSeed(1234);
        GameRun* layer = startRound();
        if (!layer) return {};
        frames(61);  // the first row has arrived: the round is aiming
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 7; ++column) {
                if (column == 3) continue;  // the lane the shot goes up
                eng::RefPtr<ObjBlock> brick = ObjBlock::create(*context, ObjBlock::KIND_SQUARE);
                brick->hitNum = 10000;
                brick->setPosition(40.0f + 77.0f * column, 594.0f + 77.0f * row);
                layer->addChild(brick.get(), 1, TAG_BLOCK);
                layer->blocks.emplace_back(brick.get());
            }
        }
        layer->extraBallNum = balls - 1;
        layer->launchPos = layer->balls.at(0)->getPosition();
        layer->setRestartBallsData();
        pull(FRAMES_PER_GAME_FRAME * 60);  // whatever the round's start played has ended
        touch(eng::TouchPhase::Began, 300, 800);
        // Leaning a little: up the lane, off the top wall and onto the bricks' backs.
        touch(eng::TouchPhase::Moved, 330, 100);
        touch(eng::TouchPhase::Ended, 330, 100);
        EXPECT_TRUE(layer->isStartGame()) << "the drag did not shoot";
        std::vector<int16_t> heard;
        const int shown = static_cast<int>(seconds * 60);
        for (int frame = 0; frame < shown && layer->isStartGame(); ++frame) {
            for (int i = 0; i < batch; ++i) eng::Director::getInstance()->tickWithoutDraw(FRAME);
            std::vector<int16_t> part = pull(FRAMES_PER_GAME_FRAME);
            heard.insert(heard.end(), part.begin(), part.end());
        }
        return Level::of(heard);
    }

    // Counts what the game asked for and what the player started.
    struct CountingPlayer : eng::AudioPlayerMixer {
        unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override {
            ++asked;
            unsigned voice = AudioPlayerMixer::playEffect(path, loop, pitch, pan, gain);
            started += voice != 0;
            return voice;
        }
        int asked = 0;
        int started = 0;
    };
    CountingPlayer mixed;
};

// A turn full of hits stays near the music's loudness, at the game's own pace and fast-forward:
// a busy field must not drown the tune nor leave it sounding faint next to the hits, and
// batching frames must not make it louder.
TEST_F(AudioLevelTest, ABusyTurnSoundsWithinAFewDecibelsOfTheMenuMusic) {
    const double music = dbfs(menuMusic(12.8).rms);  // once round the tune
    struct Case {
        const char* label;
        int batch;
    };
    double paced = 0.0;
    for (const Case& c : {Case{"1x", 1}, Case{"2x", 2}, Case{"4x", 4}}) {
        SCOPED_TRACE(c.label);
        Level turn = busyTurn(60, c.batch, 6.0);
        const double busy = dbfs(turn.rms);
        if (c.batch == 1) paced = busy;
        std::printf(
            "[ level    ] menu music %.1f dBFS, busy turn at %s %.1f dBFS (peak %.2f), %d effects "
            "asked, %d started\n",
            music, c.label, busy, turn.peak, mixed.asked, mixed.started);
        EXPECT_GT(mixed.asked, 300) << "not a busy turn: the level says nothing";
        mixed.asked = mixed.started = 0;
        EXPECT_EQ(turn.atFullScale, 0u);
        EXPECT_NEAR(busy, music, 4.0);
        EXPECT_LT(busy, paced + 2.0) << "fast-forward is louder than the game's pace";
    }
}

}  // namespace
