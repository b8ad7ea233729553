// The round's backdrop: the field picture from the round's scene file, below everything else.
#pragma once

#include "common/LayerBase.h"

class LayerBg : public LayerBase {
public:
    using LayerBase::LayerBase;

    static LayerBg* create(GameContext& context);
    bool init() override;
    void initView() override;
    void refreshData() override {}
};
