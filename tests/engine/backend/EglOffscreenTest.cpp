// The window-less GPU context: it leaves no driver threads behind once the last one is gone.
#include "engine/backend/EglOffscreen.h"
#include "engine/backend/RendererGles2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

int threadsOfThisProcess() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A software rasteriser starts threads for its display; left running into the process's exit
// they race its teardown (a leak checker's stop of every thread crashed on them).
TEST(EglOffscreenTest, TheLastContextToGoEndsTheDriversThreads) {
    const int before = threadsOfThisProcess();
    {
        std::unique_ptr<eng::RendererGles2> first = eng::RendererGles2::createOffscreen(64, 64);
        std::unique_ptr<eng::RendererGles2> second = eng::RendererGles2::createOffscreen(64, 64);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        for (eng::RendererGles2* renderer : {first.get(), second.get()}) {
            eng::Viewport viewport;
            viewport.designHeight = 64;
            renderer->setRenderTarget(0, viewport);
            renderer->clear(eng::Color4B(10, 20, 30, 255));
            renderer->present();
        }
        first.reset();
        eng::Image frame;
        second->setRenderTarget(0, eng::Viewport{});
        second->present();
        EXPECT_TRUE(second->readFrame(frame)) << "the other context still draws";
    }
    EXPECT_EQ(threadsOfThisProcess(), before);
}

}  // namespace
