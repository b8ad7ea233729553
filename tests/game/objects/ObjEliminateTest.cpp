// The beam flash: its picture by direction, no body, and its removal.
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Texture2D.h"

#include "game/objects/ObjectTest.h"
#include "objects/ObjEliminate.h"
#include "objects/ObjTags.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ObjectTest;

// Creates beam flashes in a live round and checks two things: how the creation direction picks
// picture and scale, and which state takes a beam off the layer. The first test reads each beam
// straight after creation and lets no frame pass. The second starts a fade on a beam, changes its
// state and reads parent and action count, again without a frame, so the outcome must come from
// `setState` itself.
class ObjEliminateTest : public ObjectTest {};

TEST_F(ObjEliminateTest, RowBeamsAreFlattenedAndEveryOtherDirectionIsAColumn) {
    struct Case {
        int direction;
        const char* picture;
        float scaleX, scaleY;
    };
    // Directions 5 and -1 lie outside the pair 0 and 1 and still give the column look, so only 0
    // selects the row.
    for (Case c :
         {Case{0, "ball/landscape.png", 1.0f, 0.8f}, Case{1, "ball/portrait.png", 0.8f, 1.0f},
          Case{5, "ball/portrait.png", 0.8f, 1.0f}, Case{-1, "ball/portrait.png", 0.8f, 1.0f}}) {
        SCOPED_TRACE(c.direction);
        ObjEliminate* beam = add(ObjEliminate::create(c.direction), TAG_ELIMINATE);
        ASSERT_NE(beam, nullptr);
        EXPECT_EQ(beam->getTexture(), eng::TextureCache::getInstance().addImage(c.picture));
        EXPECT_FLOAT_EQ(beam->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(beam->getScaleY(), c.scaleY);
        EXPECT_EQ(beam->getPhysicsBody(), nullptr) << "a flash takes no part in contacts";
        EXPECT_EQ(beam->getClassId(), 0) << "the direction is not kept as a kind";
    }
}

TEST_F(ObjEliminateTest, OnlyDyingRemovesItAndStopsItsFade) {
    struct Case {
        int state;
        bool removed;
    };
    for (Case c : {Case{OBJ_STATE_DIE, true}, Case{OBJ_STATE_IDLE, false},
                   Case{OBJ_STATE_COLLECTED, false}, Case{7, false}}) {
        SCOPED_TRACE(c.state);
        // The reference keeps the beam alive after dying detaches it from the layer, since the
        // checks below still read it.
        eng::RefPtr<ObjEliminate> beam(add(ObjEliminate::create(0), TAG_ELIMINATE));
        ASSERT_TRUE(beam);
        beam->runAction(eng::FadeOut::create(1.0f));
        beam->setState(c.state);
        EXPECT_EQ(beam->getState(), c.state);
        EXPECT_EQ(beam->getParent() == nullptr, c.removed);
        EXPECT_EQ(beam->getNumberOfRunningActions(), c.removed ? 0u : 1u);
    }
}

}  // namespace
