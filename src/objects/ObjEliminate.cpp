// Beam pictures.
#include "objects/ObjEliminate.h"

#include "objects/ObjTags.h"

// Builds a still picture of a beam that stays up until its state is set to dying, which takes it
// out of its parent.
ObjEliminate* ObjEliminate::create(int direction) {
    auto* beam = new ObjEliminate();
    return eng::createWith(beam, beam->init(direction));
}

bool ObjEliminate::init(int direction) {
    if (direction != 0) {
        if (!initWithFile("ball/portrait.png")) return false;
        // Only the thickness shrinks to 0.8; the beam keeps the picture's full length.
        setScaleX(0.8f);
    } else {
        if (!initWithFile("ball/landscape.png")) return false;
        setScaleY(0.8f);
    }
    setState(OBJ_STATE_IDLE);
    scheduleUpdate();
    return true;
}

void ObjEliminate::update(float) {}

void ObjEliminate::setState(int s) {
    state_ = s;
    if (s == OBJ_STATE_DIE) removeFromParentAndCleanup(true);
}
