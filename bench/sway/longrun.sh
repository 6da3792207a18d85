#!/usr/bin/env bash
# A long run under sway's headless backend (pixman, 60 Hz frame callbacks):
# does the program stay flat? Its resident memory (VmRSS from /proc) after
# the first minute and at the end, and the surface's commits over the whole
# run from WAYLAND_DEBUG=client, minute by minute (an interval over 25 ms is a
# missed refresh, one under 8 ms a second picture in a refresh).
#   bench/sway/longrun.sh [--keys TOOL [--hold KEY]] WIDTHxHEIGHT MINUTES -- PROGRAM [ARGS...]
# PROGRAM may start with VAR=value words (SDL_RENDER_DRIVER=opengl). With
# --keys (build-test/bench/latency/project1_wayland_latency) a key is held
# for the whole run: Right unless --hold names another (left, up, down), so
# that the tank turns and every picture is new.
# Fails (status 1) when the memory at the end is more than 1 MB above that
# after the first minute, or a minute's commits are not one per refresh
# (more than 1 in 50 missed or doubled), or, with a key held, a whole minute
# brings none or the key tool ended before the run. A benchmark, not a test of the
# fast suite: it takes MINUTES.
# sway will not run as root: as root the run uses the user project1-test.
set -euo pipefail
keys="" key=right
if [ "${1:-}" = "--keys" ]; then
    keys=$2
    shift 2
fi
if [ "${1:-}" = "--hold" ]; then
    key=$2
    shift 2
fi
size=$1 minutes=$2
shift 2
[ "${1:-}" = "--" ] && shift
. "$(dirname "${BASH_SOURCE[0]}")/test_user.sh"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$runtime"' EXIT
printf 'output HEADLESS-1 resolution %s\nxwayland disable\ndefault_border none\n' "$size" >"$runtime/sway.config"
env -i XDG_RUNTIME_DIR="$runtime" HOME="$runtime" PATH=/usr/bin:/bin WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" /usr/bin/sway -c "$runtime/sway.config" \
    >"$runtime/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$runtime/wayland-1" ] && break; sleep 0.1; done
[ -S "$runtime/wayland-1" ] || { echo "sway did not start" >&2; cat "$runtime/sway.log" >&2; exit 1; }

vars=()
while [[ "$1" == *=* ]]; do vars+=("$1"); shift; done
program=$runtime/$(basename "$1")
cp "$1" "$program"
shift
[ "$(id -u)" -eq 0 ] && chown "$user": "$program"
client=(env -i XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 HOME="$runtime" PATH=/usr/bin:/bin)
seconds=$((minutes * 60))
if [ -n "$keys" ]; then
    # The keyboard comes first (see project1_wayland_latency), its key 2 s later.
    cp "$keys" "$runtime/keys"
    [ "$(id -u)" -eq 0 ] && chown "$user": "$runtime/keys"
    "${client[@]}" "${as[@]}" "$runtime/keys" 2000 hold "$key" "$((seconds + 5))" &
    holder=$!
    pids+=("$holder")
    sleep 0.5
fi
"${client[@]}" WAYLAND_DEBUG=client "${vars[@]}" "${as[@]}" "$program" "$@" 2>"$runtime/log" >/dev/null &
pid=$!
pids+=("$pid")
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
memory=()
for _ in $(seq "$minutes"); do
    sleep 60
    memory+=("$(rss)")
done
# The key tool holds its key 5 s past the run: if it has ended, the key was
# let go, and the pictures (and commits) stopped changing with it.
held=yes
[ -n "$keys" ] && ! kill -0 "$holder" 2>/dev/null && held=no
first=${memory[0]}
last=${memory[-1]}
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true

echo "sway headless $size, ${minutes} min: ${vars[*]:-} $(basename "$program")${keys:+, $key held}"
echo "resident memory: ${first} kB after 1 min, ${last} kB at the end ($((last - first)) kB); minute by minute: ${memory[*]}"
# "[  2571228.966]  -> wl_surface@28.commit()": the busiest surface, minute by minute.
grep -o '^\[ *[0-9.]*\] *-> wl_surface@[0-9]*\.commit()' "$runtime/log" |
    sed 's/^\[ *\([0-9.]*\)\] *-> wl_surface@\([0-9]*\).*/\1 \2/' >"$runtime/commits"
surface=$(awk '{print $2}' "$runtime/commits" | sort | uniq -c | sort -n | tail -1 | awk '{print $2}')
flat=0
# With a key held every picture is new, so every whole minute but the last
# (cut short by the program's start) must bring its commits.
whole=0
[ -n "$keys" ] && whole=$((minutes - 1))
awk -v s="$surface" -v whole="$whole" '
    $2 == s { if (!first) first = $1; if (last) { m = int((last - first) / 60000); d = $1 - last; n[m]++;
              if (d > 25) miss[m]++; if (d < 8) dbl[m]++ } last = $1 }
    END { bad = 0
          for (m = 0; m in n; m++) {
              printf "minute %2d: %5d intervals, %3d over 25 ms, %3d under 8 ms\n", m + 1, n[m], miss[m], dbl[m]
              if (50 * (miss[m] + dbl[m]) > n[m]) bad = 1 }
          for (m = 0; m < whole; m++)
              if (!(m in n)) { printf "minute %2d: no commits\n", m + 1; bad = 1 }
          exit bad }' "$runtime/commits" || flat=1
if [ "$held" = no ]; then
    status=0
    wait "$holder" || status=$?
    echo "the key tool ended before the run did (status $status): the key was not held throughout"
    flat=1
fi
if [ $((last - first)) -gt 1024 ]; then
    echo "the resident memory grew by more than 1 MB"
    flat=1
fi
exit "$flat"
