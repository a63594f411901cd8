#!/bin/sh
# What only the window shows, played as a user with keys and clicks on a
# 1280 x 800 virtual screen with no window manager (the 960 x 640 window
# at 160, 80):
# - C pressed while the teacher speaks shows her line at once, at the top
#   while the loading bar is at the bottom; fullscreen keeps it there, in
#   letters drawn at the screen's size;
# - saving the photo says so on the host's card, which goes after 3 s.
# Pictures of each moment are left in WORK to look at.
#   desktop_overlays.sh GAME X_INPUT WORK   (under xvfb-run)
set -u
game=$1 x=$2 work=$3
rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" SDL_AUDIODRIVER=dummy
unset MARZIPANVILLE_LOG
fail() {
    echo "desktop_overlays: $*" >&2
    [ -n "${pid:-}" ] && kill -TERM "$pid" 2>/dev/null
    exit 1
}
# "white N dark N cream N" of an area; the count of one kind.
count() { "$x" look "$2" "$3" "$4" "$5" | tr ' ' '\n' | sed -n "/^$1\$/{n;p;}"; }

"$game" --data "$work/data" --scene GamePlayScenePizzaMaking >"$work/out.txt" 2>&1 &
pid=$!
"$x" wait-window Marzipanville 20 || fail "no window"
# The line plays from 0.6 s for 3.6 s; the band, once on, in the top rows.
sleep 1
before=$(count dark 280 105 720 50)
"$x" key c
sleep 0.4
"$x" shot "$work/captions-on.png"
dark=$(count dark 280 105 720 50) white=$(count white 280 105 720 50)
[ "$before" -lt 500 ] || fail "a band before C: $before dark pixels"
[ "$dark" -gt 10000 ] && [ "$white" -gt 2500 ] || fail "no caption after C (dark $dark, white $white)"
# The bar's rows stay as they were.
bar=$(count dark 360 590 560 60)
[ "$bar" -lt 500 ] || fail "the bar is covered ($bar dark pixels)"
"$x" key F11
sleep 1
"$x" shot "$work/captions-fullscreen.png"
# Fullscreen: the picture is 1200 x 800 at 40, 0; the band 1.25 times as
# large, at the top or (the loading screen gone) at the bottom.
dark=$(( $(count dark 190 30 900 60) + $(count dark 190 710 900 60) ))
white=$(( $(count white 190 30 900 60) + $(count white 190 710 900 60) ))
[ "$dark" -gt 15000 ] && [ "$white" -gt 3500 ] || fail "no caption in fullscreen (dark $dark, white $white)"
kill -TERM "$pid"; wait "$pid"; pid=

"$game" --data "$work/data" --scene GamePlaySceneSnapShot >>"$work/out.txt" 2>&1 &
pid=$!
"$x" wait-window Marzipanville 20 || fail "no window for the photo review"
sleep 1.5
# The save button, at 250, 100 of the design.
"$x" click 410 620
sleep 0.6
"$x" shot "$work/notice-saved.png"
cream=$(count cream 160 140 960 120)
[ "$cream" -gt 8000 ] || fail "no notice after the save ($cream card pixels)"
ls "$HOME/Pictures/"Marzipanville*.png >/dev/null 2>&1 || fail "no photo in $HOME/Pictures"
grep -q "desktop host: notice: Photo saved to Pictures: Marzipanville " "$work/data/marzipanville.log" ||
    fail "the notice's words are not in the log"
sleep 3.5
cream=$(count cream 160 140 960 120)
[ "$cream" -lt 100 ] || fail "the notice is still there after 3 s ($cream card pixels)"
kill -TERM "$pid"; wait "$pid"; pid=
echo "desktop_overlays: C shows the line at once, in fullscreen too; the save is told on the card; pictures in $work"
