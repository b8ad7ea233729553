// What quobo prints on its console.
#include "ConsoleLog.h"

#include "engine/base/Log.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ConsoleLog {
namespace {

constexpr const char* CHATTY_PREFIXES[] = {"sdk stand-in: "};
// The game's own notes on its SDK calls, word for word as it logs them: what was asked, not a
// fault, so a player's console need not see them.
constexpr const char* CHATTY_LINES[] = {"start call openUrl", "exit game-------------------"};
constexpr const char* FAILURE_WORDS[] = {"cannot", "could not", "failed", "error"};

// The console as it was when the log was installed; muting fd 2 later leaves it alone.
int consoleFd = -1;

void writeLine(const std::string& line) {
    std::string text = line + "\n";
    int fd = consoleFd >= 0 ? consoleFd : STDERR_FILENO;
    const char* at = text.data();
    size_t left = text.size();
    // One write may take only part of the text, so the loop moves on by what was taken; an error
    // or a zero ends it and drops the rest of the line.
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n <= 0) return;
        at += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

bool isChatter(const std::string& line) {
    for (const char* chatter : CHATTY_LINES) {
        if (line == chatter) return true;
    }
    bool chatty = false;
    for (const char* prefix : CHATTY_PREFIXES) chatty = chatty || line.rfind(prefix, 0) == 0;
    if (!chatty) return false;
    for (const char* word : FAILURE_WORDS) {
        if (line.find(word) != std::string::npos) return false;
    }
    return true;
}

eng::LogSink install(bool verbose) {
    // The copy gets a number of 3 or above, clear of the standard streams, and a second install
    // keeps the copy already held.
    if (consoleFd < 0) consoleFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    return eng::setLogSink([verbose](const std::string& line) {
        if (verbose || !isChatter(line)) writeLine(line);
    });
}

void uninstall(eng::LogSink previous) {
    // The sink goes back first, so no line is sent through the descriptor closed below.
    eng::setLogSink(std::move(previous));
    if (consoleFd >= 0) ::close(consoleFd);
    consoleFd = -1;
}

MutedStderr::MutedStderr(bool mute) {
    if (!mute) return;
    std::fflush(stderr);
    int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) return;
    // If the copy fails, saved_ stays negative: standard error is left as it was and the
    // destructor has nothing to undo.
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) ::dup2(sink, STDERR_FILENO);
    ::close(sink);
}

MutedStderr::~MutedStderr() {
    if (saved_ < 0) return;
    // Text still buffered belongs to the muted stretch, so it is pushed out before the console
    // returns.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

}  // namespace ConsoleLog
