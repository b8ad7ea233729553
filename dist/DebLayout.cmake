# Run by CPack on the staged files of the .deb, before they are packed: what a Debian package of
# a game looks like, where a plain install keeps the usual layout. The binary goes to /usr/games
# (it finds its files as ../share/quobo from there too), the manual page is compressed, and the
# copyright file and the changelog (a native package's) go where Debian looks for them.
file(GLOB_RECURSE staged_binary "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/quobo")
if(NOT staged_binary)
  message(FATAL_ERROR "deb layout: no staged bin/quobo under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
list(GET staged_binary 0 binary)
get_filename_component(bin_dir "${binary}" DIRECTORY)
get_filename_component(usr "${bin_dir}" DIRECTORY)
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${binary}" "${usr}/games/quobo")
file(REMOVE_RECURSE "${bin_dir}")

set(doc "${usr}/share/doc/quobo")
file(MAKE_DIRECTORY "${doc}")
configure_file("${CPACK_QUOBO_DIST_DIR}/copyright" "${doc}/copyright" COPYONLY)
configure_file("${CPACK_QUOBO_CHANGELOG}" "${doc}/changelog" COPYONLY)
foreach(page "${doc}/changelog" "${usr}/share/man/man6/quobo.6")
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "deb layout: cannot compress ${page}")
  endif()
endforeach()
