# The API documentation of the public headers: `cmake --build <dir> --target docs`
# writes HTML to <dir>/docs/html. Not part of the default build.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()
set(TRELVO_DOCS_DIR "${PROJECT_BINARY_DIR}/docs")
set(TRELVO_DOCS_FILTERS "")
set(_generated "")
if(TARGET trelvo-qt)
  get_target_property(_generated trelvo-qt TRELVO_INSTALLED_FRAGMENTS)
  set(TRELVO_DOCS_FILTERS "\"*/TrelvoWidget.h=${PROJECT_SOURCE_DIR}/docs/with-generated.sh ${_generated}\"")
endif()
# The installed headers alone (TrelvoPublicHeaders.cmake, included by the install).
set(_trelvo_public_headers "")
foreach(_h IN LISTS TRELVO_PUBLIC_HEADERS)
  list(APPEND _trelvo_public_headers "${PROJECT_SOURCE_DIR}/src/${_h}")
endforeach()
if(TARGET trelvo-qt)
  foreach(_h IN LISTS TRELVO_QT_PUBLIC_HEADERS)
    list(APPEND _trelvo_public_headers "${PROJECT_SOURCE_DIR}/src/${_h}")
  endforeach()
endif()
list(JOIN _trelvo_public_headers " \\\n                         " TRELVO_DOCS_INPUT)
configure_file("${PROJECT_SOURCE_DIR}/docs/Doxyfile.in" "${TRELVO_DOCS_DIR}/Doxyfile" @ONLY)
add_custom_command(OUTPUT "${TRELVO_DOCS_DIR}/html/index.html"
  COMMAND Doxygen::doxygen "${TRELVO_DOCS_DIR}/Doxyfile"
  DEPENDS "${TRELVO_DOCS_DIR}/Doxyfile" ${_trelvo_public_headers} ${_generated} "${PROJECT_SOURCE_DIR}/README.md"
  WORKING_DIRECTORY "${TRELVO_DOCS_DIR}"
  COMMENT "API documentation in ${TRELVO_DOCS_DIR}/html"
  VERBATIM)
add_custom_target(docs DEPENDS "${TRELVO_DOCS_DIR}/html/index.html")
install(DIRECTORY "${TRELVO_DOCS_DIR}/html/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/html"
  COMPONENT Documentation OPTIONAL)
