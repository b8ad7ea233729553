// Child tags by which the round recognises its objects (and the walls, tag 0).
#pragma once

/// The walls' node: a ball touching it has reached a wall (or the bottom).
constexpr int TAG_WALL = 0;
constexpr int TAG_HERO = 1000;
constexpr int TAG_BALL = 1001;
constexpr int TAG_BLOCK = 2004;
constexpr int TAG_ELIMINATE = 2007;

/// Object states: idle, dying, collected (blocks only).
constexpr int OBJ_STATE_IDLE = 0;
constexpr int OBJ_STATE_DIE = 1;
constexpr int OBJ_STATE_COLLECTED = 2;
