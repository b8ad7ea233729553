// The round: balls, hero and block field, run turn by turn (aim, fly, land, shift, new row).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include "common/LayerBase.h"

#include <functional>
#include <vector>

namespace eng {
class Armature;
class EventListenerTouchOneByOne;
class LabelAtlas;
class Node;
class PhysicsContact;
class Sprite;
class Touch;
class Event;
}  // namespace eng

class ObjBall;
class ObjBlock;
class ObjHero;
class RoundEvents;
struct KeptRound;

class GameRun : public LayerBase {
public:
    using LayerBase::LayerBase;

    static GameRun* create(GameContext& context);
    ~GameRun() override;
    /// A round that goes on from `kept` (a round kept across runs) where a new one would build
    /// its first row. `kept` is read during the call only.
    static GameRun* createContinuing(GameContext& context, const KeptRound& kept);
    /// Who hears what the round tells (the HUD); null leaves the round talking to nobody. The
    /// listener must outlive the round or be taken away first.
    void setRoundEvents(RoundEvents* listener) { events_ = listener; }
    bool init() override;
    void update(float dt) override;
    void refreshData() override;

    // --- round loop (GameRunLoop.cpp) -----------------------------------------------------
    void initData() override;
    void initView() override;
    void updateTime(float dt);
    void showFailView();
    bool judgeWin();
    void doNextLevel();
    void setRestartBallsData();
    void setRestartAddBallsPos();
    /// The loss check, 1.05 s after each row shift.
    void checkForLoss(float dt);
    /// The revive: clears the lower field and most of the rest, then shifts once more.
    void revive(float dt);

    // --- the round kept across runs (GameRunKeeping.cpp) ----------------------------------
    /// No shot flies, no row is on its way, no check or offer waits and the round goes on: what
    /// a kept round is, so one may be taken now.
    bool isAtRest() const;
    /// The round's part of a kept round (the HUD's clocks are the HUD's to add).
    void captureRound(KeptRound& out) const;
    /// Called each time a turn's end (or a revive) has brought the round back to rest.
    void setRestListener(std::function<void()> listener) { restListener = std::move(listener); }
    /// Whether this round is the one kept across runs (yes unless its starter says otherwise).
    /// One that is not leaves the kept round alone, at its rests and at its end.
    bool isKeptAcrossRuns() const { return keptAcrossRuns; }
    void setKeptAcrossRuns(bool kept) { keptAcrossRuns = kept; }
    /// The round is over (lost, out of time, given up, the revive declined): the level last
    /// played is saved, and no round is kept for the next start any more.
    void finishRound();
    bool isFinished() const { return finished; }

    // --- aiming (GameRunAiming.cpp) -------------------------------------------------------
    void registerTouch() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    /// True when `touch` is the finger that aims: the first one down, until it lifts.
    bool isAimingFinger(const eng::Touch* touch) const;
    /// The extra-ball stream: armed (and nothing more) at the end of a turn, ticked every frame
    /// of flight from the first.
    void streamExtraBalls(int count, bool arm);

    // --- block field (GameRunBlockField.cpp) ----------------------------------------------
    void generateRow();
    ObjBlock* createRandomBlock(int row, int column);
    ObjBlock* createBlockOfKind(int kind, int row, int column);
    eng::Vec2 getCellPosition(int row, int column) const;
    void changeBlockColor(ObjBlock* block);
    /// Moves the field down one row (fired items and low items go instead).
    void shiftBlocksDown();

    // --- contacts (GameRunContacts.cpp) ---------------------------------------------------
    void contact();
    bool onContactBegin(eng::PhysicsContact& contact);
    bool collision(eng::Node* block, eng::Node* ball);
    void ballCollision(eng::Node* ball);
    void createBeam(const eng::Vec2& position, int direction);

    // --- properties read by the HUD and the row generator -----------------------------------
    virtual int getHasPropNum() const { return hasPropNum_; }
    virtual void setHasPropNum(int v) { hasPropNum_ = v; }
    virtual int getPathHeight() const { return pathHeight_; }
    virtual void setPathHeight(int v) { pathHeight_ = v; }
    virtual int getCurMoneyNum() const { return curMoneyNum_; }
    virtual void setCurMoneyNum(int v) { curMoneyNum_ = v; }
    virtual int getCurBlockNum() const { return curBlockNum_; }
    virtual void setCurBlockNum(int v) { curBlockNum_ = v; }
    virtual int getCurBlockNullNum() const { return curBlockNullNum_; }
    virtual void setCurBlockNullNum(int v) { curBlockNullNum_ = v; }
    virtual bool getIsSwing() const { return isSwing_; }
    virtual void setIsSwing(bool v) { isSwing_ = v; }

    /// A shot is in flight (balls made now are born flying).
    bool isStartGame() const { return startGame_; }
    /// Puts the round in or out of flight without a shot, for tools that lay out a turn by hand.
    void setStartGame(bool inFlight) { startGame_ = inFlight; }
    /// Bricks take two per hit while on; the HUD turns it on, and it ends with the level.
    bool isDoubleSkill() const { return doubleSkill_; }
    void setDoubleSkill(bool on) { doubleSkill_ = on; }
    /// The revive was paid for: the lower field is cleared and the round goes on.
    void reviveGranted();
    /// This round's revive offer is open: the round waits.
    bool isReviveOfferOpen() const;
    /// Frames until the next extra ball of the stream leaves.
    int getStreamCountdown() const { return streamCountdown_; }

    /// The day (YYYYMMDD) of a daily round, whose rows come from that day alone; 0 for a normal
    /// round. Set when the round is built (context_.run().dailyRoundDay) and kept to its end.
    int getRoundDay() const { return roundDay; }
    /// A daily round: it saves no coins, no best or last level and no round of its own; its
    /// levels go to the day's board instead.
    bool isDailyRound() const { return roundDay != 0; }
    /// Saves the level last played as every way out of a round does, unless the round is a
    /// daily one.
    void saveLevelPlayed() const;

    /// True while the recall may be pressed: a shot flies, its last ball has left and some ball
    /// has not come down yet (the revive offer closed).
    bool mayRecall() const;
    /// The player's recall: every ball still flying goes straight back to the launch point and
    /// the turn ends as if they had landed (a ball that landed first has set the next launch
    /// point, as ever). Nothing when `mayRecall` is false.
    void recallBalls();
    /// True when the next row shift would bring a brick to the losing line.
    bool isBrickNearLine() const;
    /// The height of the row whose bricks the next shift brings to the losing line (valid when
    /// `isBrickNearLine`).
    float nearLineRowY() const;
    /// The losing line: a block at this height or lower after a shift loses the round.
    static constexpr float LOSS_LINE_Y = 170.0f;

    // Round state, read by tests and tools as the round runs.
    eng::Size visibleSize;
    ObjHero* hero = nullptr;
    std::vector<eng::RefPtr<ObjBall>> balls;
    std::vector<eng::RefPtr<ObjBlock>> blocks;
    float timeCount = 90.0f;
    float aimAngle = 0.0f;
    float launchAngle = 0.0f;
    float shotAngle = 0.0f;
    float launchLock = 0.0f;
    /// A row shift's loss check is scheduled and has not run: the lock stays until it does.
    bool lossCheckPending = false;
    /// The finger that aims, or NO_FINGER; the other fingers are ignored until it lifts.
    static constexpr int NO_FINGER = -1;
    int aimingFinger = NO_FINGER;
    eng::Vec2 touchStart;
    eng::Vec2 touchCurrent;
    float dragDx = 0.0f;
    int reviveNum = 1;
    eng::Vec2 launchPos;
    /// Where the shot in flight left from: the launch point until a ball lands.
    eng::Vec2 shotOrigin;
    float streamX = 0.0f;
    float ballLineOffset = 0.0f;
    int extraBallNum = 0;
    int waitBallNum = 0;
    int streamFrames = 0;
    bool firstReturn = true;
    int returnedNum = 0;
    eng::Sprite* aimArrow = nullptr;
    eng::Sprite* powerArrow = nullptr;
    eng::Sprite* ballNumCross = nullptr;
    eng::LabelAtlas* ballNumLabel = nullptr;
    eng::Armature* hintAnimation = nullptr;

    static constexpr float ROUND_FLIGHT_TIME = 90.0f;
    static constexpr int STREAM_GAP_FRAMES = 6;
    static constexpr float LOSS_CHECK_DELAY = 1.05f;

private:
    /// The field, balls, hero and counters of `kept`, in place of a new round's first row.
    void continueFrom(const KeptRound& kept);
    void placeArrows();
    /// The hero's x, or where it starts while there is none.
    float heroX() const;
    /// Creates a ball at `position`, adds it and appends it to `balls`.
    ObjBall* addBall(const eng::Vec2& position);
    void removeAllBalls();
    /// The turn ends once every ball of the shot has come down.
    void endTurnIfAllReturned();
    /// A brick broken or an item taken by the balls, for the statistics.
    void countBrickBroken();
    void countItemTaken();
    void placeBlock(ObjBlock* block);
    void hitByBeam(ObjBlock* item, bool row);

    RoundEvents* events_ = nullptr;
    int roundDay = 0;
    // Set only while init runs for createContinuing.
    const KeptRound* continuing = nullptr;
    std::function<void()> restListener;
    bool keptAcrossRuns = true;
    bool finished = false;
    bool startGame_ = false;
    bool doubleSkill_ = false;
    int streamCountdown_ = 0;

    int hasPropNum_ = 0;
    int pathHeight_ = 0;
    int curMoneyNum_ = 0;
    int curBlockNum_ = 0;
    int curBlockNullNum_ = 0;
    bool isSwing_ = false;
};
