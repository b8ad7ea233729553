// The registry of skeletal animations: loads editor exports and hands out their data by name.
#pragma once

#include "engine/anim/AnimationData.h"
#include "engine/anim/ArmatureData.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace eng {

/// Holds every armature and animation registered for the process. Data handed to armatures
/// is shared, so an armature keeps its data even when the registry is cleared.
class ArmatureDataManager {
public:
    /// One per process: an export is read once and its animations asked for by name anywhere.
    static ArmatureDataManager* getInstance();

    /// Registers one export: the sheet picture `imagePath` and sheet `plistPath` (asset names)
    /// and the description `configFilePath`. A description already registered is not read
    /// again. A missing or malformed file (or a display naming a frame the sheet lacks): one
    /// log line naming the file, nothing registered, false.
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);

    /// The armature (animation) of that name, or null. Valid until the registry is cleared
    /// or the name registered again.
    const ArmatureData* getArmatureData(const std::string& name) const;
    const AnimationData* getAnimationData(const std::string& name) const;
    /// The same data as a shared handle, for holders that must outlive the registry entry.
    std::shared_ptr<const ArmatureData> shareArmatureData(const std::string& name) const;
    std::shared_ptr<const AnimationData> shareAnimationData(const std::string& name) const;

    /// Forgets every registered export (tests start afresh).
    void removeAll();

private:
    ArmatureDataManager() = default;

    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    std::map<std::string, std::shared_ptr<const AnimationData>> animations_;
    std::set<std::string> loadedFiles_;  // full paths, so a new assets root reloads
};

}  // namespace eng
