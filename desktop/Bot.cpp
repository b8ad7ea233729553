// The bot player and the frame loop it plays in.
#include "Bot.h"

#include "engine/backend/Backend.h"
#include "engine/backend/RunLoop.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"

#include "Recorder.h"
#include "app/GameSnapshot.h"
#include "app/PlayerView.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <set>

namespace {

constexpr float PI = 3.14159265358979f;
// Where the finger goes down to aim, and how far it pulls: well inside the field, clear of the
// HUD, and long enough that the sideways part of the pull always counts.
const eng::Vec2 AIM_TOUCH(270.0f, 600.0f);
constexpr float PULL_LENGTH = 150.0f;
constexpr int DRAG_STEPS = 4;
// The shot must lean sideways by more than the game's 2-point dead zone over the pull.
constexpr float MIN_OFF_VERTICAL = 2.0f;
constexpr float MIN_ANGLE = 12.0f;
constexpr float MAX_ANGLE = 168.0f;
constexpr float GREEDY_STEP = 1.0f;
// Near a side wall the game steepens flat shots; the bot does not try those.
constexpr float RIGHT_WALL_LAUNCH_X = 480.0f;
constexpr float LEFT_WALL_LAUNCH_X = 60.0f;
constexpr float STEEPEST_NEAR_WALL = 40.0f;
// The traced path: how many surfaces and how far.
constexpr int TRACE_BOUNCES = 6;
constexpr float TRACE_LENGTH = 2400.0f;
constexpr float BLOCK_MATCH_DISTANCE = 2.0f;
// Frames to wait after acting before looking again, so the screen can answer.
constexpr int REST_AFTER_TAP = 30;
constexpr int REST_AFTER_SHOT = 10;
constexpr int REST_AFTER_BACK = 30;
// While there is nothing to do (balls flying, a screen changing) the bot looks less often.
constexpr int REST_WHILE_WAITING = 5;

float radians(float degrees) { return degrees * PI / 180.0f; }

const Bot::BlockSeen* blockAt(const std::vector<Bot::BlockSeen>& blocks, const eng::Vec2& at) {
    for (const Bot::BlockSeen& block : blocks) {
        if (eng::Vec2(block.x, block.y).distance(at) <= BLOCK_MATCH_DISTANCE) return &block;
    }
    return nullptr;
}

}  // namespace

bool parseBotMode(const std::string& name, BotMode& mode) {
    if (name == "random") {
        mode = BotMode::RANDOM;
    } else if (name == "greedy") {
        mode = BotMode::GREEDY;
    } else {
        return false;
    }
    return true;
}

Bot::Bot(GameContext& game, BotMode mode, uint64_t seed, TouchSink touch, KeySink key)
    : game_(game), mode_(mode), random_(seed), touch_(std::move(touch)), key_(std::move(key)) {}

void Bot::dragFor(float angle, eng::Vec2& from, eng::Vec2& to) {
    from = AIM_TOUCH;
    to = AIM_TOUCH - eng::Vec2(std::cos(radians(angle)), std::sin(radians(angle))) * PULL_LENGTH;
}

float Bot::scoreAim(const eng::Vec2& from, float angle, const std::vector<BlockSeen>& blocks) {
    eng::Vec2 at = from;
    eng::Vec2 dir(std::cos(radians(angle)), std::sin(radians(angle)));
    float left = TRACE_LENGTH;
    float score = 0.0f;
    std::set<const BlockSeen*> met;
    for (int bounce = 0; bounce < TRACE_BOUNCES && left > 1.0f; ++bounce) {
        std::optional<PlayerView::FieldHit> stop;
        bool brick = false;
        float brickWorth = 0.0f;
        PlayerView::castThroughField(at, at + dir * left, [&](const PlayerView::FieldHit& hit) {
            // The surface the path just left.
            if (hit.fraction * left < 0.5f) return true;
            if (hit.isBlock) {
                const BlockSeen* block = blockAt(blocks, hit.blockAt);
                if (!block || !block->isStanding()) return true;
                if (!block->isBrick()) {
                    if (met.insert(block).second) {
                        score += block->worth();
                    }
                    return true;
                }
                brick = true;
                brickWorth = block->worth();
            }
            stop = hit;
            return false;
        });
        if (!stop) break;
        if (brick) score += brickWorth;
        // Balls that reach the bottom land there.
        if (!brick && stop->normal.y > 0.7f) break;
        eng::Vec2 n = stop->normal;
        float along = dir.x * n.x + dir.y * n.y;
        dir = dir - n * (2.0f * along);
        left -= stop->fraction * left;
        at = stop->point + n * 0.5f;
    }
    return score;
}

Bot::Aim Bot::bestAim(const eng::Vec2& from, const std::vector<BlockSeen>& blocks) {
    Aim best;
    best.score = -1.0f;
    for (float angle = MIN_ANGLE; angle <= MAX_ANGLE; angle += GREEDY_STEP) {
        if (std::fabs(std::cos(radians(angle))) * PULL_LENGTH <= MIN_OFF_VERTICAL) continue;
        if (from.x > RIGHT_WALL_LAUNCH_X && angle < STEEPEST_NEAR_WALL) continue;
        if (from.x < LEFT_WALL_LAUNCH_X && angle > 180.0f - STEEPEST_NEAR_WALL) continue;
        float score = scoreAim(from, angle, blocks);
        if (score > best.score) best = Aim{angle, score};
    }
    return best;
}

void Bot::planTap(const eng::Vec2& at) {
    plan_.push_back(Step{0, false, eng::TouchPhase::Began, at, eng::KeyCode::BACK});
    plan_.push_back(Step{1, false, eng::TouchPhase::Ended, at, eng::KeyCode::BACK});
    ++taps_;
    rest_ = REST_AFTER_TAP;
}

void Bot::planBack() {
    plan_.push_back(Step{0, true, eng::TouchPhase::Began, {}, eng::KeyCode::BACK});
    rest_ = REST_AFTER_BACK;
}

void Bot::planShot(float angle) {
    eng::Vec2 from, to;
    dragFor(angle, from, to);
    // The same touches as the script's drag: down, a move each frame, then up.
    plan_.push_back(Step{0, false, eng::TouchPhase::Began, from, eng::KeyCode::BACK});
    for (int i = 1; i <= DRAG_STEPS; ++i) {
        float t = static_cast<float>(i) / DRAG_STEPS;
        eng::Vec2 at = i == DRAG_STEPS ? to : from + (to - from) * t;
        plan_.push_back(Step{1, false, eng::TouchPhase::Moved, at, eng::KeyCode::BACK});
    }
    plan_.push_back(Step{1, false, eng::TouchPhase::Ended, to, eng::KeyCode::BACK});
    ++shots_;
    rest_ = REST_AFTER_SHOT;
}

void Bot::beforeFrame() {
    if (!plan_.empty()) {
        if (plan_.front().wait > 0) {
            --plan_.front().wait;
            if (plan_.front().wait > 0) return;
        }
        while (!plan_.empty() && plan_.front().wait <= 0) {
            Step step = plan_.front();
            plan_.pop_front();
            if (step.isKey) {
                if (key_) {
                    key_(step.key, true);
                    key_(step.key, false);
                }
            } else if (touch_) {
                touch_(step.phase, step.at);
            }
        }
        return;
    }
    if (rest_ > 0) {
        --rest_;
        return;
    }
    decide();
}

void Bot::decide() {
    rest_ = REST_WHILE_WAITING;
    const GameSnapshot::State state = GameSnapshot::take(game_);

    // Dialogs first, as a player answers what covers the screen.
    const std::set<std::string> panels(state.panels.begin(), state.panels.end());
    if (panels.count("revive")) {
        // A player who may still come back watches the video.
        if (auto at = PlayerView::buttonPlace(PlayerView::Button::REVIVE_WATCH)) planTap(*at);
        return;
    }
    if (panels.count("video")) return;  // it ends by itself
    if (panels.count("store")) {
        if (auto at = PlayerView::buttonPlace(PlayerView::Button::STORE_CLOSE)) {
            planTap(*at);
        } else {
            planBack();
        }
        return;
    }
    if (!panels.empty()) {
        // Any other dialog (pause, help, shops, quit question...) is closed with the back key.
        planBack();
        return;
    }

    if (state.scene == "menu") {
        if (auto at = PlayerView::buttonPlace(PlayerView::Button::MENU_PLAY)) planTap(*at);
        return;
    }
    if (state.scene != "game" || !state.round) return;
    const GameSnapshot::Round& round = *state.round;
    if (round.isStartGame || round.launchLock != 0.0f) return;

    float angle = 90.0f;
    if (mode_ == BotMode::GREEDY) {
        eng::Vec2 from = round.launchPos;
        if (!round.balls.empty()) from = eng::Vec2(round.balls[0].x, round.balls[0].y);
        angle = bestAim(from, round.blocks).angle;
    } else {
        std::uniform_real_distribution<float> pick(MIN_ANGLE, MAX_ANGLE);
        angle = pick(random_);
        if (std::fabs(std::cos(radians(angle))) * PULL_LENGTH <= MIN_OFF_VERTICAL) angle += 2.0f;
    }
    planShot(angle);
}

long runPlayLoop(eng::Backend& backend, GameContext& game, long maxFrames, Bot* bot,
                 Recorder* recorder, long dumpEvery, std::ostream& out) {
    eng::Director* director = eng::Director::getInstance();
    eng::EventDispatcher* dispatcher = director->getEventDispatcher();
    if (recorder) {
        dispatcher->setInputObserver(
            [recorder](eng::TouchPhase phase, const eng::Vec2& at) { recorder->touch(phase, at); },
            [recorder](eng::KeyCode key, bool pressed) { recorder->key(key, pressed); });
    }
    long frames = 0;
    while (maxFrames < 0 || frames < maxFrames) {
        if (director->isEnded()) break;
        // A run asked for as a recording ends where its recording can no longer be kept.
        if (recorder && recorder->failed()) break;
        if (recorder) recorder->setFrame(frames);
        if (bot) bot->beforeFrame();
        if (director->isEnded()) break;
        long ran = eng::runFrames(backend, 1);
        if (ran <= 0) break;
        frames += ran;
        if (dumpEvery > 0 && frames % dumpEvery == 0) out << GameSnapshot::dump(game) << "\n";
    }
    if (recorder) {
        dispatcher->setInputObserver(nullptr, nullptr);
        recorder->finish(frames);
    }
    out << std::flush;
    return frames;
}
