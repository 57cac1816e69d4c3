#!/usr/bin/env bash
# Installs a built tree into a staging prefix, then uses it as a host would:
# builds examples/embed against the staged package alone, runs it offscreen
# and checks what it did; builds and runs examples/host-test (a host's own
# GoogleTest tests) against it; and compiles and links a program with the
# flags of the staged pkg-config files.
#   scripts/package-check.sh [BUILD_DIR]      (default: build/, or $TRELVO_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-${TRELVO_BUILD_DIR:-$root/build}}" && pwd)"
work="$build/package-check"
stage="$work/stage"

fail() { echo "package-check: $*" >&2; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

[ "$(cache TRELVO_WITH_QT)" = "ON" ] || fail "$build has no Qt platform, which the example needs"
rm -rf "$work"
mkdir -p "$work"

echo "-- staged install into $stage"
plugin_dir="$(cache TRELVO_DESIGNER_PLUGIN_DIR)"
if [[ "$plugin_dir" == /* ]]; then
  # Configured to go straight into a Qt installation: stage everything else.
  echo "note: the Designer plugin installs to $plugin_dir, outside any prefix; it is not staged"
  for component in Runtime Development Documentation Unspecified; do
    cmake --install "$build" --prefix "$stage" --component "$component" >>"$work/install.log" \
      || { cat "$work/install.log" >&2; fail "install of $component failed"; }
    cat "$build/install_manifest_$component.txt" >>"$work/install_manifest.txt" 2>/dev/null || true
  done
else
  plugin_dir=""
  cmake --install "$build" --prefix "$stage" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }
  cp "$build/install_manifest.txt" "$work/install_manifest.txt"
fi
outside="$(grep -v "^$stage/" "$work/install_manifest.txt" || true)"
[ -z "$outside" ] || fail "installed outside the prefix (an absolute destination?):"$'\n'"$outside"

lib="$(find "$stage" -name libtrelvo.so.1.0.0 -printf '%h\n' | head -n1)"
[ -n "$lib" ] || fail "libtrelvo.so.1.0.0 is not installed"
for f in "$lib/libtrelvo.so" "$lib/libtrelvo-qt.so.1.0.0" "$lib/libtrelvo-qt.so" \
         "$lib/cmake/Trelvo/TrelvoConfig.cmake" "$lib/cmake/Trelvo/TrelvoConfigVersion.cmake" \
         "$lib/pkgconfig/trelvo.pc" "$lib/pkgconfig/trelvo-qt.pc" \
         "$stage/include/trelvo/control/Trelvoctl.h" "$stage/include/trelvo-qt/TrelvoWidget.h" \
         "$stage/bin/trelvo" "$stage/bin/trelvo-viewer" "$stage/share/applications/trelvo.desktop" \
         "$stage/share/icons/hicolor/scalable/apps/trelvo.svg"; do
  [ -e "$f" ] || fail "missing from the install: ${f#"$stage"/}"
done
[ -e "$stage/include/trelvo/Version.h" ] || fail "missing from the install: include/trelvo/Version.h"
# The installed headers are the public ones, no more and no fewer.
installed_headers="$(cd "$stage/include" && find . -type f | sed 's|^\./||' | sort)"
listed_headers="$(sort "$build/package/public-headers.txt")"
[ "$installed_headers" = "$listed_headers" ] || fail "include/ does not hold exactly the public headers:"$'\n'"$(
  diff <(echo "$listed_headers") <(echo "$installed_headers") | sed -n 's/^</  missing: /p; s/^>/  not public: /p')"
for l in trelvo trelvo-qt; do
  soname="$(readelf -d "$lib/lib$l.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
  [ "$soname" = "lib$l.so.1" ] || fail "lib$l has SONAME '$soname', not lib$l.so.1"
done
for s in "$root"/samples/*; do
  cmp -s "$s" "$stage/share/trelvo/samples/$(basename "$s")" || fail "sample $(basename "$s") is not installed"
done

# Installed binaries must find the staged libraries by themselves.
unresolved() { ldd "$1" | grep -E "not found|libtrelvo" | grep -v "=> $stage/" || true; }
binaries=("$stage/bin/trelvo" "$stage/bin/trelvo-viewer")
plugin="$(find "$stage" -name libtrelvo-designer.so | head -n1)"
if [ "$(cache TRELVO_DESIGNER_PLUGIN)" = "ON" ] && [ -z "$plugin_dir" ]; then
  [ -n "$plugin" ] || fail "the Designer plugin is not installed"
  binaries+=("$plugin")
fi
for b in "${binaries[@]}"; do
  bad="$(unresolved "$b")"
  [ -z "$bad" ] || fail "${b#"$stage"/} does not find the staged libraries:"$'\n'"$bad"
done

echo "-- the installed trelvo program"
[ "$("$stage/bin/trelvo" --version)" = "trelvo $(cache CMAKE_PROJECT_VERSION)" ] || fail "trelvo --version is wrong"
"$stage/bin/trelvo" render "$stage/share/trelvo/samples/house.txt" -o "$work/house.png" >/dev/null \
  || fail "the installed trelvo render failed"
[ "$(head -c 4 "$work/house.png" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "trelvo render wrote no PNG file"
if ldd "$stage/bin/trelvo" | grep -q -i 'libQt'; then fail "the trelvo program links Qt"; fi
# The front starts the viewer installed beside it, which says that it has no display.
viewer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$stage/bin/trelvo" 2>&1 || true)"
[[ "$viewer" == *"no display"* ]] || fail "the trelvo program does not start the installed viewer: $viewer"

# Sanitized libraries need the runtime in whatever links them.
flags=()
if [ "$(cache TRELVO_SANITIZE)" = "ON" ]; then
  flags=(-fsanitize=address,undefined)
fi
cxx="$(cache CMAKE_CXX_COMPILER)"
generator="$(cache CMAKE_GENERATOR)"

echo "-- examples/embed against the staged package"
cmake -S "$root/examples/embed" -B "$work/embed" -G "$generator" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" \
  -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >"$work/embed-configure.log" \
  || { cat "$work/embed-configure.log" >&2; fail "the example does not configure"; }
found="$(sed -n 's/^Trelvo_DIR:PATH=//p' "$work/embed/CMakeCache.txt")"
[ "$found" = "$lib/cmake/Trelvo" ] || fail "the example found Trelvo in '$found', not in the stage"
cmake --build "$work/embed" >"$work/embed-build.log" || { cat "$work/embed-build.log" >&2; fail "the example does not build"; }
bad="$(unresolved "$work/embed/trelvo-embed")"
[ -z "$bad" ] || fail "the example does not load the staged libraries:"$'\n'"$bad"

image="$work/embed-chart.bmp"
QT_QPA_PLATFORM=offscreen "$work/embed/trelvo-embed" "$image" >"$work/embed-run.log" 2>"$work/embed-run.err" \
  || { cat "$work/embed-run.log" "$work/embed-run.err" >&2; fail "the example failed"; }
cat "$work/embed-run.log"
grep -qx "point selected: 0 0 6" "$work/embed-run.log" || fail "the example saw no PointSelected for the apex"
grep -q "^view turned: angle1 " "$work/embed-run.log" || fail "the example saw no angle1Changed after the key"
[ -s "$image" ] && [ "$(head -c 2 "$image")" = "BM" ] || fail "the example wrote no bitmap"
declared="$(od -An -t u4 -j 2 -N 4 "$image" | tr -d ' ')"
[ "$declared" -eq "$(stat -c %s "$image")" ] || fail "the bitmap's header gives $declared bytes, the file has $(stat -c %s "$image")"

echo "-- examples/host-test against the staged package"
# A host of the core alone: it must configure where no Qt can be found.
cmake -S "$root/examples/host-test" -B "$work/host-test" -G "$generator" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
  -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >"$work/host-test-configure.log" \
  || { cat "$work/host-test-configure.log" >&2; fail "the host test does not configure"; }
cmake --build "$work/host-test" >"$work/host-test-build.log" \
  || { cat "$work/host-test-build.log" >&2; fail "the host test does not build against the installed headers"; }
"$work/host-test/chart-tests" >"$work/host-test-run.log" 2>&1 \
  || { cat "$work/host-test-run.log" >&2; fail "the host test failed"; }
grep -q "^\[  PASSED  \] [1-9]" "$work/host-test-run.log" || { cat "$work/host-test-run.log" >&2; fail "the host test ran no test"; }
grep "PASSED" "$work/host-test-run.log"

echo "-- pkg-config"
export PKG_CONFIG_PATH="$lib/pkgconfig"
pc="$(pkg-config --cflags --libs trelvo-qt)" || fail "pkg-config does not resolve trelvo-qt"
echo "$pc"
for want in "-I$stage/include" "-L$lib" "-ltrelvo-qt" "-ltrelvo" "-lQt6Widgets"; do
  [[ " $pc " == *" $want "* ]] || fail "pkg-config --cflags --libs trelvo-qt lacks $want"
done
[ "$(pkg-config --modversion trelvo)" = "$(cache CMAKE_PROJECT_VERSION)" ] || fail "trelvo.pc has the wrong version"
# Each installed header compiles alone from the staged include directory (it
# includes what it needs, and nothing that is not installed)...
while read -r header; do
  [[ "$header" == *.h ]] || continue
  # shellcheck disable=SC2086
  echo "#include <$header>" | "$cxx" -std=c++20 -fPIC -fsyntax-only -x c++ - $(pkg-config --cflags trelvo-qt) \
    || fail "the installed $header does not compile alone"
done <"$build/package/public-headers.txt"
# ...and all of them together, and the flags link.
{
  (cd "$stage/include" && find trelvo trelvo-qt -name '*.h' | sort | sed 's/.*/#include <&>/')
  echo 'int main() {'
  echo '  trelvo::HeadlessHost host;'
  echo '  trelvo::Trelvoctl control(host);'
  echo '  return control.Xmin() == -10 && trelvo::TrelvoWidget::staticMetaObject.className() ? 0 : 1;'
  echo '}'
} >"$work/pkgconfig-host.cpp"
# shellcheck disable=SC2086
"$cxx" -std=c++20 -fPIC "${flags[@]}" "$work/pkgconfig-host.cpp" -o "$work/pkgconfig-host" $pc \
  || fail "a program built with the pkg-config flags does not compile or link"
LD_LIBRARY_PATH="$lib" "$work/pkgconfig-host" || fail "the program built with the pkg-config flags failed"

echo "package-check: ok"
