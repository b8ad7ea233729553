# Lists the symbols LIBRARY defines for the dynamic linker (nm -D --defined-only) and fails on any
# that is not an entry point, or on an entry point the JVM would look for and not find.
cmake_minimum_required(VERSION 3.16)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(symbols "")
set(strays "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
    set(symbol "${CMAKE_MATCH_1}")
    list(APPEND symbols "${symbol}")
    if(NOT symbol MATCHES "^(JNI_OnLoad|JNI_OnUnload|Java_[A-Za-z0-9_]+)$")
      list(APPEND strays "${symbol}")
    endif()
  endif()
endforeach()
list(LENGTH symbols count)
message(STATUS "${count} exported: ${symbols}")
if(strays)
  message(FATAL_ERROR "exported but no entry point: ${strays}")
endif()
foreach(needed
    JNI_OnLoad JNI_OnUnload
    Java_com_ravine_quobo_GameLib_start Java_com_ravine_quobo_GameLib_frame
    Java_com_ravine_quobo_GameLib_touch Java_com_ravine_quobo_GameLib_stop
    Java_com_ravine_quobo_GameLib_resize Java_com_ravine_quobo_GameLib_surfaceLost
    Java_com_ravine_quobo_GameLib_takeOverGameThread
    Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult
    Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack)
  if(NOT needed IN_LIST symbols)
    message(FATAL_ERROR "entry point missing: ${needed}")
  endif()
endforeach()
