# The static libraries of the web prefix under the names the project links by. Their CMake
# files define only the static targets (SDL2::SDL2-static, SDL2_image::SDL2_image-static...);
# linking those by target keeps emcc from taking "-lSDL2_ttf" for one of its own downloads.
# The image and font libraries' own dependencies first, for their CMake files to link.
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
