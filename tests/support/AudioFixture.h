// Test fixture: an assets root holding the audio tests' sounds, and what a pull of the mix hears.
#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

/// Loudness of a stretch of PCM, as shares of full scale.
struct Level {
    double rms = 0.0;
    double peak = 0.0;
    /// Samples at full scale or beyond (what a listener hears as clipping).
    size_t atFullScale = 0;
    double leftRms = 0.0;
    double rightRms = 0.0;

    static Level of(const std::vector<int16_t>& pcm) {
        Level level;
        double sum = 0.0, left = 0.0, right = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            double s = pcm[i] / 32767.0;
            sum += s * s;
            (i % 2 ? right : left) += s * s;
            level.peak = std::max(level.peak, std::fabs(s));
            level.atFullScale += pcm[i] >= 32767 || pcm[i] <= -32767;
        }
        if (!pcm.empty()) {
            level.rms = std::sqrt(sum / double(pcm.size()));
            level.leftRms = std::sqrt(left / double((pcm.size() + 1) / 2));
            level.rightRms = std::sqrt(right / double(pcm.size() / 2));
        }
        return level;
    }
};

/// `frames` frames pulled from the mixer, as an output would.
inline std::vector<int16_t> pull(eng::AudioMixer& mixer, size_t frames) {
    std::vector<int16_t> pcm(frames * eng::AudioMixer::CHANNELS);
    mixer.mix(pcm.data(), frames);
    return pcm;
}

/// An assets root of its own under music/: the test sounds (tone.mp3, loud.mp3, loud2.mp3,
/// stereo.mp3), the game's own hit "pop.mp3" and a file that is no sound ("broken.mp3").
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Run alone (outside CTest) a test still must not need a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        namespace fs = std::filesystem;
        std::string pattern = (fs::path(::testing::TempDir()) / "audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "music");
        const fs::path data = fs::path(QUOBO_SOURCE_DIR) / "tests/engine/audio/data";
        for (const char* name : {"tone.mp3", "loud.mp3", "loud2.mp3", "stereo.mp3"})
            fs::copy_file(data / name, root_ / "music" / name);
        fs::copy_file(fs::path(QUOBO_TEST_ASSETS) / "music/04pop.mp3", root_ / "music/pop.mp3");
        std::ofstream(root_ / "music/broken.mp3", std::ios::binary) << "not a sound at all";
        oldRoot_ = eng::FileUtils::getInstance().getAssetsRoot();
        ASSERT_TRUE(eng::FileUtils::getInstance().setAssetsRoot(root_.string()));
    }
    void TearDown() override {
        if (std::filesystem::is_directory(oldRoot_))
            eng::FileUtils::getInstance().setAssetsRoot(oldRoot_);
        std::filesystem::remove_all(root_);
    }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

    std::filesystem::path root_;
    std::string oldRoot_;
};

}  // namespace testing_support
