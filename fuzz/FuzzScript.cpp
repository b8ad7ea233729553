// Fuzz target: the script language, played against a fresh headless game for each input.
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"

#include "FuzzSupport.h"
#include "ScriptRunner.h"
#include "app/AppDelegate.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Inputs that would run more frames than this are skipped: the target is after the parser and
// the touch paths, and a valid "frames 100000" only measures patience.
constexpr double FRAME_BUDGET = 600;

// Adds up the last word of each "frames" or "drag" line and refuses the text once the sum passes
// the budget. "frames 400" followed by a drag ending in 250 makes 650 and is refused; a sum of
// exactly 600 passes.
bool withinBudget(const std::string& text) {
    std::istringstream lines(text);
    double total = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command, word, last;
        words >> command;
        if (command != "frames" && command != "drag") continue;
        while (words >> word) last = word;
        char* end = nullptr;
        double value = std::strtod(last.c_str(), &end);
        // Words that do not start with a number, and infinite, NaN, zero or negative values, add
        // nothing, so a negative count cannot win back budget.
        if (end != last.c_str() && std::isfinite(value) && value > 0) total += value;
        if (total > FRAME_BUDGET) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratchRoot();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!withinBudget(text)) return 0;

    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::setClockSeed(1);
    auto store = eng::KeyValueStore::openInMemory();
    eng::AudioPlayerSilent audio;
    eng::BackendHeadless backend(nullptr);
    director->setRenderer(backend.getRenderer());
    director->setAudioPlayer(&audio);
    director->setKeyValueStore(store.get());

    {
        // A game of its own for each input, fresh by construction; its scenes go before it.
        AppDelegate app(store.get());
        if (app.applicationDidFinishLaunching()) {
            std::ostringstream out;
            std::string error;
            ScriptRunner::runText(backend, app.context(), text, "fuzz", out, error);
        }
        director->reset();
    }

    director->setKeyValueStore(nullptr);
    director->setAudioPlayer(nullptr);
    director->setRenderer(nullptr);
    eng::clearClockSeed();
    return 0;
}
