// A folder of the program's own under the temporary folder.
#include "ScratchFolder.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

// Builds a name pattern in the temporary folder, has the system create a unique folder from it,
// and ties that folder's life to the returned object, whose destructor deletes it.
std::unique_ptr<ScratchFolder> ScratchFolder::create(const std::string& prefix,
                                                     std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string parent = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "cannot make a folder in " + parent + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<ScratchFolder>(new ScratchFolder(name.data()));
}

ScratchFolder::~ScratchFolder() {
    // The error code overload reports failure without throwing, which a destructor must not do.
    std::error_code failed;
    std::filesystem::remove_all(path_, failed);
    if (failed) eng::log("desktop: cannot remove %s: %s", path_.c_str(), failed.message().c_str());
}
