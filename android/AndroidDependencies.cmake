# Included by the Android build at the end of the root project() (CMAKE_PROJECT_INCLUDE), once
# the NDK's toolchain has named the ABI: the engine's libraries, built for each ABI, are found
# under QUOBO_ANDROID_PREFIX/<abi>.
if(QUOBO_ANDROID_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${QUOBO_ANDROID_PREFIX}/${ANDROID_ABI}")
endif()
