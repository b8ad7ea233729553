// Sound files to PCM, through libmpg123.
#pragma once

#include "engine/audio/AudioMixer.h"

#include <memory>
#include <string>

namespace eng {

/// Decodes a whole MPEG audio file (layer 1, 2 or 3; the game's sounds are MP3) into the
/// mixer's 16-bit samples at the file's own rate and channels. Sounds are short and played
/// again and again, so they are decoded once and kept rather than streamed.
class SoundDecoder {
public:
    /// The longest sound decoded; a longer file is refused rather than filling memory.
    static constexpr int MAX_SECONDS = 600;

    /// The file's sound with its peak measured, or null with the reason in `why`.
    static std::shared_ptr<const AudioMixer::Sound> decode(const std::string& path,
                                                           std::string& why);
};

}  // namespace eng
