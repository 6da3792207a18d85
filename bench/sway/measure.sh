#!/usr/bin/env bash
# Where presents block: a program under sway's headless backend (pixman, frame
# callbacks at the output's refresh), seen from outside. For each run: the
# surface's commits from WAYLAND_DEBUG=client (an interval over 25 ms is a
# missed refresh; per 1,000 intervals), and the program's processor time as a
# share of one core (utime+stime from /proc), over SECONDS after 1.5 s to settle.
#   bench/sway/measure.sh [--keys TOOL [--turning | --latency PRESSES]] \
#       WIDTHxHEIGHT SCALE SECONDS -- PROGRAM [ARGS...] [-- PROGRAM ...]
# Each program may start with VAR=value words (SDL_RENDER_DRIVER=opengl).
# With --keys (build-test/bench/latency/project1_wayland_latency): --turning
# holds Right through the measurement, so that the tank turns every frame;
# --latency measures key to screen instead (PRESSES presses of Right).
# sway will not run as root: as root the runs use the user project1-test.
set -euo pipefail
keys="" turning="" latency=""
while [[ "${1:-}" == --* ]]; do
    case "$1" in
    --keys) keys=$2; shift 2 ;;
    --turning) turning=1; shift ;;
    --latency) latency=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -n "$turning$latency" ] && [ -z "$keys" ]; then
    echo "--turning and --latency need --keys" >&2
    exit 2
fi
size=$1 scale=$2 seconds=$3
shift 3
. "$(dirname "${BASH_SOURCE[0]}")/test_user.sh"
trap 'kill "$sway" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$runtime"' EXIT
printf 'output HEADLESS-1 resolution %s scale %s\nxwayland disable\ndefault_border none\n' "$size" "$scale" \
    >"$runtime/sway.config"
env -i XDG_RUNTIME_DIR="$runtime" HOME="$runtime" PATH=/usr/bin:/bin WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" /usr/bin/sway -c "$runtime/sway.config" \
    >"$runtime/sway.log" 2>&1 &
sway=$!
for _ in $(seq 100); do [ -S "$runtime/wayland-1" ] && break; sleep 0.1; done
[ -S "$runtime/wayland-1" ] || { echo "sway did not start" >&2; cat "$runtime/sway.log" >&2; exit 1; }
hz=$(getconf CLK_TCK)
if [ -n "$keys" ]; then
    cp "$keys" "$runtime/keys"
    [ "$(id -u)" -eq 0 ] && chown "$user": "$runtime/keys"
fi

run() {
    local vars=() program
    while [[ "$1" == *=* ]]; do vars+=("$1"); shift; done
    program=$runtime/$(basename "$1")
    cp "$1" "$program"
    shift
    [ "$(id -u)" -eq 0 ] && chown "$user": "$program"
    local client=(env -i XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 HOME="$runtime" PATH=/usr/bin:/bin)
    # The keyboard comes first (see project1_wayland_latency), its keys 2 s later.
    local keys_pid=""
    if [ -n "$latency" ]; then
        printf '%-40s ' "${vars[*]:-} $(basename "$program")"
        "${client[@]}" "${as[@]}" "$runtime/keys" 2000 latency "$latency" &
        keys_pid=$!
        sleep 0.5
        "${client[@]}" "${vars[@]}" "${as[@]}" "$program" "$@" 2>/dev/null >/dev/null &
        local pid=$!
        wait "$keys_pid" || true
        kill -TERM "$pid"
        wait "$pid" 2>/dev/null || true
        return
    fi
    if [ -n "$turning" ]; then
        "${client[@]}" "${as[@]}" "$runtime/keys" 1300 hold right "$((seconds + 1))" &
        keys_pid=$!
        sleep 0.5
    fi
    "${client[@]}" WAYLAND_DEBUG=client "${vars[@]}" "${as[@]}" "$program" "$@" 2>"$runtime/log" >/dev/null &
    local pid=$!
    sleep 1.5
    local before after start end
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    end=$(date +%s.%N)
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    [ -n "$keys_pid" ] && { wait "$keys_pid" 2>/dev/null || true; }
    local cpu
    cpu=$(awk -v a="$after" -v b="$before" -v s="$start" -v e="$end" -v hz="$hz" \
        'BEGIN { printf "%.1f", 100 * (a - b) / hz / (e - s) }')
    # "[  2571228.966]  -> wl_surface@28.commit()": the busiest surface, after the first 1.5 s.
    grep -o '^\[ *[0-9.]*\] *-> wl_surface@[0-9]*\.commit()' "$runtime/log" |
        sed 's/^\[ *\([0-9.]*\)\] *-> wl_surface@\([0-9]*\).*/\1 \2/' >"$runtime/commits"
    local surface
    surface=$(awk '{print $2}' "$runtime/commits" | sort | uniq -c | sort -n | tail -1 | awk '{print $2}')
    awk -v s="$surface" -v skip=1500 -v name="${vars[*]:-} $(basename "$program")" -v cpu="$cpu" '
        $2 == s { if (!first) first = $1; if (last && last - first >= skip) { d = $1 - last; n++; sum += d; if (d > 25) miss++ } last = $1 }
        END { printf "%-40s %5d intervals, mean %.2f ms, missed %d (%.1f per 1000), CPU %s %% of a core\n",
              name, n, n ? sum / n : 0, miss, n ? 1000 * miss / n : 0, cpu }' "$runtime/commits"
}

echo "sway headless $size at scale $scale, ${seconds} s each${turning:+, turning}${latency:+, key to screen}"
while [ $# -gt 0 ]; do
    [ "$1" = "--" ] && shift
    words=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do words+=("$1"); shift; done
    [ ${#words[@]} -gt 0 ] && run "${words[@]}"
done
