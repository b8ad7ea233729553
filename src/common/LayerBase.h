// Base of every panel and layer of the game's scenes, with the hooks the other parts override.
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include "common/PanelName.h"

#include <string>

class GameContext;
class SceneFlow;

class LayerBase : public eng::Layer {
public:
    /// Every panel and layer belongs to one game, whose state it reads and changes.
    explicit LayerBase(GameContext& context) : context_(context) {}

    GameContext& context() const { return context_; }

    bool init() override { return eng::Layer::init(); }

    /// The steps of a panel's set-up, in the order initPanel() runs them; each does nothing
    /// unless the panel has something to set up.
    virtual void initData() {}
    virtual void initView() {}
    virtual void registerTouch() {}

    /// Redraw from saved progress and the run-time values.
    virtual void refreshData() {}
    /// The panel's name for tools; NONE for layers that are not panels. Open while visible.
    virtual PanelName panelName() const { return PanelName::NONE; }
    /// Open (true) or close (false) the panel.
    virtual void setShowHide(bool show) { (void)show; }
    /// A rewarded video paid out (only the revive offer acts on it).
    virtual void onVideoReward(int id) { (void)id; }
    /// A pop-up was declined: for the revive offer the round is given up and the game returns to
    /// the menu at the next scheduler tick; any other id changes nothing.
    virtual void onPopupDeclined(int id);

    /// Touches reach the layer's own hooks; by default it claims every touch and does nothing.
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    /// The platform took the touch away (nothing by default).
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);

protected:
    /// The panel convention: the layer's own set-up, then initData, initView, the per-frame
    /// update and registerTouch. False only when the layer itself cannot be set up.
    bool initPanel();
    /// Registers the layer's one-by-one touch listener at its place in the scene graph, bound
    /// to the four touch hooks, and keeps it for the layer's life.
    void listenForTouches(bool swallow);
    /// The opening every button handler shares: a press plays the button's press sound, a
    /// release hands the button back. Every other phase, and a sender that is no widget, gives
    /// null, so the handler goes on only for a release.
    eng::ui::Widget* releasedButton(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    /// The sound of pressing the button tagged `tag`: the button sound unless the panel says else.
    virtual void playPressSound(int tag);
    /// Takes the game's `way` between scenes at the next tick, under `key`: leaving the scene
    /// now would destroy the caller under its own feet.
    void scheduleWay(void (SceneFlow::*way)(float dt), const std::string& key);

    GameContext& context_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
};
