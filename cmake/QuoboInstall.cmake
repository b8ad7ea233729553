# Installing quobo and packaging it as a .deb.
#
#   cmake --install build --prefix /usr/local     # or any folder
#   cd build && cpack -G DEB                        # quobo_VERSION_ARCH.deb
#
# Layout under the prefix: bin/quobo, the game's files in share/quobo (found by the binary from
# its own folder), the desktop entry, the icon theme's PNGs and the AppStream metadata with a
# screenshot the game draws of its own menu while building.
include(GNUInstallDirs)

set(QUOBO_APP_ID "com.ravine.quobo")
# Software centres only show screenshots from the web: this is the address the installed
# share/quobo/screenshots/ folder is published under. Packagers set it to their own.
set(QUOBO_MEDIA_URL "https://quobo.invalid/screenshots" CACHE STRING
    "Web folder the AppStream metadata points to for share/quobo/screenshots/")

install(TARGETS quobo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The icons are generated beside the game's files but belong to the icon theme.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quobo
        PATTERN "icons" EXCLUDE)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/icons/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/dist/${QUOBO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/dist/quobo.6 ${CMAKE_CURRENT_BINARY_DIR}/quobo.6 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quobo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The release date is the last commit's, so the same sources give the same metadata.
set(QUOBO_RELEASE_DATE "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs
                  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                  OUTPUT_VARIABLE QUOBO_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
if(NOT QUOBO_RELEASE_DATE)
  string(TIMESTAMP QUOBO_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/dist/${QUOBO_APP_ID}.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/${QUOBO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUOBO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The screenshot is the game's own first-run menu, drawn headless with a fixed seed.
set(QUOBO_SCREENSHOT ${CMAKE_CURRENT_BINARY_DIR}/screenshots/menu.png)
set(QUOBO_SCREENSHOT_DATA ${CMAKE_CURRENT_BINARY_DIR}/screenshot-data)
add_custom_command(
  OUTPUT ${QUOBO_SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUOBO_SCREENSHOT_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
          $<TARGET_FILE:quobo> --headless --frames 90 --seed 1
          --data-dir ${QUOBO_SCREENSHOT_DATA} --assets ${CMAKE_CURRENT_SOURCE_DIR}/assets
          --screenshot ${QUOBO_SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUOBO_SCREENSHOT_DATA}
  DEPENDS quobo
  COMMENT "Drawing the menu screenshot for the AppStream metadata")
add_custom_target(quobo_screenshot ALL DEPENDS ${QUOBO_SCREENSHOT})
install(FILES ${QUOBO_SCREENSHOT} DESTINATION ${CMAKE_INSTALL_DATADIR}/quobo/screenshots)

# The .deb: its dependencies are the shared libraries the binary links, as dpkg-shlibdeps finds
# them, so nothing of the build or the tests comes along.
set(CPACK_PACKAGE_NAME "quobo")
set(CPACK_PACKAGE_VENDOR "Ravine")
set(CPACK_PACKAGE_CONTACT "Quobo developers <quobo@ravine.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait ball shooter: bounce balls to break numbered bricks")
# The extended description, in lines Debian's tools show as they are.
set(CPACK_PACKAGE_DESCRIPTION "Drag down to aim, release, and a stream of balls flies up through
numbered bricks on a seven-column field. Each hit counts a brick down; items
give more balls, coins, row and column beams or a new direction. The field
moves down a row every turn, and a round ends when a brick reaches the bottom
or its 30 minutes run out.
.
Coins buy balls and heroes in the shops or a draw in the lottery. The game
keeps its best levels on a local board and draws with OpenGL ES 2 or with its
own software filler.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quobo.invalid/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Labels fall back to the engine's default font without these, so they are only recommended.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-freefont-ttf | fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
# The changelog carries the release date in Debian's form.
string(TIMESTAMP QUOBO_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
if(QUOBO_RELEASE_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
  execute_process(COMMAND date -u -R -d "${QUOBO_RELEASE_DATE}"
                  OUTPUT_VARIABLE QUOBO_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
set(CPACK_QUOBO_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog.in ${CPACK_QUOBO_CHANGELOG} @ONLY)
set(CPACK_QUOBO_DIST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/dist)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/dist/DebLayout.cmake)
include(CPack)

# Installs into a temporary prefix and runs the installed binary from another folder.
if(QUOBO_TESTS)
  add_test(NAME QuoboInstall.IntoATemporaryPrefixAndRunFromElsewhere
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/install-check.sh ${CMAKE_BINARY_DIR})
endif()
