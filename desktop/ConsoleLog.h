// What quobo prints on its console: errors and notices always, chatter only with --verbose.
#pragma once

#include "engine/base/Log.h"

#include <string>

namespace ConsoleLog {

/// True for a line that only tells what the desktop's stand-in for the phone's SDK was asked
/// to do (a banner shown, a video playing), or that the game asked its SDK for the link page
/// or to close; the stand-in's failures are not chatter.
bool isChatter(const std::string& line);

/// Sends the engine's log to standard error as it is now, all of it with `verbose`, else
/// without chatter. Lines keep going there while standard error is muted. Returns the sink it
/// replaced.
eng::LogSink install(bool verbose);
/// Puts back the sink `install` replaced.
void uninstall(eng::LogSink previous);

/// While alive and `mute` is set, whatever libraries print on standard error themselves goes
/// nowhere (the sound system's complaints about missing cards); the log still gets through.
class MutedStderr {
public:
    explicit MutedStderr(bool mute);
    ~MutedStderr();
    MutedStderr(const MutedStderr&) = delete;
    MutedStderr& operator=(const MutedStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace ConsoleLog
