# Cross-compiles the project to WebAssembly with Debian's Emscripten, finding the libraries in
# the prefix scripts/web.sh builds them into ($QUOBO_WEB_PREFIX or -DQUOBO_WEB_PREFIX=...).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT QUOBO_WEB_PREFIX)
  set(QUOBO_WEB_PREFIX "$ENV{QUOBO_WEB_PREFIX}")
endif()
if(NOT QUOBO_WEB_PREFIX)
  message(FATAL_ERROR "set QUOBO_WEB_PREFIX to the folder the web libraries are installed in")
endif()
# Environment too, so the compiler checks CMake runs in scratch projects see it.
set(ENV{QUOBO_WEB_PREFIX} "${QUOBO_WEB_PREFIX}")
# First, so its SDL2 is found before the stand-in config in Emscripten's own sysroot, which
# would ask for the SDL2 that emcc downloads.
list(PREPEND CMAKE_FIND_ROOT_PATH "${QUOBO_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${QUOBO_WEB_PREFIX}")

# The JSON library reports bad files by throwing.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# A browser page: no JVM, no tests or benchmarks to run on the host.
set(QUOBO_JNI OFF CACHE BOOL "" FORCE)
set(QUOBO_TESTS OFF CACHE BOOL "" FORCE)
set(QUOBO_BENCH OFF CACHE BOOL "" FORCE)
