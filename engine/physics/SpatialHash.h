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
/// The group an object's pairs are filtered by, as the library's shape filter has it: two
/// objects sharing a group other than CP_NO_GROUP never meet.
using SpatialHashGroupFunc = cpGroup (*)(void* obj);

/// Made and freed like the library's indexes (cpSpatialIndexFree); `count` is rounded up to the
/// table size the library would pick. Null when `count` is beyond the sizes known here (over
/// 98317 cells): the library's own hash serves then.
///
/// With `groupOf`, the rebuild of every step (cpSpatialIndexReindexQuery) hands over no pair of
/// objects sharing a group (other than CP_NO_GROUP) while every object put back before them
/// shares it: the pairs a filter by group would pass are still all handed over, in the library's
/// order, but a field of objects that all share one group costs no search among them.
cpSpatialIndex* newSpatialHash(cpFloat cellSize, int count, cpSpatialIndexBBFunc bbfunc,
                               cpSpatialIndex* staticIndex, SpatialHashGroupFunc groupOf = nullptr);

}  // namespace eng
