// The game's state as one JSON object: what tools and hosts may know of the running game.
#pragma once

#include <string>

class GameSnapshot {
public:
    /// One JSON object on one line: the frame, the scene, saved progress and, in a round, the
    /// round's state with every ball and block. Hosts read the game through this alone.
    static std::string dump();
};
