// Whether a window's display has GL drawn by a graphics card, or could only leave it to the
// processor.
#pragma once

struct SDL_Window;

namespace eng {

/// True when GL on `window`'s display could only be drawn by the processor: an X server that
/// offers neither direct rendering (DRI3, DRI2) nor a GL of its own (NVIDIA's), as a virtual
/// frame buffer, a remote display or a machine without a graphics driver are. False on every
/// other display, and whenever it cannot tell.
bool glOnlyOnProcessor(SDL_Window* window);

}  // namespace eng
