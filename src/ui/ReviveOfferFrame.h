// The revive offer: a pop-up over the HUD asking for a rewarded video while the round waits.
#pragma once

#include "engine/ui/Widget.h"

#include "app/LayerBase.h"

namespace eng {
class Node;
}  // namespace eng

class ReviveOfferFrame : public LayerBase {
public:
    PanelName panelName() const override { return PanelName::REVIVE; }
    /// The open (or about to open) offer, made on first use; a closed offer is forgotten, so
    /// the next call makes a new one.
    static ReviveOfferFrame* getInstance();
    /// Forgets the current offer (open or not) and zeroes the count, so a game started afresh
    /// in the same process (or a test) starts without one.
    static void forgetOffer();
    /// TEST HOOK ONLY: forgetOffer() under the name the tests use.
    static void resetForTests() { forgetOffer(); }
    bool init() override;
    void update(float dt) override;

    /// Opens the offer over `layer` for video `id`.
    void showPopup(LayerBase* layer, int id);
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void cancelBreakResult(int id) override;
    void smsBreakResult(int id) override;

    /// True while an offer is open: the round and its clock wait.
    static bool isHasFrame() { return frameCount > 0; }
    static void addFrameCount() { frameCount += 1; }
    static void subFrameCount();

    int popupId = -1;
    LayerBase* ownerLayer = nullptr;
    bool isExitIng = false;
    inline static int frameCount = 0;

    static constexpr int TAG_GIVE_UP = 0;
    static constexpr int TAG_WATCH = 1;

private:
    /// Closes the offer: hidden, out of the HUD, forgotten.
    void close();
    /// The owner while it still holds the offer; null once it is gone.
    LayerBase* liveOwner() const;
    void buildView();

    // The view of the current offer, children of this layer.
    eng::Node* panel = nullptr;
    eng::Node* giveUpButton = nullptr;
    eng::Node* watchButton = nullptr;
};
