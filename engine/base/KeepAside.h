// Keeping a damaged file out of the way: renamed under a new name, never deleted.
#pragma once

#include <string>
#include <vector>

namespace eng {

/// Renames `path` (and each of `path` + suffix in `companions` that exists, such as a
/// database's "-wal") to "<path>.corrupt-<YYYYmmdd-HHMMSS>[-n]", the first such name nobody uses
/// yet. Nothing is deleted. True with `aside` set to the new name; false with `error` saying why
/// (the caller must then leave `path` alone).
bool keepAside(const std::string& path, const std::vector<std::string>& companions,
               std::string& aside, std::string& error);

/// The local time now as "YYYYmmdd-HHMMSS": what a name kept aside is told apart by.
std::string asideStamp();

}  // namespace eng
