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
configure_file("${PROJECT_SOURCE_DIR}/docs/Doxyfile.in" "${TRELVO_DOCS_DIR}/Doxyfile" @ONLY)
file(GLOB_RECURSE _trelvo_public_headers CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/trelvo/*.h" "${PROJECT_SOURCE_DIR}/src/trelvo-qt/*.h")
add_custom_command(OUTPUT "${TRELVO_DOCS_DIR}/html/index.html"
  COMMAND Doxygen::doxygen "${TRELVO_DOCS_DIR}/Doxyfile"
  DEPENDS "${TRELVO_DOCS_DIR}/Doxyfile" ${_trelvo_public_headers} ${_generated} "${PROJECT_SOURCE_DIR}/README.md"
  WORKING_DIRECTORY "${TRELVO_DOCS_DIR}"
  COMMENT "API documentation in ${TRELVO_DOCS_DIR}/html"
  VERBATIM)
add_custom_target(docs DEPENDS "${TRELVO_DOCS_DIR}/html/index.html")
install(DIRECTORY "${TRELVO_DOCS_DIR}/html/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/html"
  COMPONENT Documentation OPTIONAL)
