// Test helper: how far one frame is from another, pixel by pixel and as the eye sees it.
#pragma once

#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace testing_support {

struct FrameDifference {
    /// Pixels with some channel (alpha included) more than the tolerance off, and the largest
    /// difference of any channel.
    int pixelsOff = 0;
    int largestOff = 0;
    int firstOffX = -1, firstOffY = -1;
    /// The mean difference of the worst colour channel over the whole frame, in percent of 255.
    double meanPercent = 0;
    /// The worst difference between the mean colours of one grid cell, in percent of 255.
    double worstCellPercent = 0;
    int worstCellColumn = -1, worstCellRow = -1;
};

inline std::ostream& operator<<(std::ostream& out, const FrameDifference& d) {
    return out << d.pixelsOff << " pixels off (first at " << d.firstOffX << ", " << d.firstOffY
               << ", largest " << d.largestOff << "), mean " << d.meanPercent << " %, worst cell "
               << d.worstCellPercent << " % at column " << d.worstCellColumn << " row "
               << d.worstCellRow;
}

/// Compares two frames of one size: every pixel within `tolerance`, the mean of each of red,
/// green and blue, and the mean colours of a grid of `columns` x `rows` cells.
inline FrameDifference compareFrames(const eng::Image& reference, const eng::Image& other,
                                     int tolerance = 0, int columns = 27, int rows = 48) {
    FrameDifference d;
    if (reference.width != other.width || reference.height != other.height || reference.empty()) {
        ADD_FAILURE() << "frames of " << reference.width << "x" << reference.height << " and "
                      << other.width << "x" << other.height << " do not compare";
        d.pixelsOff = -1;
        return d;
    }
    const int width = reference.width, height = reference.height;
    double sums[3] = {0, 0, 0};
    // Per cell and channel: the sum of the reference and of the other.
    std::vector<double> cells(static_cast<size_t>(columns) * rows * 6, 0.0);
    std::vector<int> cellPixels(static_cast<size_t>(columns) * rows, 0);
    for (int y = 0; y < height; ++y) {
        const int row = y * rows / height;
        for (int x = 0; x < width; ++x) {
            const int column = x * columns / width;
            const size_t at = (static_cast<size_t>(y) * width + x) * 4;
            const uint8_t* a = &reference.rgba[at];
            const uint8_t* b = &other.rgba[at];
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
            if (worst > tolerance) {
                if (d.pixelsOff == 0) {
                    d.firstOffX = x;
                    d.firstOffY = y;
                }
                ++d.pixelsOff;
            }
            d.largestOff = std::max(d.largestOff, worst);
            const size_t cell = static_cast<size_t>(row) * columns + column;
            for (int c = 0; c < 3; ++c) {
                sums[c] += std::abs(a[c] - b[c]);
                cells[cell * 6 + c] += a[c];
                cells[cell * 6 + 3 + c] += b[c];
            }
            ++cellPixels[cell];
        }
    }
    const double pixels = static_cast<double>(width) * height;
    for (double sum : sums) d.meanPercent = std::max(d.meanPercent, sum / pixels / 255.0 * 100.0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t cell = static_cast<size_t>(row) * columns + column;
            if (cellPixels[cell] == 0) continue;
            for (int c = 0; c < 3; ++c) {
                double off = std::abs(cells[cell * 6 + c] - cells[cell * 6 + 3 + c]) /
                             cellPixels[cell] / 255.0 * 100.0;
                if (off > d.worstCellPercent) {
                    d.worstCellPercent = off;
                    d.worstCellColumn = column;
                    d.worstCellRow = row;
                }
            }
        }
    }
    return d;
}

/// A GPU's frame is held to the processor's: at most 1.5 % per channel over the whole frame, no
/// cell of the 27 x 48 grid more than 8 % off.
inline ::testing::AssertionResult matchesTheReference(const eng::Image& reference,
                                                      const eng::Image& drawn) {
    FrameDifference d = compareFrames(reference, drawn, 255);
    if (d.pixelsOff >= 0 && d.meanPercent <= 1.5 && d.worstCellPercent <= 8.0) {
        return ::testing::AssertionSuccess() << d;
    }
    return ::testing::AssertionFailure() << d;
}

}  // namespace testing_support
