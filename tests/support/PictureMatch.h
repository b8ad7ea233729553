// Test helper: how far one picture is from another, as the renderers are held to each other.
#pragma once

#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace testing_support {

/// The mean difference per channel over the whole picture, and the worst cell of a grid of
/// mean colours, both in percent of full scale.
struct PictureDifference {
    double meanPercent = 100.0;
    double worstCellPercent = 100.0;

    std::string describe() const {
        std::ostringstream out;
        out << "mean " << meanPercent << " % per channel, worst cell " << worstCellPercent << " %";
        return out.str();
    }
};

/// How far `b` is from `a` (the same size, else everything is off), over a grid of `columns`
/// x `rows` cells.
inline PictureDifference pictureDifference(const eng::Image& a, const eng::Image& b,
                                           int columns = 27, int rows = 48) {
    PictureDifference result;
    if (a.width != b.width || a.height != b.height || a.empty()) return result;
    double total = 0.0;
    for (size_t i = 0; i < a.rgba.size(); ++i) total += std::abs(a.rgba[i] - b.rgba[i]);
    result.meanPercent = total / static_cast<double>(a.rgba.size()) / 255.0 * 100.0;
    result.worstCellPercent = 0.0;
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < columns; ++cx) {
            const int x0 = cx * a.width / columns, x1 = (cx + 1) * a.width / columns;
            const int y0 = cy * a.height / rows, y1 = (cy + 1) * a.height / rows;
            double sumA[3] = {0, 0, 0}, sumB[3] = {0, 0, 0};
            int count = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x, ++count) {
                    const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
                    for (int c = 0; c < 3; ++c) {
                        sumA[c] += a.rgba[at + c];
                        sumB[c] += b.rgba[at + c];
                    }
                }
            }
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const double off = std::abs(sumA[c] - sumB[c]) / count / 255.0 * 100.0;
                result.worstCellPercent = std::max(result.worstCellPercent, off);
            }
        }
    }
    return result;
}

/// The GPU's picture is held to the processor's: at most 1.5 % per channel on the whole, no
/// cell of the 27 x 48 grid more than 8 % off.
inline ::testing::AssertionResult picturesMatch(const eng::Image& reference,
                                                const eng::Image& drawn) {
    PictureDifference d = pictureDifference(reference, drawn);
    if (d.meanPercent <= 1.5 && d.worstCellPercent <= 8.0) {
        return ::testing::AssertionSuccess() << d.describe();
    }
    return ::testing::AssertionFailure() << d.describe();
}

}  // namespace testing_support
