// The revive offer: a pop-up over the HUD asking for a rewarded video while the round waits.
#pragma once

#include "engine/ui/Widget.h"

#include "common/LayerBase.h"

namespace eng {
class Node;
}  // namespace eng

class ReviveOfferFrame : public LayerBase {
public:
    using LayerBase::LayerBase;

    PanelName panelName() const override { return PanelName::REVIVE; }
    /// A new offer, hidden until `showPopup`. Every loss with a revive left gets its own, which
    /// lives as the HUD's child: it goes when it closes or when its round goes.
    static ReviveOfferFrame* create(GameContext& context);
    ~ReviveOfferFrame() override;
    bool init() override;
    void update(float dt) override;

    /// Opens the offer over `layer` for video `id`.
    void showPopup(LayerBase* layer, int id);
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void onPopupDeclined(int id) override;
    void onVideoReward(int id) override;

    /// True while this offer is open: its round and the round's clock wait.
    bool isOpen() const { return frameCount > 0; }
    void addFrameCount() { frameCount += 1; }
    void subFrameCount();

    int popupId = -1;
    LayerBase* ownerLayer = nullptr;
    bool exiting = false;
    /// Opens of this offer not yet closed (0 or 1).
    int frameCount = 0;

    static constexpr int TAG_GIVE_UP = 0;
    static constexpr int TAG_WATCH = 1;
    /// The offer's tag among the children of the layer it opens over.
    static constexpr int TAG_OFFER = 2100;

private:
    /// Closes the offer: hidden, out of the HUD, forgotten.
    void close();
    /// The owner while it still holds the offer; null once it is gone.
    LayerBase* liveOwner() const;
    void buildView();

    // The view of the current offer, children of this layer.
    eng::Node* panel_ = nullptr;
    eng::Node* giveUpButton_ = nullptr;
    eng::Node* watchButton_ = nullptr;
};
