// The reference frames, drawn once a scene and kept.
#include "ReferenceFrames.h"

#include "engine/render/ImageFile.h"

#include "BenchFailures.h"
#include "FrameDifference.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace {

// A file name of the scene's and the bench's names: letters and digits, the rest as '_'.
std::string fileName(const std::string& text) {
    std::string name;
    // isalnum is undefined for negative values, which a plain char above 127 can be, so each
    // character goes through unsigned char first.
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace

const eng::Image& ReferenceFrames::of(const std::string& scene, const Draw& draw) {
    // Frames are keyed by scene name alone, so two different scenes must not share a name: the
    // second would get the first's picture. Map nodes stay put, so a returned reference outlives
    // later insertions.
    static std::map<std::string, eng::Image> frames;
    auto it = frames.find(scene);
    if (it == frames.end()) it = frames.emplace(scene, draw()).first;
    return it->second;
}

bool ReferenceFrames::check(benchmark::State& state, const std::string& scene,
                            const std::string& drawer, const eng::Image& reference,
                            const eng::Image& frame) {
    FrameDifference difference = FrameDifference::between(reference, frame);
    if (difference.withinTolerance()) return true;
    const std::string what =
        drawer + "'s first frame of " + scene + " is not the reference's: " + difference.describe();
    if (const char* folder = std::getenv("QUOBO_BENCH_FRAMES")) {
        // Only the names are rewritten, not the folder: "100 sprites" with drawer "GLES2 gathered"
        // gives the stem "100_sprites_GLES2_gathered" inside it.
        const std::string stem = std::string(folder) + "/" + fileName(scene + " " + drawer);
        eng::writePng(reference, stem + ".reference.png");
        eng::writePng(frame, stem + ".frame.png");
    }
    BenchFailures::fail(state, what);
    return false;
}
