# widl and what it needs to compile the type library's IDL: the Windows IDL
# files and stdole2.tlb, which Debian's libwine-dev installs (widl itself is
# in mingw-w64-tools). They are host files, also in a cross build.
find_program(TRELVO_WIDL NAMES widl x86_64-w64-mingw32-widl i686-w64-mingw32-widl)
find_path(TRELVO_WINDOWS_IDL_DIR oaidl.idl PATHS /usr/include /usr/local/include
  PATH_SUFFIXES wine/wine/windows wine/windows NO_CMAKE_FIND_ROOT_PATH)
file(GLOB _trelvo_stdole2 LIST_DIRECTORIES false
  /usr/lib/*/wine/x86_64-windows/stdole2.tlb /usr/lib/*/wine/i386-windows/stdole2.tlb
  /usr/lib64/wine/x86_64-windows/stdole2.tlb /usr/lib/wine/x86_64-windows/stdole2.tlb
  /usr/lib/wine/i386-windows/stdole2.tlb /usr/local/lib/wine/x86_64-windows/stdole2.tlb)
if(_trelvo_stdole2 AND NOT TRELVO_STDOLE2_DIR)
  list(GET _trelvo_stdole2 0 _trelvo_stdole2)
  get_filename_component(_trelvo_stdole2 "${_trelvo_stdole2}" DIRECTORY)
  set(TRELVO_STDOLE2_DIR "${_trelvo_stdole2}" CACHE PATH "Folder of stdole2.tlb for widl")
endif()
if(TRELVO_WIDL AND TRELVO_WINDOWS_IDL_DIR AND TRELVO_STDOLE2_DIR)
  set(TRELVO_WIDL_FOUND TRUE)
else()
  set(TRELVO_WIDL_FOUND FALSE)
endif()
