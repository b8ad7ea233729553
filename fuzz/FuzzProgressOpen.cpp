// Fuzz target: opening saved progress from any bytes. The store must open (or keep the file
// aside and start afresh), answer reads and take a write, never crash.
#include "engine/storage/KeyValueStore.h"

#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void removeFolder(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratchRoot();
    char pattern[] = "/tmp/quobo-fuzz-store-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    std::string folder = pattern;
    std::string path = folder + "/progress.db";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = eng::KeyValueStore::open(path);
        int coins = store->getIntegerForKey("moneyNum", 0);
        store->setIntegerForKey("moneyNum", coins + 1);
        if (store->getIntegerForKey("moneyNum", 0) != coins + 1) {
            std::fprintf(stderr, "fuzz: a write that returned did not read back\n");
            std::abort();
        }
        store->getBoolForKey("isFirstTime", true);
    }
    removeFolder(folder);
    return 0;
}
