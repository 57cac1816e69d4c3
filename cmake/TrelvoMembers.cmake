# What a platform compiles from the control's member table (and the Windows
# library's resources from the core's data), written at build time by
# tools/members:
#   trelvo_generate_members(<variable> EMITTER <name> OUTPUTS <file>...)
# runs the emitter <name> into the current binary folder's generated/ (the
# files named, relative to it, in the order of its outputs; see
# `trelvo-members --list`) and sets <variable> to their full paths, for a
# target's sources. That folder goes on the target's include path.
function(trelvo_generate_members variable)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "EMITTER" "OUTPUTS")
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  file(MAKE_DIRECTORY "${_dir}")
  set(_files "")
  foreach(_o IN LISTS _arg_OUTPUTS)
    get_filename_component(_sub "${_dir}/${_o}" DIRECTORY)
    file(MAKE_DIRECTORY "${_sub}")
    list(APPEND _files "${_dir}/${_o}")
  endforeach()
  add_custom_command(OUTPUT ${_files}
    COMMAND trelvo-members ${_arg_EMITTER} ${_files}
    DEPENDS trelvo-members
    COMMENT "Writing ${_arg_OUTPUTS} from the member table"
    VERBATIM)
  set(${variable} ${_files} PARENT_SCOPE)
endfunction()
