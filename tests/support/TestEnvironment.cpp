// Every test run is headless: SDL gets its dummy video and audio drivers unless told otherwise.
#include <cstdlib>

namespace {

struct HeadlessDrivers {
    HeadlessDrivers() {
        // Set before any test starts SDL; an explicit choice in the environment wins.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const HeadlessDrivers headlessDrivers;

}  // namespace
