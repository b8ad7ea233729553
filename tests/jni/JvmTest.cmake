# The library on a real JVM: a Java program loads libquobo.so by name and plays through it.
if(NOT TARGET quobo_jar)
  return()
endif()
find_package(Java 11 REQUIRED COMPONENTS Runtime Development)
include(UseJava)

add_jar(quobo_jvm_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameLibJvmTest.java
  INCLUDE_JARS quobo_jar
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_target_property(QUOBO_JAR_FILE quobo_jar JAR_FILE)
get_target_property(QUOBO_JVM_TEST_JAR quobo_jvm_test JAR_FILE)

set(QUOBO_JVM_TEST_ENV "SDL_AUDIODRIVER=dummy" "SDL_VIDEODRIVER=dummy")
if(QUOBO_SANITIZE)
  # A JVM is not built with the sanitizers: their runtimes must come first in the process, and
  # LeakSanitizer would report the JVM's own leaks.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE QUOBO_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
    OUTPUT_VARIABLE QUOBO_UBSAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND QUOBO_JVM_TEST_ENV "LD_PRELOAD=${QUOBO_ASAN_RUNTIME}:${QUOBO_UBSAN_RUNTIME}"
       "ASAN_OPTIONS=detect_leaks=0:handle_segv=0")
endif()

add_test(NAME GameLibJvm
  COMMAND ${Java_JAVA_EXECUTABLE} -Xrs -XX:+UseSerialGC -Xmx64m
          -Djava.library.path=$<TARGET_FILE_DIR:quobo_library>
          -cp "${QUOBO_JAR_FILE}:${QUOBO_JVM_TEST_JAR}"
          GameLibJvmTest ${CMAKE_SOURCE_DIR}/assets ${CMAKE_CURRENT_BINARY_DIR}/jvm-test-data)
# Each run starts from an empty data folder.
add_test(NAME GameLibJvmClean
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/jvm-test-data)
set_tests_properties(GameLibJvmClean PROPERTIES FIXTURES_SETUP quobo_jvm_data)
set_tests_properties(GameLibJvm PROPERTIES
  ENVIRONMENT "${QUOBO_JVM_TEST_ENV}"
  FIXTURES_REQUIRED quobo_jvm_data
  TIMEOUT 120)

# The kept round survives a JVM killed at a random moment after a turn's end.
add_jar(quobo_jvm_round_kill_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameLibRoundKillTest.java
  INCLUDE_JARS quobo_jar
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_target_property(QUOBO_JVM_ROUND_KILL_JAR quobo_jvm_round_kill_test JAR_FILE)
add_test(NAME GameLibJvmRoundKill
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/RoundKillJvm.sh ${Java_JAVA_EXECUTABLE}
          "${QUOBO_JAR_FILE}:${QUOBO_JVM_ROUND_KILL_JAR}" $<TARGET_FILE_DIR:quobo_library>
          ${CMAKE_SOURCE_DIR}/assets ${CMAKE_CURRENT_BINARY_DIR}/jvm-round-kill
          ${CMAKE_SOURCE_DIR}/scripts/round-kill-check.py 3)
set_tests_properties(GameLibJvmRoundKill PROPERTIES
  ENVIRONMENT "${QUOBO_JVM_TEST_ENV}"
  TIMEOUT 180)

# A window of the library's own on a virtual display, drawn through OpenGL ES 2.
add_jar(quobo_jvm_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameLibWindowTest.java
  INCLUDE_JARS quobo_jar
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_target_property(QUOBO_JVM_WINDOW_TEST_JAR quobo_jvm_window_test JAR_FILE)
find_program(QUOBO_XVFB_RUN xvfb-run)
if(QUOBO_XVFB_RUN)
  add_test(NAME GameLibJvmWindow
    COMMAND ${QUOBO_XVFB_RUN} -a -s "-screen 0 800x600x24"
            env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY QUOBO_RENDERER=gles
            ${Java_JAVA_EXECUTABLE} -Xrs -XX:+UseSerialGC -Xmx64m
            -Djava.library.path=$<TARGET_FILE_DIR:quobo_library>
            -cp "${QUOBO_JAR_FILE}:${QUOBO_JVM_WINDOW_TEST_JAR}"
            GameLibWindowTest ${CMAKE_SOURCE_DIR}/assets ${CMAKE_CURRENT_BINARY_DIR}/jvm-window-data)
  # The system's display drivers a real window loads leave leaks the sanitizer cannot name.
  set(QUOBO_JVM_WINDOW_ENV ${QUOBO_JVM_TEST_ENV})
  list(FILTER QUOBO_JVM_WINDOW_ENV EXCLUDE REGEX "^SDL_VIDEODRIVER=")
  # A virtual display has no session bus. Looking for one, the window's bus library forks a
  # launcher out of the JVM's many threads, and in the sanitized build that child could wait for
  # ever on an allocator lock another thread held when it forked: one run in ten hung.
  list(APPEND QUOBO_JVM_WINDOW_ENV "DBUS_SESSION_BUS_ADDRESS=disabled:")
  set_tests_properties(GameLibJvmWindow PROPERTIES
    ENVIRONMENT "${QUOBO_JVM_WINDOW_ENV}"
    PASS_REGULAR_EXPRESSION "host: drawing with OpenGL ES 2 on .*passed: drew a window"
    TIMEOUT 120)
endif()
