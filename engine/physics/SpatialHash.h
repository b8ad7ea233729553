// A spatial hash for the physics library that clears only the cells it filled.
#pragma once

#include <chipmunk/chipmunk.h>

namespace eng {

/// The physics library's own spatial hash walks every one of its cells at the start of every
/// step to empty them, however few shapes there are; with a table sized for a field full of balls
/// that walk was the largest single cost of a round. This index keeps the library's hash exactly
/// (the same cells, the same table size, the same chains in the same order, the same stamps), so
/// it reports the same pairs in the same order and a seeded round plays the same, but it
/// remembers which cells it filled and empties only those.
///
/// Made and freed like the library's indexes (cpSpatialIndexFree); `count` is rounded up to the
/// table size the library would pick. Null when `count` is beyond the sizes known here (over
/// 98317 cells): the library's own hash serves then.
cpSpatialIndex* newSpatialHash(cpFloat cellSize, int count, cpSpatialIndexBBFunc bbfunc,
                               cpSpatialIndex* staticIndex);

}  // namespace eng
