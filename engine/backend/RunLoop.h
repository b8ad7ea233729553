// The frame loop every backend runs: input, tick, pacing.
#pragma once

#include <functional>

namespace eng {

class Backend;

/// Asked after each game frame of a shown frame, with the game frames run so far in it: true
/// runs one more before drawing (input is polled once per shown frame). Every game frame takes
/// the backend's frame time, so game rules count frames as they always do.
using FrameBatch = std::function<bool(int framesRun)>;
/// The batch rule of `runFrames` and `runOneFrame`; none (the default) runs one game frame per
/// shown frame. `maxFrames` still counts shown frames.
void setFrameBatch(FrameBatch batch);

/// Runs up to `maxFrames` frames (-1: until the window closes or the director ends). A frame
/// polls input, then ticks the director with the backend's frame time unless the loop is
/// stopped (a stopped frame ticks nothing and advances no simulated time), then waits for the
/// next frame. Returns the frames run, stopped ones included.
long runFrames(Backend& backend, long maxFrames);

/// Ends a run: drops every scene, schedule and cached texture, sprite frame and animation while
/// the renderer still exists, ends the audio, and unhooks the director's renderer, audio player
/// and store so that their owner may destroy them. A run started after it loads all afresh.
void shutDownEngine();

/// One frame of `runFrames` without the wait, for hosts that own the loop and call back once
/// per frame (a browser page). Returns false, having run no frame, once the window has closed
/// or the director has ended; also false after the frame that ended the director.
bool runOneFrame(Backend& backend);

}  // namespace eng
