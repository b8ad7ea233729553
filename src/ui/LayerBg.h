// The round's backdrop: the field picture from the round's scene file, below everything else.
#pragma once

#include "common/LayerBase.h"

class LayerBg : public LayerBase {
public:
    static LayerBg* create();
    bool init() override;
    void initView() override;
    void refreshData() override {}
};
