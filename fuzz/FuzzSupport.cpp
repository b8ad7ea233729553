// Scratch root and read checks shared by the fuzz targets.
#include "FuzzSupport.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {
namespace {

// Sets up one scratch assets folder per process and has file reads checked against it. The first
// scratchRoot call does the work and later ones return the stored path, so targets can call it for
// every input. An empty root means not yet prepared; once set, it is the prefix checkInsideRoot
// compares with.
std::string root;

// Compares text only, without resolving links, so linked assets pass. With root "/tmp/a",
// "/tmp/a/x" passes, while "/tmp/ab/x" fails on the slash and "/tmp/a/../x" on the search.
void checkInsideRoot(const std::string& path) {
    // FileUtils refuses absolute names and ".." parts; this holds every reader to that.
    bool inside =
        path.compare(0, root.size() + 1, root + "/") == 0 && path.find("/../") == std::string::npos;
    if (!inside) {
        std::fprintf(stderr, "fuzz: read outside the assets root: %s\n", path.c_str());
        std::abort();
    }
}

void linkRealAssets(const std::string& scratch) {
    DIR* dir = opendir(QUOBO_FUZZ_ASSETS);
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The scratch root already has its own "fuzz" folder for inputs, so a link of that name
        // would fail.
        if (name == "." || name == ".." || name == "fuzz") continue;
        std::string target = std::string(QUOBO_FUZZ_ASSETS) + "/" + name;
        if (symlink(target.c_str(), (scratch + "/" + name).c_str()) != 0) {
            std::fprintf(stderr, "fuzz: cannot link %s\n", target.c_str());
        }
    }
    closedir(dir);
}

}  // namespace

const std::string& scratchRoot() {
    if (!root.empty()) return root;
    char pattern[] = "/tmp/quobo-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    // mkdtemp has filled in the XXXXXX in place, so pattern now holds the real path.
    root = pattern;
    mkdir((root + "/fuzz").c_str(), 0700);
    linkRealAssets(root);
    if (!std::getenv("QUOBO_FUZZ_VERBOSE")) {
        eng::setLogSink([](const std::string&) {});
    }
    eng::FileUtils::getInstance().setAssetsRoot(root);
    eng::FileUtils::getInstance().setReadObserver(checkInsideRoot);
    eng::Director::getInstance()->reset();
    return root;
}

void writeAsset(const std::string& name, const uint8_t* data, size_t size) {
    // Truncating keeps a longer earlier input from leaving its tail behind; the stream closes on
    // return, before the target reads the file.
    std::ofstream out(scratchRoot() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

}  // namespace fuzz
