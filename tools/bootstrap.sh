#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for this project, builds it, and then runs
# the program (`run`), the whole test suite (`test`), the suite without its
# long runs (`quick`), or makes the Debian package (`package`).
#   tools/bootstrap.sh run      install what is missing, release build, start Project1
#   tools/bootstrap.sh test     install what is missing, build, run every test
#   tools/bootstrap.sh quick    the same without the soak runs (label soak:
#                               200,000 ticks, valgrind), the sanitized build,
#                               the Windows build and the web build
#   tools/bootstrap.sh package  install what is missing, release build,
#                               build-release/project1_<version>_amd64.deb
#   tools/bootstrap.sh windows  install what is missing, cross-build the Windows
#                               libraries (once), Windows release build,
#                               build-windows-release/Project1-<version>-win64.zip
#   tools/bootstrap.sh web      install what is missing, web release build: the
#                               page's folder build-web-release/Project1-<version>-web/
#                               and its archive build-web-release/Project1-<version>-web.zip
# The test mode also cross-builds the program and its fake-platform tests for
# Windows and runs them under Wine (label wine), with the zip's check, and
# builds them for the web and runs them under Node and the page in headless
# Chromium, Firefox and WebKitGTK (label web), with the archive's check.
#
# What only a script can do is done here: the Debian packages (apt-get,
# through sudo when not run as root) and the Windows libraries (built once
# per machine into ~/.cache/project1; the page links no libraries but
# Emscripten's own). The builds themselves are the
# workflow presets of CMakePresets.json (`cmake --workflow --preset test` and
# so on), which work by hand as well once the packages and libraries are
# there. Each step prints one line with its time; the whole output of each
# goes to build-logs/, and is shown (its end) only when the step fails.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-}
case "$mode" in
run | test | quick | package | windows | web) ;;
*)
    echo "usage: $0 run|test|quick|package|windows|web" >&2
    exit 2
    ;;
esac

packages=(cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core python3-fonttools libwayland-dev wayland-protocols)
# What CPack's dependency search needs (dpkg-shlibdeps, file).
package_tools=(dpkg-dev file)
# The Windows build: the cross compiler, dpkg-source and the keys it checks the
# source packages' signatures with, and Wine for its tests.
windows_tools=(g++-mingw-w64-x86-64-posix dpkg-dev debian-keyring gpgv xz-utils libfreetype-dev)
# The web build: Emscripten (the page's status line is rendered at build time
# by a program of this machine, with its SDL2_ttf).
web_tools=(emscripten g++)
# Its tests run the page in every engine: Chromium, Firefox (over WebDriver
# BiDi) and WebKitGTK (its WebKitWebDriver and MiniBrowser, on Xvfb with
# openbox).
web_test_tools=(chromium chromium-driver firefox-esr webkit2gtk-driver xvfb openbox)
# The JavaScript tools (tools/js: ESLint, Prettier, the minifier) run on
# Node and come from npm.
js_tools=(nodejs)
case "$mode" in
package) packages+=("${package_tools[@]}") ;;
# The Windows build runs its picture converter under Wine, as it builds.
windows) packages+=("${windows_tools[@]}" wine64 wine) ;;
web) packages+=("${web_tools[@]}" "${js_tools[@]}") ;;
test | quick)
    packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
        xvfb openbox xdotool x11-utils x11-apps libx11-dev libxtst-dev libxdamage-dev libxfixes-dev
        valgrind sway grim python3 "${package_tools[@]}" lintian desktop-file-utils appstream man-db "${js_tools[@]}")
    [ "$mode" = test ] && packages+=("${windows_tools[@]}" wine64 wine "${web_tools[@]}" "${web_test_tools[@]}")
    ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
logs=$here/build-logs
mkdir -p "$logs"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's Node has its npm in a package of its own; another origin's Node
# (which Emscripten's dependency takes as well) brings its own.
case " ${packages[*]} " in
*" nodejs "*) command -v npm >/dev/null || missing+=(npm) ;;
esac
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
    started=$SECONDS
    log=$logs/packages.log
    { $sudo apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
        >"$log" 2>&1 || {
        cat "$log" >&2
        echo "$0: apt-get failed (its whole output is above, and in $log)" >&2
        exit 1
    }
    echo "  installed in $((SECONDS - started)) s"
fi

# Every build and test step uses both cores unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
jobs=$CMAKE_BUILD_PARALLEL_LEVEL

# The Windows libraries: SDL2, SDL2_ttf and FreeType from Debian's own source
# packages, at the versions of the Linux libraries installed here, unpacked by
# dpkg-source (which checks the uploader's signature against debian-keyring and
# every file's checksum) and cross-built once into a cache outside the
# repository, one folder per set of versions. Sets windows_prefix.
windows_cache=${XDG_CACHE_HOME:-$HOME/.cache}/project1/windows
# Raised when the way the libraries are built changes, so that they are built again.
windows_recipe=2
fail() {
    echo "$0: $*" >&2
    exit 1
}
# The source packages of SDL2, SDL2_ttf and FreeType at the versions given,
# fetched from Debian's archive and unpacked into <work>/sources, each checked
# (the archive's signed index, the uploader's signature, every file's
# checksum); <work> is made afresh. The Windows libraries are built from them.
fetch_sources() {
    local work=$1 sdl=$2 ttf=$3 ft=$4
    # Debian's own archive as a source of source packages, in a file of our own.
    if ! apt-get source --print-uris "libsdl2=$sdl" >/dev/null 2>&1; then
        local list=/etc/apt/sources.list.d/project1-deb-src.sources
        echo "Adding the deb-src entry $list"
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
            "Suites: bookworm bookworm-updates" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$list" >/dev/null
        $sudo apt-get update -qq >"$logs/packages.log" 2>&1 ||
            { cat "$logs/packages.log" >&2; fail "apt-get update failed: no Debian source packages without it"; }
    fi

    rm -rf "$work"
    mkdir -p "$work/sources" "$work/build"
    # apt-get checks what it downloads against the archive's signed index.
    local as_root=()
    [ "$(id -u)" -eq 0 ] && as_root=(-o APT::Sandbox::User=root)
    (cd "$work/sources" && apt-get source -qq --download-only "${as_root[@]}" \
        "libsdl2=$sdl" "libsdl2-ttf=$ttf" "freetype=$ft") >"$logs/sources.log" 2>&1 ||
        { cat "$logs/sources.log" >&2; fail "could not fetch the source packages libsdl2 $sdl, libsdl2-ttf $ttf, freetype $ft from Debian" \
            "(no network? or are the installed packages older than the archive's: apt-get update, apt-get upgrade)"; }
    local dsc
    for dsc in "$work"/sources/*.dsc; do
        (cd "$work/sources" && dpkg-source -q --require-valid-signature --require-strong-checksums \
            -x "$dsc" >/dev/null) || fail "dpkg-source refused $(basename "$dsc"): bad signature or checksum"
    done
}
# One library of those sources, built and installed (stripped where the
# target strips): <what> names the build in messages, then its build folder,
# its log, the library's name, its folder as dpkg-source unpacked it
# (package-upstream version) and CMake options beside the caller's `common`;
# configured by the caller's `configure` (cmake, or emcmake cmake).
build_library() {
    local what=$1 work=$2 log=$3 name=$4 folder=$5/$6 install=$7
    shift 7
    local started=$SECONDS
    { "${configure[@]}" -S "$folder" -B "$work/build/$name" "${common[@]}" "$@" &&
        cmake --build "$work/build/$name" -j"$jobs" --target "$install"; } >>"$log" 2>&1 ||
        { tail -n 30 "$log" >&2; fail "the $what build of $name failed (whole log: $log)"; }
    echo "  $name: $((SECONDS - started)) s"
}
# The source versions of the installed Linux libraries, which the Windows
# libraries are built at: sets sdl, ttf and ft.
library_versions() {
    sdl=$(dpkg-query -W -f='${source:Version}' libsdl2-dev) || fail "libsdl2-dev is not installed"
    ttf=$(dpkg-query -W -f='${source:Version}' libsdl2-ttf-dev) || fail "libsdl2-ttf-dev is not installed"
    ft=$(dpkg-query -W -f='${source:Version}' libfreetype-dev) || fail "libfreetype-dev is not installed"
}
windows_libraries() {
    local sdl ttf ft
    library_versions
    local key="sdl2-$sdl.ttf-$ttf.freetype-$ft.r$windows_recipe"
    windows_prefix=$windows_cache/$key
    if [ -f "$windows_prefix/.complete" ]; then
        return 0
    fi
    echo "Cross-building the Windows libraries into $windows_prefix"
    local started=$SECONDS

    local work=$windows_cache/work
    rm -rf "$windows_prefix"
    fetch_sources "$work" "$sdl" "$ttf" "$ft"

    local toolchain="$here/cmake/MinGW-w64.cmake"
    local common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$windows_prefix" -DCMAKE_PREFIX_PATH="$windows_prefix"
        -DPROJECT1_WINDOWS_PREFIX="$windows_prefix" -DCMAKE_C_FLAGS="-ffile-prefix-map=$work=.")
    local log=$windows_cache/build.log configure=(cmake)
    library() { build_library Windows "$work" "$log" "$1" "$work/sources" "$2" install/strip "${@:3}"; }
    # FreeType as a static library inside SDL2_ttf.dll, without any optional library.
    library freetype "freetype-${ft%-*}" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
        -DFT_DISABLE_BROTLI=ON
    # SDL2 without sound, sensors, locales and its own tests; SDL2main for the entry.
    library SDL2 "libsdl2-${sdl%-*}" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
        -DSDL_AUDIO=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF
    # SDL2_ttf on that FreeType, without harfbuzz (Debian's source has none) and samples.
    library SDL2_ttf "libsdl2-ttf-${ttf%-*}" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_SAMPLES=OFF \
        -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    rm -rf "$work" "$log"
    touch "$windows_prefix/.complete"
    # One set of libraries at a time: those of other versions go.
    find "$windows_cache" -mindepth 1 -maxdepth 1 ! -name "$key" -exec rm -rf {} +
    echo "Windows libraries built in $((SECONDS - started)) s"
}
# Emscripten's optimizer needs Debian's acorn, which a node of another
# origin first on the PATH does not find by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# One workflow preset of CMakePresets.json, its output in build-logs/<name>.log:
# a line per step with its time (and, for a test step, CTest's summary), the
# log's end when it fails. The libraries a cross build needs are handed to
# it by their folder in the environment.
workflow() {
    local name=$1 log=$logs/$1.log
    echo "$name:"
    local step="" started=$SECONDS line summary=""
    : >"$log"
    # The step that ran, with its time, when the next starts or all end.
    done_step() {
        [ -n "$step" ] && printf '  %-40s %4d s%s\n' "$step" $((SECONDS - started)) "${summary:+  ($summary)}"
        summary=""
        started=$SECONDS
    }
    if cmake --workflow --preset "$name" 2>&1 | {
        while IFS= read -r line; do
            printf '%s\n' "$line" >>"$log"
            case "$line" in
            "Executing workflow step "*)
                done_step
                step=${line#*: }
                ;;
            *"tests passed, "*" tests failed out of "*) summary=$line ;;
            esac
        done
        done_step
    }; then
        return 0
    fi
    echo "  failed; the end of $log:" >&2
    tail -n 60 "$log" | sed 's/^/    /' >&2
    return 1
}

# The JavaScript tools, at the versions of tools/js/package-lock.json, into
# tools/js/node_modules; again only when the lock file has changed since.
install_js_tools() {
    local folder=$here/tools/js log=$logs/npm.log started=$SECONDS
    [ "$folder/node_modules/.package-lock.json" -nt "$folder/package-lock.json" ] && return 0
    (cd "$folder" && npm ci --no-audit --no-fund) >"$log" 2>&1 ||
        { cat "$log" >&2; fail "npm ci in $folder failed (its whole output is above, and in $log)"; }
    echo "JavaScript tools installed in $((SECONDS - started)) s"
}
case "$mode" in test | quick | web) install_js_tools ;; esac

if [ "$mode" = web ] || [ "$mode" = windows ]; then
    [ "$mode" = windows ] && windows_libraries
    export PROJECT1_WINDOWS_PREFIX=${windows_prefix:-}
    workflow "$mode-release"
    if [ "$mode" = web ]; then
        ls -d "$here"/build-web-release/Project1-*-web "$here"/build-web-release/Project1-*-web.zip
    else
        ls "$here"/build-windows-release/Project1-*-win64.zip
    fi
    exit 0
fi

if [ "$mode" = run ]; then
    workflow release
    exec "$here/build-release/Project1"
fi
if [ "$mode" = package ]; then
    workflow package
    ls "$here"/build-release/project1_*.deb
    exit 0
fi

# The suite as it ships: unit tests, the SDL tests, fuzzing, end-to-end runs
# under Xvfb, the Debian package and its checks, the soak run and the same
# under valgrind. The quick lane leaves out the soak runs (label soak) and
# everything after this build.
if [ "$mode" = quick ]; then
    workflow quick
    exit
fi
status=0
# The program alone, configured as on a machine without GoogleTest or Google
# Benchmark: the plain build the README promises needs neither.
workflow plain || status=1
workflow test || status=1

# The unit tests and the soak run again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end runs and the package are left to
# the build above).
workflow sanitize || status=1

# The Windows build under Wine (label wine): the fake-platform tests, the
# program's end-to-end run on Xvfb (a test program of the Linux build above
# drives it) and the zip's contents. The libraries are built once per machine.
windows_libraries
export PROJECT1_WINDOWS_PREFIX=$windows_prefix
workflow windows || status=1

# The web build (label web): the fake-platform tests under Node, the page in
# headless Chromium (a program of the Linux build above draws the expected
# pictures) and the archive's contents.
workflow web || status=1
echo "All of it took $((SECONDS)) s"
exit $status
