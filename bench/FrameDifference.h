// How far a drawn frame is from the reference frame of the same scene, as the renderers are held
// to each other.
#pragma once

#include "engine/render/Renderer.h"

#include <string>

/// The mean difference of the channels over the whole frame and the worst cell of a grid of
/// mean colours, in percent of full scale; every figure is 100 when the sizes differ. Measured as
/// the renderer tests measure it, so a bench and a test agree on what matches.
struct FrameDifference {
    static constexpr int GRID_COLUMNS = 27;
    static constexpr int GRID_ROWS = 48;
    /// A frame may differ from its reference by this much in each channel on the whole...
    static constexpr double MOST_MEAN_PERCENT = 1.5;
    /// ...and by this much in any cell of the grid, so a small part drawn wrong still shows.
    static constexpr double MOST_CELL_PERCENT = 8.0;

    double meanPercent = 100.0;  // over every channel of every pixel
    double channelMeanPercent[4] = {100.0, 100.0, 100.0, 100.0};  // red, green, blue, alpha apart
    double worstCellPercent = 100.0;
    int worstCellColumn = 0;
    int worstCellRow = 0;
    bool sizesDiffer = true;

    /// How far `frame` is from `reference`.
    static FrameDifference between(const eng::Image& reference, const eng::Image& frame);
    bool withinTolerance() const;
    /// One line with every figure, for a log or a bench's error.
    std::string describe() const;
};
