// Fast-forward: several whole game frames per shown frame while a shot flies.
#pragma once

#include <functional>
#include <utility>

class Settings;

/// The game's rules count game frames; fast-forward only shows fewer of them. The host that
/// owns the frame loop asks `runAnother` after each game frame of a shown frame (see
/// eng::setFrameBatch) and the speed button and the desktop's hold keys choose the speed. A
/// host that never asks (headless runs, scripts) runs one game frame per shown frame whatever
/// was chosen.
class FastForward {
public:
    /// The speed setting comes from `settings`.
    explicit FastForward(const Settings& settings) : settings_(settings) {}

    /// Whether a shot flies now, answered by whoever knows the round (the application): until
    /// told, none ever does.
    using ShotQuery = std::function<bool()>;
    void setShotQuery(ShotQuery shotFlying) { shotFlying_ = std::move(shotFlying); }

    /// Shown frames a hold must last before it goes from 2x to 4x.
    static constexpr int HOLD_FRAMES_TO_4X = 45;

    /// True while the round is the running scene, its shot is in flight and the revive offer
    /// is not open: the only time the game runs fast.
    bool isShotFlying() const { return shotFlying_ && shotFlying_(); }

    /// The speed the shot in flight runs at: the one chosen for it (the speed setting until the
    /// button changes it), raised to 2x while a hold lasts and to 4x once it has lasted
    /// HOLD_FRAMES_TO_4X shown frames. 1 when no shot flies.
    int getSpeed() const;
    /// The speed chosen for this shot, not counting a hold.
    int getChosenSpeed() const;

    /// The speed button: the next of 1x, 2x, 4x, for this shot only. Nothing when no shot flies.
    void cycleSpeed();
    /// The desktop's F key or right mouse button is down (true) or up.
    void setHeld(bool held);

    /// Asked by the host after each game frame of a shown frame, `framesRun` of them so far:
    /// true runs one more before drawing. Once the shot has landed the choice is forgotten, so
    /// the next shot starts at the speed setting again.
    bool runAnother(int framesRun);

    /// Back to no choice and no hold (a new run, tests).
    void reset();

private:
    /// The speed for a shot that is (or is not) flying now.
    int speedWhile(bool flying) const;
    /// Forgets this shot's choice once no shot flies.
    void followShot(bool flying);

    const Settings& settings_;
    ShotQuery shotFlying_;
    int chosen_ = 0;  // 0: none yet, the setting holds
    bool held_ = false;
    int heldFrames_ = 0;
};
