// The revive offer: a pop-up over the HUD that asks for a rewarded video; the round waits meanwhile.
#pragma once

#include "engine/ui/Widget.h"

#include "app/LayerBase.h"

class ReviveOfferFrame : public LayerBase {
public:
    static ReviveOfferFrame* getInstance();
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
};
