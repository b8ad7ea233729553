# The Android app's plain-Java classes (no android.* in them) on the desktop JVM. The rest of the
# app needs the Android SDK, which these machines do not have.
find_package(Java 11 COMPONENTS Runtime Development)
if(NOT Java_FOUND)
  message(STATUS "AndroidAppJvm: no JDK, the app's plain-Java classes are not tested")
  return()
endif()
include(UseJava)

set(QUOBO_APP_JAVA ${CMAKE_SOURCE_DIR}/android/app/src/main/java/com/ravine/quobo)
# Java 11, as Gradle compiles them, with every warning an error.
set(CMAKE_JAVA_COMPILE_FLAGS --release 11 -Xlint:all -Werror)
add_jar(quobo_android_app_jvm_test
  SOURCES
    ${QUOBO_APP_JAVA}/AssetFolder.java
    ${QUOBO_APP_JAVA}/GameStop.java
    ${QUOBO_APP_JAVA}/sdk/VideoAnswer.java
    ${CMAKE_CURRENT_LIST_DIR}/AndroidAppJvmTest.java
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_target_property(QUOBO_ANDROID_APP_TEST_JAR quobo_android_app_jvm_test JAR_FILE)

add_test(NAME AndroidAppJvm
  COMMAND ${Java_JAVA_EXECUTABLE} -Xrs -XX:+UseSerialGC -Xmx64m
          -cp "${QUOBO_ANDROID_APP_TEST_JAR}" com.ravine.quobo.AndroidAppJvmTest
          ${CMAKE_SOURCE_DIR}/assets ${CMAKE_CURRENT_BINARY_DIR}/android-app-scratch)
set_tests_properties(AndroidAppJvm PROPERTIES TIMEOUT 120)
