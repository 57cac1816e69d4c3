# The glyph atlas: the core library's font, rendered from DejaVu Sans through
# FreeType by tools/glyph-atlas when the library is built. The generator runs
# on the build machine: a native build builds it as a target of its own; a
# cross build (the Windows control) builds it apart with the build machine's
# compiler, as a project of its own in <build>/host-tools.
#   trelvo_glyph_atlas(<variable>) sets <variable> to the generated source,
#   which the target trelvo-glyph-atlas-data makes.
set(TRELVO_ATLAS_PIXEL_SIZE 12 CACHE STRING "The pixel size of the text the surface prints")
find_file(TRELVO_ATLAS_FONT DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/local/share/fonts /usr/share/fonts
  PATH_SUFFIXES truetype/dejavu dejavu
  DOC "The font of the glyph atlas (Debian's fonts-dejavu-core)"
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT TRELVO_ATLAS_FONT)
  message(FATAL_ERROR "DejaVuSans.ttf not found (install fonts-dejavu-core, or set TRELVO_ATLAS_FONT)")
endif()

function(trelvo_glyph_atlas variable)
  set(_out "${PROJECT_BINARY_DIR}/generated/trelvo/GlyphAtlasData.cpp")
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(_host "${PROJECT_BINARY_DIR}/host-tools")
    set(_generator "${_host}/trelvo-glyph-atlas")
    # No toolchain file: the build machine's own compiler. Its build runs
    # every time (a no-op when nothing changed) so that a changed generator
    # renders the atlas again.
    ExternalProject_Add(trelvo-glyph-atlas-host
      SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools/glyph-atlas"
      BINARY_DIR "${_host}"
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS "${_generator}"
      BUILD_ALWAYS ON)
    set(_depends trelvo-glyph-atlas-host "${_generator}")
  else()
    add_subdirectory("${PROJECT_SOURCE_DIR}/tools/glyph-atlas" "${PROJECT_BINARY_DIR}/tools/glyph-atlas")
    set(_generator "$<TARGET_FILE:trelvo-glyph-atlas>")
    set(_depends trelvo-glyph-atlas)
  endif()
  # The folder too: a generator of build files that makes no folders for its
  # outputs (Unix Makefiles) leaves it to the command, when this is the first
  # thing built in a fresh build folder.
  get_filename_component(_out_dir "${_out}" DIRECTORY)
  add_custom_command(OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_out_dir}"
    COMMAND "${_generator}" "${TRELVO_ATLAS_FONT}" ${TRELVO_ATLAS_PIXEL_SIZE} "${_out}"
    DEPENDS ${_depends} "${TRELVO_ATLAS_FONT}"
    COMMENT "Rendering the glyph atlas from ${TRELVO_ATLAS_FONT}"
    VERBATIM)
  add_custom_target(trelvo-glyph-atlas-data DEPENDS "${_out}")
  set(${variable} "${_out}" PARENT_SCOPE)
endfunction()
