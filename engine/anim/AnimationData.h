// The movements of one armature, in file order, played by index or by name.
#pragma once

#include "engine/anim/MovementData.h"

#include <string>
#include <vector>

namespace eng {

struct AnimationData {
    std::string name;
    float fps = 60.0f;                       ///< frames per second of every movement
    std::vector<std::string> movementNames;  ///< file order; index i names movements[i]
    std::vector<MovementData> movements;

    int getMovementCount() const { return static_cast<int>(movements.size()); }
    /// The movement of that name, or null.
    const MovementData* getMovement(const std::string& movementName) const {
        for (const MovementData& movement : movements) {
            if (movement.name == movementName) return &movement;
        }
        return nullptr;
    }
    /// The movement at that index, or null when out of range.
    const MovementData* getMovementByIndex(int index) const {
        if (index < 0 || index >= getMovementCount()) return nullptr;
        return &movements[static_cast<size_t>(index)];
    }
};

}  // namespace eng
