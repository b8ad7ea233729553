// Shared set-up of the fuzz targets: a scratch assets root beside the real assets, the input
// written into it as one asset, and the check that every read stays inside the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// Prepares the process once (quiet log, headless director, scratch root whose folders link to
/// the real assets) and returns the scratch root. Every asset read afterwards is checked to lie
/// under it; a read outside aborts the run, so the fuzzer reports it.
const std::string& scratchRoot();

/// Writes the input as the asset `name` ("fuzz/input.json") under the scratch root.
void writeAsset(const std::string& name, const uint8_t* data, size_t size);

/// Runs `n` headless frames of the director.
void frames(int n);

}  // namespace fuzz
