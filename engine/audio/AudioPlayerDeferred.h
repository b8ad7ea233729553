// A player whose sound device opens later than the game starts asking it to play.
#pragma once

#include "engine/audio/AudioPlayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// Opening a sound device can take a tenth of a second or more (failing to find one too), time
/// the window's first frame should not wait for. This player stands in until `open` is called:
/// it keeps what the game asked for (the loudness, what to preload, the tune and whether it is
/// paused, the effects started) and `open` makes the real player with the factory and hands
/// all of it over in that order, so nothing asked for before is lost. When the factory gives
/// no player (it has logged why), everything goes to a silent player from then on.
class AudioPlayerDeferred : public AudioPlayer {
public:
    using Factory = std::function<std::unique_ptr<AudioPlayer>()>;
    /// Effects started before `open` that are kept; a longer burst keeps its newest ones.
    static constexpr size_t MAX_WAITING_EFFECTS = 16;

    explicit AudioPlayerDeferred(Factory factory) : factory_(std::move(factory)) {}

    /// Makes the real player once; later calls, and any after `end`, do nothing.
    void open();
    bool isOpen() const { return player_ != nullptr; }
    /// The player calls go to once open (the real one or the silent stand-in); null before.
    AudioPlayer* openedPlayer() const { return player_.get(); }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    /// Before `open` an effect is kept to start then; its handle only tells it was kept.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopAllEffects() override;
    void end() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

private:
    struct Effect {
        std::string path;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
    };

    Factory factory_;
    std::unique_ptr<AudioPlayer> player_;
    bool ended_ = false;
    // What was asked for before the device opened.
    std::vector<std::string> tunesToPreload_;
    std::vector<std::string> effectsToPreload_;
    std::string tune_;
    bool loop_ = false;
    bool paused_ = false;
    std::vector<Effect> effects_;
};

}  // namespace eng
