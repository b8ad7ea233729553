// The flash of a row or column beam: a picture shown for a moment, with no body.
#pragma once

#include "engine/scene/Sprite.h"

class ObjEliminate : public eng::Sprite {
public:
    /// Direction 0 a row beam; any other a column beam.
    static ObjEliminate* create(int direction);
    using eng::Sprite::init;  // the sprite's own set-up stays reachable beside this one
    virtual bool init(int direction);
    void update(float dt) override;

    virtual int getClassId() const { return classId_; }
    virtual void setClassId(int id) { classId_ = id; }
    int getState() const { return state_; }
    void setState(int s);

private:
    int classId_ = 0;
    int state_ = 0;
};
