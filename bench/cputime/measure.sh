#!/bin/sh
# Processor time at the display's pace, end to end: the program (or a
# yardstick: project1_usual_game, project1_usual_way) full screen on Xvfb with
# openbox, Right held through XTest so that the tank turns every frame, and
# utime+stime from /proc/PID/stat over 5 s after a second to settle. Prints
# the share of one core.
#
#   bench/cputime/measure.sh PROGRAM WIDTH HEIGHT [DISPLAY_NUMBER]
set -eu
program=$1 width=$2 height=$3 number=${4:-77}
display=:$number
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $wm $xvfb 2>/dev/null || true' EXIT
app=0 wm=0
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1
DISPLAY=$display "$program" >/dev/null 2>&1 &
app=$!
sleep 1
DISPLAY=$display xdotool keydown Right
sleep 1
ticks=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' /proc/$app/stat)
sleep 5
after=$(awk '{print $14 + $15}' /proc/$app/stat)
DISPLAY=$display xdotool keyup Right
echo "$program ${width}x${height}: $(echo "$before $after $ticks" | awk '{printf "%.1f %% of a core", ($2 - $1) * 100 / $3 / 5}')"
