# Headers that nearly every source of a target parses again (GoogleTest, Qt's
# widget headers) are compiled once for the target instead: parsing them is
# most of what building such a source costs.
option(TRELVO_PCH "Precompile the headers the tests and the Qt sources share" ON)

function(trelvo_precompile target)
  if(TRELVO_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
