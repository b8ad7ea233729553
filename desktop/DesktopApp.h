// The quobo desktop program: picks a backend, starts the engine services and the game, runs it.
#pragma once

#include "CommandLine.h"

#include <functional>

class GameContext;

namespace eng {
class Backend;
}

/// Runs the frames of `game` once it has launched and returns how many ran. The plain run loop is
/// used when none is given; a script runner takes over to play `options.scriptPath`.
using FrameDriver =
    std::function<long(eng::Backend& backend, const DesktopOptions& options, GameContext& game)>;

/// The desktop's pause key: opens the pause dialog of the round that is running, as its pause
/// button does, and closes it again as its resume button does; nothing on any other screen.
void pauseRunningRound();

/// The whole program: parses the command line, then runs. Returns the process exit code:
/// 0 done, 1 a start-up or screenshot failure, 2 a bad command line or a missing assets folder.
int runQuobo(int argc, char** argv);

/// Runs the game with options already parsed. A script path without a `driver` is refused
/// (exit code 2): only a script runner can play it.
int runQuobo(const DesktopOptions& options, const FrameDriver& driver = {});
