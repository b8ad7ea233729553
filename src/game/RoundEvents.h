// What the round tells the one showing it. The round knows nothing of the HUD: it speaks through
// this, and the HUD, which knows the round, answers through the round's own methods.
#pragma once

class RoundEvents {
public:
    /// A level was cleared or a new row came in; the double skill's level ends after this.
    virtual void levelWon() = 0;
    /// A touch on the field ended (before the round decides whether it shoots).
    virtual void touchEnded() = 0;
    /// The flight timer ran out and stopped every ball.
    virtual void failure() = 0;
    /// The loss check found a brick at the bottom and took this round's revive: the offer is due.
    virtual void gameOver() = 0;
    /// A coin was collected.
    virtual void coinsChanged() = 0;
    /// The revive offer is open: the round waits, and a drag does not shoot.
    virtual bool isReviveOfferOpen() const = 0;

protected:
    ~RoundEvents() = default;
};
