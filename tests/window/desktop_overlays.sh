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
# Up to 5 s (a loaded machine draws late) until the shell test holds.
until_true() {
    for _ in $(seq 50); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
# Dark pixels of the band's rows in fullscreen (the picture 1200 x 800 at
# 40, 0; the band 1.25 times as large, at the top or, once the loading
# screen is gone, at the bottom), and white ones.
fullscreen() { echo $(( $(count "$1" 190 30 900 60) + $(count "$1" 190 710 900 60) )); }

"$game" --data "$work/data" --scene GamePlayScenePizzaMaking >"$work/out.txt" 2>&1 &
pid=$!
"$x" wait-window Marzipanville 20 || fail "no window"
# The line plays from 0.6 s for 3.6 s; the band, once on, in the top rows.
sleep 1
before=$(count dark 280 105 720 50)
"$x" key c
until_true '[ "$(count dark 280 105 720 50)" -gt 10000 ]' || fail "no caption after C ($(count dark 280 105 720 50) dark pixels)"
"$x" shot "$work/captions-on.png"
white=$(count white 280 105 720 50)
[ "$before" -lt 500 ] || fail "a band before C: $before dark pixels"
[ "$white" -gt 2500 ] || fail "no words on the band ($white white pixels)"
# The bar's rows stay as they were.
bar=$(count dark 360 590 560 60)
[ "$bar" -lt 500 ] || fail "the bar is covered ($bar dark pixels)"
"$x" key F11
until_true '[ "$(fullscreen dark)" -gt 15000 ]' || fail "no caption in fullscreen ($(fullscreen dark) dark pixels)"
"$x" shot "$work/captions-fullscreen.png"
[ "$(fullscreen white)" -gt 3500 ] || fail "no words on the band in fullscreen ($(fullscreen white) white pixels)"
kill -TERM "$pid"; wait "$pid"; pid=

"$game" --data "$work/data" --scene GamePlaySceneSnapShot >>"$work/out.txt" 2>&1 &
pid=$!
"$x" wait-window Marzipanville 20 || fail "no window for the photo review"
sleep 1.5
# The save button, at 250, 100 of the design.
"$x" click 410 620
until_true '[ "$(count cream 160 140 960 120)" -gt 8000 ]' || fail "no notice after the save ($(count cream 160 140 960 120) card pixels)"
"$x" shot "$work/notice-saved.png"
ls "$HOME/Pictures/"Marzipanville*.png >/dev/null 2>&1 || fail "no photo in $HOME/Pictures"
grep -q "desktop host: notice: Photo saved to Pictures: Marzipanville " "$work/data/marzipanville.log" ||
    fail "the notice's words are not in the log"
sleep 2
[ "$(count cream 160 140 960 120)" -gt 8000 ] || fail "the notice went before its 3 s"
until_true '[ "$(count cream 160 140 960 120)" -lt 100 ]' || fail "the notice is still there after 3 s"
kill -TERM "$pid"; wait "$pid"; pid=
echo "desktop_overlays: C shows the line at once, in fullscreen too; the save is told on the card; pictures in $work"
