# The headers a host includes, and those they include in turn: the only ones
# installed and documented. Every other header under src/ is the libraries'
# own and may change with any release. A public header that includes one that
# is not listed here fails the configure step and the test `layers`.
set(TRELVO_PUBLIC_HEADERS
  # The control, its figure as hosts read it, its types and its errors.
  trelvo/control/Trelvoctl.h
  trelvo/figure/Figure.h
  trelvo/figure/FigureObserver.h
  trelvo/figure/FigureTables.h
  trelvo/figure/Geometry.h
  trelvo/figure/RemovalState.h
  trelvo/platform/basics/Error.h
  trelvo/platform/basics/Types.h
  trelvo/platform/basics/Variant.h
  # The host interface: what a platform implements and what a host hands the control.
  trelvo/platform/host/ChangeListener.h
  trelvo/platform/host/EventSink.h
  trelvo/platform/host/Host.h
  trelvo/platform/host/InteractionOptions.h
  trelvo/platform/host/Picture.h
  trelvo/platform/host/PropertyBag.h
  trelvo/platform/host/Surface.h
  trelvo/platform/host/SurfaceEvents.h
  trelvo/platform/host/SurfaceWindow.h
  trelvo/platform/host/WindowInput.h
  trelvo/platform/raster/PixelDevice.h
  trelvo/io/FilePropertyBag.h
  # The headless kit: the headless host and its two pixel devices.
  trelvo/platform/host/HeadlessHost.h
  trelvo/platform/raster/DamageTiles.h
  trelvo/platform/raster/PixelBuffer.h
  trelvo/platform/raster/RasterDevice.h
  trelvo/platform/raster/RecordingDevice.h)
set(TRELVO_QT_PUBLIC_HEADERS
  # The widget, its chart window, and the Qt host and device under them.
  trelvo-qt/ChartWindow.h
  trelvo-qt/QImageDevice.h
  trelvo-qt/QtHost.h
  trelvo-qt/TrelvoWidget.h)
# Written by the build and installed beside the headers that include them.
set(TRELVO_GENERATED_PUBLIC_HEADERS
  trelvo/Version.h
  trelvo-qt/TrelvoWidgetMembers.inc)

# Fails when a public header includes a project header that is not public.
function(trelvo_check_public_headers root)
  set(_public ${TRELVO_PUBLIC_HEADERS} ${TRELVO_QT_PUBLIC_HEADERS} ${TRELVO_GENERATED_PUBLIC_HEADERS})
  set(_problems "")
  foreach(_h IN LISTS TRELVO_PUBLIC_HEADERS TRELVO_QT_PUBLIC_HEADERS)
    if(NOT EXISTS "${root}/src/${_h}")
      list(APPEND _problems "${_h} is listed as public but does not exist")
      continue()
    endif()
    file(STRINGS "${root}/src/${_h}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]trelvo[a-z-]*/")
    foreach(_l IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" _used "${_l}")
      if(NOT _used IN_LIST _public)
        list(APPEND _problems "${_h} includes ${_used}, which is not public")
      endif()
    endforeach()
  endforeach()
  if(_problems)
    list(JOIN _problems "\n  " _text)
    message(FATAL_ERROR "Public headers broken:\n  ${_text}")
  endif()
endfunction()
