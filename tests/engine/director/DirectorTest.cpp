// Director: replace through a fade (a scene of its own), push and pop pausing, the letterbox.
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

using eng::Director;
using testing_support::EngineTest;

namespace {

class CountingScene : public eng::Scene {
public:
    static CountingScene* create() {
        auto* s = new CountingScene();
        s->init();
        s->scheduleUpdate();
        s->autorelease();
        return s;
    }
    void update(float) override { ++updates; }
    int updates = 0;
};

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, FadeIsASceneOfItsOwnAndBothScenesWaitWhileItRuns) {
    Director* director = Director::getInstance();
    CountingScene* first = CountingScene::create();
    director->runWithScene(first);
    frames(1);
    EXPECT_EQ(first->updates, 1);

    CountingScene* second = CountingScene::create();
    second->retain();
    director->replaceScene(eng::TransitionFade::create(0.5f, second));
    frames(1);  // the fade takes over at the end of this tick
    ASSERT_NE(dynamic_cast<eng::TransitionFade*>(director->getRunningScene()), nullptr);
    int firstBefore = first->updates;
    frames(20);
    EXPECT_EQ(first->updates, firstBefore);
    EXPECT_EQ(second->updates, 0);
    EXPECT_FALSE(second->isRunning());

    frames(15);  // 0.5 s has passed: the new scene runs in the fade's place
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
    int secondBefore = second->updates;
    frames(1);
    EXPECT_EQ(second->updates, secondBefore + 1);
    second->release();
}

TEST_F(DirectorTest, PushPausesTheSceneBelowAndPopResumesIt) {
    Director* director = Director::getInstance();
    CountingScene* game = CountingScene::create();
    director->runWithScene(game);
    CountingScene* dialog = CountingScene::create();
    director->pushScene(dialog);
    frames(1);
    int gameBefore = game->updates;
    frames(10);
    EXPECT_EQ(game->updates, gameBefore);
    EXPECT_EQ(director->getRunningScene(), dialog);
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    director->popScene();
    frames(1);
    EXPECT_EQ(director->getRunningScene(), game);
    frames(10);
    EXPECT_GE(game->updates, gameBefore + 10);
}

TEST_F(DirectorTest, ShowAllLetterboxesAndMapsPixelsToDesignPoints) {
    struct Case {
        int frameW, frameH;
        float scale, offX, offY;
    };
    const Case cases[] = {
        {540, 960, 1.0f, 0, 0},
        {1080, 1920, 2.0f, 0, 0},
        {1080, 1080, 1.125f, 236.25f, 0},  // bars left and right
        {540, 1200, 1.0f, 0, 120},         // bars above and below
    };
    Director* director = Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH);
        director->setFrameSize(c.frameW, c.frameH);
        eng::Viewport v = director->getViewport();
        EXPECT_NEAR(v.scale, c.scale, 1e-4f);
        EXPECT_NEAR(v.offsetX, c.offX, 1e-3f);
        EXPECT_NEAR(v.offsetY, c.offY, 1e-3f);
        EXPECT_EQ(director->getVisibleSize(), eng::Size(540, 960));
        // The frame's top-left inside the letterbox is design (0, 960).
        eng::Vec2 p = director->convertFrameToDesign(c.offX, c.offY);
        EXPECT_NEAR(p.x, 0, 1e-3f);
        EXPECT_NEAR(p.y, 960, 1e-3f);
    }
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheLoop) {
    Director* director = Director::getInstance();
    director->runWithScene(eng::Scene::create());
    director->popScene();
    EXPECT_TRUE(director->isEnded());
}

}  // namespace
