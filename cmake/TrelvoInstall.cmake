# What `cmake --install` puts under the prefix: the libraries, their public
# headers (as trelvo/... and trelvo-qt/... under include/), the viewer, the sample
# figures, the CMake package and pkg-config files, the Designer plugin, and
# the API documentation when it has been built.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TRELVO_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Trelvo" CACHE STRING
  "Where to install the CMake package files (relative paths are under the install prefix)")

# Installed binaries find the libraries relative to themselves, so any prefix
# (a staging directory too) works without LD_LIBRARY_PATH.
function(trelvo_install_rpath target dir)
  if(IS_ABSOLUTE "${dir}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(_rpath "${CMAKE_INSTALL_FULL_LIBDIR}")
  else()
    file(RELATIVE_PATH _rel "/${dir}" "/${CMAKE_INSTALL_LIBDIR}")
    string(REGEX REPLACE "/+$" "" _rel "${_rel}")
    if(_rel)
      set(_rpath "$ORIGIN/${_rel}")
    else()
      set(_rpath "$ORIGIN")
    endif()
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${_rpath}")
endfunction()

set(_trelvo_libraries trelvo)
set(TRELVO_PACKAGE_HAS_QT FALSE)
if(TARGET trelvo-qt)
  list(APPEND _trelvo_libraries trelvo-qt)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  set(TRELVO_PACKAGE_HAS_QT TRUE)
  # A host needs at least the Qt minor release the library was built with.
  set(TRELVO_PACKAGE_QT_VERSION "${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR}")
endif()
foreach(_lib IN LISTS _trelvo_libraries)
  trelvo_install_rpath(${_lib} "${CMAKE_INSTALL_LIBDIR}")
endforeach()

install(TARGETS ${_trelvo_libraries} EXPORT TrelvoTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
# The public headers, by the list in TrelvoPublicHeaders.cmake; the
# libraries' own headers stay out. The package check compiles every
# installed header alone and finds exactly this list under include/.
include("${CMAKE_CURRENT_LIST_DIR}/TrelvoPublicHeaders.cmake")
function(trelvo_install_headers)
  foreach(_h IN LISTS ARGN)
    get_filename_component(_dir "${_h}" DIRECTORY)
    install(FILES "${PROJECT_SOURCE_DIR}/src/${_h}" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${_dir}"
      COMPONENT Development)
  endforeach()
endfunction()
trelvo_install_headers(${TRELVO_PUBLIC_HEADERS})
install(FILES "${PROJECT_BINARY_DIR}/include/trelvo/Version.h" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/trelvo"
  COMPONENT Development)
set(_installed_headers ${TRELVO_PUBLIC_HEADERS} trelvo/Version.h)
if(TARGET trelvo-qt)
  trelvo_install_headers(${TRELVO_QT_PUBLIC_HEADERS})
  get_target_property(_fragments trelvo-qt TRELVO_INSTALLED_FRAGMENTS)
  install(FILES ${_fragments} DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/trelvo-qt" COMPONENT Development)
  list(APPEND _installed_headers ${TRELVO_QT_PUBLIC_HEADERS})
  foreach(_f IN LISTS _fragments)
    get_filename_component(_name "${_f}" NAME)
    list(APPEND _installed_headers "trelvo-qt/${_name}")
  endforeach()
endif()
# For the package check: what include/ must hold, and nothing else.
list(SORT _installed_headers)
string(REPLACE ";" "\n" _header_lines "${_installed_headers}")
file(WRITE "${PROJECT_BINARY_DIR}/package/public-headers.txt" "${_header_lines}\n")

# The trelvo program and, beside it, the viewer program it starts.
foreach(_program trelvo-front trelvo-viewer)
  if(TARGET ${_program})
    trelvo_install_rpath(${_program} "${CMAKE_INSTALL_BINDIR}")
    install(TARGETS ${_program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
  endif()
endforeach()
if(TARGET trelvo-viewer)
  install(FILES "${PROJECT_SOURCE_DIR}/app/trelvo.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
    COMPONENT Runtime)
  install(FILES "${PROJECT_SOURCE_DIR}/app/trelvo.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    COMPONENT Runtime)
endif()
install(DIRECTORY "${PROJECT_SOURCE_DIR}/samples/" DESTINATION "${CMAKE_INSTALL_DATADIR}/trelvo/samples"
  COMPONENT Runtime)

if(TARGET trelvo-designer)
  trelvo_install_rpath(trelvo-designer "${TRELVO_DESIGNER_PLUGIN_DIR}")
  install(TARGETS trelvo-designer LIBRARY DESTINATION "${TRELVO_DESIGNER_PLUGIN_DIR}" COMPONENT Designer)
endif()

# The CMake package.
install(EXPORT TrelvoTargets NAMESPACE Trelvo:: DESTINATION "${TRELVO_INSTALL_CMAKEDIR}"
  COMPONENT Development)
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/TrelvoConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/TrelvoConfig.cmake"
  INSTALL_DESTINATION "${TRELVO_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/TrelvoConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/TrelvoConfig.cmake" "${PROJECT_BINARY_DIR}/package/TrelvoConfigVersion.cmake"
  DESTINATION "${TRELVO_INSTALL_CMAKEDIR}" COMPONENT Development)

# pkg-config files. The prefix is the one given at install time
# (`cmake --install --prefix`), so they are written then.
function(trelvo_install_pkgconfig name)
  foreach(_kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${_kind}}")
      set(TRELVO_PC_${_kind} "${CMAKE_INSTALL_${_kind}}")
    else()
      set(TRELVO_PC_${_kind} "\${prefix}/${CMAKE_INSTALL_${_kind}}")
    endif()
  endforeach()
  set(TRELVO_PC_PREFIX "@CMAKE_INSTALL_PREFIX@") # filled in at install time
  set(_template "${PROJECT_BINARY_DIR}/package/${name}.pc.in")
  set(_file "${PROJECT_BINARY_DIR}/package/${name}.pc")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.pc.in" "${_template}" @ONLY)
  install(CODE "configure_file(\"${_template}\" \"${_file}\" @ONLY)" COMPONENT Development)
  install(FILES "${_file}" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)
endfunction()
foreach(_lib IN LISTS _trelvo_libraries)
  trelvo_install_pkgconfig(${_lib})
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/TrelvoDocs.cmake")
