// One movement of an animation: its length, loop and blend settings and the frames of its bones.
#pragma once

#include "engine/anim/MovementBoneData.h"

#include <string>
#include <vector>

namespace eng {

struct MovementData {
    std::string name;
    int duration = 0;  ///< frames at the file's fps
    bool loop = true;
    int blend = 0;  ///< frames over which the previous pose blends into this movement
    std::vector<MovementBoneData> bones;

    /// The frames this movement gives the bone, or null when it does not animate it.
    const MovementBoneData* getMovementBoneData(const std::string& boneName) const {
        for (const MovementBoneData& bone : bones) {
            if (bone.name == boneName) return &bone;
        }
        return nullptr;
    }
};

}  // namespace eng
