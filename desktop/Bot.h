// A player made of code: it watches the game through its snapshot and plays it with touches and
// the back key, round after round, as a person would.
#pragma once

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

#include "app/GameSnapshot.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

namespace eng {
class Backend;
}  // namespace eng

class Recorder;

/// How the bot picks its shots: anywhere at random, or where a ray through the field meets the
/// most bricks.
enum class BotMode { NONE, RANDOM, GREEDY };

/// "random" or "greedy"; false for anything else.
bool parseBotMode(const std::string& name, BotMode& mode);

class GameContext;

class Bot {
public:
    using TouchSink = std::function<void(eng::TouchPhase phase, const eng::Vec2& at)>;
    using KeySink = std::function<void(eng::KeyCode key, bool pressed)>;

    /// The bot plays `game`. Its own choices come from its own generator seeded with `seed`;
    /// it never draws from the game's, so what the game does depends on the touches alone.
    Bot(GameContext& game, BotMode mode, uint64_t seed, TouchSink touch, KeySink key);

    /// Called between two frames: looks at the game and delivers what a player would do now
    /// (often nothing, while balls fly or a screen changes).
    void beforeFrame();

    long shots() const { return shots_; }
    long taps() const { return taps_; }

    /// A block as the snapshot lists it.
    using BlockSeen = GameSnapshot::Block;
    struct Aim {
        float angle = 90.0f;
        float score = 0.0f;
    };
    /// The launch angle (degrees, 10 to 170, 90 straight up) whose path from `from`, bounced
    /// off the running round's walls and bricks, meets the most bricks; the first best when
    /// several tie.
    static Aim bestAim(const eng::Vec2& from, const std::vector<BlockSeen>& blocks);
    /// Bricks (and a part for items) a ball leaving `from` at `angle` would meet on its first
    /// few bounces, traced by lines through the running round's field; the bottom wall ends the
    /// path. 0 when no round is running.
    static float scoreAim(const eng::Vec2& from, float angle, const std::vector<BlockSeen>& blocks);

    /// Where a drag that shoots at `angle` begins and ends (the balls fly opposite the pull).
    static void dragFor(float angle, eng::Vec2& from, eng::Vec2& to);

private:
    struct Step {
        int wait = 0;  ///< frames to let pass before this step
        bool isKey = false;
        eng::TouchPhase phase = eng::TouchPhase::Began;
        eng::Vec2 at;
        eng::KeyCode key = eng::KeyCode::BACK;
    };
    void decide();
    void planTap(const eng::Vec2& at);
    void planBack();
    void planShot(float angle);

    GameContext& game_;
    BotMode mode_;
    std::mt19937_64 random_;
    TouchSink touch_;
    KeySink key_;
    std::deque<Step> plan_;
    int rest_ = 0;  ///< frames to wait before the next look
    long shots_ = 0;
    long taps_ = 0;
};

/// Counts of one play loop.
struct PlayLoopResult {
    long frames = 0;
};

/// Runs up to `maxFrames` frames (-1: until the game ends or the window closes) one at a time:
/// before each, the bot (if any) acts and the recorder (if any) learns the frame; after every
/// `dumpEvery`-th frame (0: never) a dump line goes to `out`. Input of any source (the bot, the
/// window's mouse and keys) is recorded while it runs; the loop stops once the recorder has
/// failed to write a line.
long runPlayLoop(eng::Backend& backend, GameContext& game, long maxFrames, Bot* bot,
                 Recorder* recorder, long dumpEvery, std::ostream& out);
