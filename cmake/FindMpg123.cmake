# libmpg123, the MP3 decoder: Debian's libmpg123-dev ships only a pkg-config file, and the web
# prefix's build a CMake package; finding the header and the library serves both.
find_path(MPG123_INCLUDE_DIR mpg123.h)
find_library(MPG123_LIBRARY mpg123)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Mpg123 DEFAULT_MSG MPG123_LIBRARY MPG123_INCLUDE_DIR)
if(Mpg123_FOUND AND NOT TARGET Mpg123::Mpg123)
  add_library(Mpg123::Mpg123 UNKNOWN IMPORTED)
  set_target_properties(Mpg123::Mpg123 PROPERTIES
    IMPORTED_LOCATION "${MPG123_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MPG123_INCLUDE_DIR}")
endif()
