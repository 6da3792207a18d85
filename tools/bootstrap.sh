#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for this project, builds it, and then runs
# the program (`run`), the whole test suite (`test`), the suite without its
# long runs (`quick`), or makes the Debian package (`package`).
#   tools/bootstrap.sh run      install what is missing, release build, start Project1
#   tools/bootstrap.sh test     install what is missing, build, run every test
#   tools/bootstrap.sh quick    the same without the soak runs (200,000 ticks,
#                               valgrind) and without the sanitized build
#   tools/bootstrap.sh package  install what is missing, release build,
#                               build-release/project1_<version>_amd64.deb
# Packages are installed with apt-get, through sudo when not run as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-}
case "$mode" in
run | test | quick | package) ;;
*)
    echo "usage: $0 run|test|quick|package" >&2
    exit 2
    ;;
esac

packages=(cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core)
# What CPack's dependency search needs (dpkg-shlibdeps, file).
package_tools=(dpkg-dev file)
case "$mode" in
package) packages+=("${package_tools[@]}") ;;
test | quick)
    packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
        xvfb openbox xdotool x11-utils x11-apps libx11-dev libxtst-dev libxdamage-dev libxfixes-dev
        valgrind sway grim python3 "${package_tools[@]}" lintian desktop-file-utils appstream man-db)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
if [ "$mode" = run ] || [ "$mode" = package ]; then
    cmake -S "$here" -B "$here/build-release" -DCMAKE_BUILD_TYPE=Release \
        -DPROJECT1_TESTS=OFF -DPROJECT1_BENCH=OFF >/dev/null
    if [ "$mode" = run ]; then
        cmake --build "$here/build-release" -j"$jobs"
        exec "$here/build-release/Project1"
    fi
    cmake --build "$here/build-release" -j"$jobs" --target package
    ls "$here"/build-release/project1_*.deb
    exit 0
fi

werror=OFF
[ -n "${CI:-}" ] && werror=ON
status=0

# The suite as it ships: unit tests, the SDL tests, fuzzing, end-to-end runs
# under Xvfb, the Debian package and its checks, the soak run and the same
# under valgrind. The quick lane leaves out the soak runs (label soak) and the
# sanitized build below.
cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=$werror >/dev/null
cmake --build "$here/build-test" -j"$jobs"
if [ "$mode" = quick ]; then
    cd "$here/build-test" && exec ctest --output-on-failure -j"$jobs" -LE soak
fi
(cd "$here/build-test" && ctest --output-on-failure -j"$jobs") || status=1

# The unit tests and the soak run again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end runs and the package are left to
# the build above).
cmake -S "$here" -B "$here/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=$werror \
    -DPROJECT1_SANITIZE=ON -DPROJECT1_BENCH=OFF >/dev/null
cmake --build "$here/build-sanitize" -j"$jobs"
(cd "$here/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -LE "e2e|package") || status=1
exit $status
