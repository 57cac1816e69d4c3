# The core's folders depend downwards only, production code never uses the
# white-box test header, nothing outside the core reaches the control's
# private implementation, and the public headers include public headers
# only. Checked when the project is configured and, as the test `layers`, on
# every test run (a changed include does not make CMake configure again):
#   cmake -DTRELVO_SOURCE_DIR=<source dir> -P cmake/TrelvoLayers.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.22)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/TrelvoPublicHeaders.cmake")

# Which core folders each core folder may include from.
set(_trelvo_layer_platform platform)
set(_trelvo_layer_figure figure platform)
set(_trelvo_layer_view view figure platform)
set(_trelvo_layer_interaction interaction view figure platform)
set(_trelvo_layer_io io figure platform)
set(_trelvo_layer_control control interaction io view figure platform)
# The automation server: the member table and what it drives (the type
# library, late-bound calls, the property bag's keys), registration, the
# class factory and the library's entry points.
set(_trelvo_layer_automation automation control interaction io view figure platform)
set(_trelvo_layer_testing testing automation control interaction io view figure platform)

function(_trelvo_core_includes file out)
  file(STRINGS "${file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"trelvo/[a-z]+/")
  set(_folders "")
  foreach(_l IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"trelvo/([a-z]+)/.*" "\\1" _f "${_l}")
    list(APPEND _folders "${_f}")
  endforeach()
  set(${out} "${_folders}" PARENT_SCOPE)
endfunction()

function(trelvo_check_layers root)
  set(_problems "")
  file(GLOB _layers RELATIVE "${root}/src/trelvo" "${root}/src/trelvo/*")
  foreach(_layer IN LISTS _layers)
    if(NOT IS_DIRECTORY "${root}/src/trelvo/${_layer}")
      continue()
    endif()
    if(NOT DEFINED _trelvo_layer_${_layer})
      list(APPEND _problems "src/trelvo/${_layer}: a core folder with no place among the layers")
      continue()
    endif()
    file(GLOB_RECURSE _files "${root}/src/trelvo/${_layer}/*.h" "${root}/src/trelvo/${_layer}/*.cpp")
    foreach(_f IN LISTS _files)
      _trelvo_core_includes("${_f}" _used)
      foreach(_u IN LISTS _used)
        if(NOT _u IN_LIST _trelvo_layer_${_layer})
          file(RELATIVE_PATH _rel "${root}" "${_f}")
          list(APPEND _problems "${_rel} includes trelvo/${_u}/, above ${_layer}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  # Production code: the libraries, the viewer, the Designer plugin, the examples.
  file(GLOB_RECURSE _production
    "${root}/src/*.h" "${root}/src/*.cpp" "${root}/app/*.h" "${root}/app/*.cpp"
    "${root}/designer/*.h" "${root}/designer/*.cpp" "${root}/examples/*.h" "${root}/examples/*.cpp")
  foreach(_f IN LISTS _production)
    if(_f MATCHES "/src/trelvo/testing/")
      continue()
    endif()
    _trelvo_core_includes("${_f}" _used)
    file(RELATIVE_PATH _rel "${root}" "${_f}")
    if("testing" IN_LIST _used)
      list(APPEND _problems "${_rel} includes trelvo/testing/, which is for tests only")
    endif()
    if(NOT _rel MATCHES "^src/trelvo/")
      file(STRINGS "${_f}" _private REGEX "^[ \t]*#[ \t]*include[ \t]*\"trelvo/control/TrelvoctlPrivate\\.h\"")
      if(_private)
        list(APPEND _problems "${_rel} includes the control's private implementation, which is the core's own")
      endif()
    endif()
  endforeach()
  if(_problems)
    list(JOIN _problems "\n  " _text)
    message(FATAL_ERROR "Layering broken:\n  ${_text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  trelvo_check_layers("${TRELVO_SOURCE_DIR}")
  trelvo_check_public_headers("${TRELVO_SOURCE_DIR}")
endif()
