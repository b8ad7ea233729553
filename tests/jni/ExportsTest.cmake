# libquobo.so exports its JNI entry points and nothing else.
if(NOT TARGET quobo_library)
  return()
endif()
add_test(NAME LibraryExportsOnlyEntryPoints
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:quobo_library>
          -P ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
