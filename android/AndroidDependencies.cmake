# Included by the Android build at the end of the root project() (CMAKE_PROJECT_INCLUDE), once
# the NDK's toolchain has named the ABI: the engine's libraries, built for each ABI by
# scripts/android-deps.sh, are found under QUOBO_ANDROID_PREFIX/<abi>, and nowhere else.
if(NOT QUOBO_ANDROID_PREFIX)
  message(FATAL_ERROR "Android: pass -PQUOBO_ANDROID_PREFIX=<prefix of scripts/android-deps.sh>")
endif()
set(QUOBO_ANDROID_ABI_PREFIX "${QUOBO_ANDROID_PREFIX}/${ANDROID_ABI}")
if(NOT EXISTS "${QUOBO_ANDROID_ABI_PREFIX}")
  message(FATAL_ERROR "Android: no libraries for ${ANDROID_ABI} in ${QUOBO_ANDROID_PREFIX}: "
                      "run scripts/android-deps.sh ${ANDROID_ABI}")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${QUOBO_ANDROID_ABI_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${QUOBO_ANDROID_ABI_PREFIX}")

# The prefix is static only: the libraries' CMake files define only their static targets
# (SDL2::SDL2-static...), so the names the project links by stand for them, as for the page.
# Their own dependencies first (zlib is the NDK's), for those CMake files to link.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
foreach(lib SDL2 SDL2_image SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
