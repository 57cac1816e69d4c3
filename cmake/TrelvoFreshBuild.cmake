# Builds one target alone in a new build folder with Unix Makefiles, the
# generator that makes no folders for a command's outputs: what a target
# generates must make its own folder. The test `fresh-build-folder`:
#   cmake -DTRELVO_SOURCE_DIR=<source> -DTRELVO_WORK_DIR=<new folder> -DTRELVO_TARGET=<target>
#         -DTRELVO_CXX_COMPILER=<compiler> -P cmake/TrelvoFreshBuild.cmake
cmake_minimum_required(VERSION 3.22)
foreach(_v TRELVO_SOURCE_DIR TRELVO_WORK_DIR TRELVO_TARGET TRELVO_CXX_COMPILER)
  if(NOT ${_v})
    message(FATAL_ERROR "${_v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${TRELVO_WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${TRELVO_SOURCE_DIR}" -B "${TRELVO_WORK_DIR}" -G "Unix Makefiles"
          -DCMAKE_CXX_COMPILER=${TRELVO_CXX_COMPILER} -DTRELVO_WITH_QT=OFF -DTRELVO_TESTS=OFF -DTRELVO_BENCH=OFF
  RESULT_VARIABLE _configured OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
if(NOT _configured EQUAL 0)
  message(FATAL_ERROR "configuring a fresh build folder failed:\n${_log}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${TRELVO_WORK_DIR}" --target "${TRELVO_TARGET}"
  RESULT_VARIABLE _built OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
if(NOT _built EQUAL 0)
  message(FATAL_ERROR "${TRELVO_TARGET}, built alone in a fresh build folder, failed:\n${_log}")
endif()
file(REMOVE_RECURSE "${TRELVO_WORK_DIR}")
