// Asking the X server whether GL could reach a graphics card. Xlib's names stay in this file.
#include "engine/backend/DirectRendering.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace eng {

bool glOnlyOnProcessor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // SDL has Xlib loaded already; asking that copy spares the game a link of its own to it.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return false;
    using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(::dlsym(xlib, "XQueryExtension"));
    // Mesa reaches a card through DRI3 or DRI2, NVIDIA's driver through its own extension;
    // without any of them Mesa can only rasterise on the processor.
    static const char* const CARD_EXTENSIONS[] = {"DRI3", "DRI2", "NV-GLX"};
    // Without the query it cannot tell, and says no.
    bool onProcessor = query != nullptr;
    for (const char* extension : CARD_EXTENSIONS) {
        int opcode = 0;
        int firstEvent = 0;
        int firstError = 0;
        if (onProcessor &&
            query(info.info.x11.display, extension, &opcode, &firstEvent, &firstError)) {
            onProcessor = false;
        }
    }
    ::dlclose(xlib);
    return onProcessor;
#else
    (void)window;
    return false;
#endif
}

}  // namespace eng
