// Running a tool of the project as a process of its own, as the scripts run it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace testing_support {

/// `path` in single quotes for the shell (the tests' own scratch paths hold no quote).
inline std::string shellQuoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

/// Runs `command` through the shell: its exit code, or -1 when it did not exit.
inline int exitCodeOf(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// All of a text file, "" when there is none.
inline std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
