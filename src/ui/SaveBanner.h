// The notice over every scene when progress stops being saved, and when it is saved again.
#pragma once

#include "engine/storage/KeyValueStore.h"

#include <string>

class SaveBanner {
public:
    /// How long a notice stays before it fades, in seconds.
    static constexpr float SHOWN_SECONDS = 4.0f;
    /// The overlay's child that holds the notice.
    static constexpr int TAG_BANNER = 9100;

    /// Follows the progress store (null: nothing to follow): a notice now when the store does not
    /// save (another copy holds the folder, the file cannot be used), and one at each change from
    /// here on (saving fails, saving works again). Nothing shows while saving goes as usual.
    static void follow(eng::KeyValueStore* store);
    /// The words for a store that moved to `state`; `atStart` for the state found at launch.
    /// "" when the player need not hear of it.
    static std::string textFor(eng::KeyValueStore::SaveState state, bool atStart);
    /// Shows `text` over whatever scene runs, in the floating tip's style, for SHOWN_SECONDS;
    /// a notice already showing gives way to it.
    static void show(const std::string& text);
};
