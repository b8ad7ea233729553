// How far a drawn frame is from its reference.
#include "FrameDifference.h"

#include <cstdio>
#include <cstdlib>

FrameDifference FrameDifference::between(const eng::Image& reference, const eng::Image& frame) {
    FrameDifference result;
    const size_t bytes = static_cast<size_t>(reference.width) * reference.height * 4;
    if (reference.empty() || reference.width != frame.width || reference.height != frame.height ||
        reference.rgba.size() < bytes || frame.rgba.size() < bytes) {
        return result;
    }
    result.sizesDiffer = false;
    double totals[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < bytes; ++i) totals[i % 4] += std::abs(reference.rgba[i] - frame.rgba[i]);
    const double pixels = static_cast<double>(bytes / 4);
    for (int c = 0; c < 4; ++c) result.channelMeanPercent[c] = totals[c] / pixels / 255.0 * 100.0;
    result.meanPercent =
        (totals[0] + totals[1] + totals[2] + totals[3]) / (pixels * 4) / 255.0 * 100.0;

    // Cells compare mean colours: a texel or two shifted inside a cell costs nothing, a part of
    // the picture missing or drawn from the wrong texture costs most of the cell.
    result.worstCellPercent = 0.0;
    const int width = reference.width, height = reference.height;
    for (int row = 0; row < GRID_ROWS; ++row) {
        const int y0 = row * height / GRID_ROWS, y1 = (row + 1) * height / GRID_ROWS;
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const int x0 = column * width / GRID_COLUMNS, x1 = (column + 1) * width / GRID_COLUMNS;
            double sumReference[3] = {0, 0, 0}, sumFrame[3] = {0, 0, 0};
            int count = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x, ++count) {
                    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
                    for (int c = 0; c < 3; ++c) {
                        sumReference[c] += reference.rgba[at + c];
                        sumFrame[c] += frame.rgba[at + c];
                    }
                }
            }
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const double off = std::abs(sumReference[c] - sumFrame[c]) / count / 255.0 * 100.0;
                if (off > result.worstCellPercent) {
                    result.worstCellPercent = off;
                    result.worstCellColumn = column;
                    result.worstCellRow = row;
                }
            }
        }
    }
    return result;
}

bool FrameDifference::withinTolerance() const {
    // Each channel on its own, as the renderer tests hold frames: a picture off in one colour
    // must not pass on the others' closeness.
    if (sizesDiffer || worstCellPercent > MOST_CELL_PERCENT) return false;
    for (double channel : channelMeanPercent) {
        if (channel > MOST_MEAN_PERCENT) return false;
    }
    return true;
}

std::string FrameDifference::describe() const {
    if (sizesDiffer) return "the frame's size differs from the reference's (or there is none)";
    char text[200];
    std::snprintf(text, sizeof text,
                  "mean %.2f %% (at most %.1f; r g b a apart %.2f %.2f %.2f %.2f), worst cell "
                  "%.2f %% at column %d row %d of %dx%d (at most %.1f)",
                  meanPercent, MOST_MEAN_PERCENT, channelMeanPercent[0], channelMeanPercent[1],
                  channelMeanPercent[2], channelMeanPercent[3], worstCellPercent, worstCellColumn,
                  worstCellRow, GRID_COLUMNS, GRID_ROWS, MOST_CELL_PERCENT);
    return text;
}
