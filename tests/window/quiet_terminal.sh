#!/bin/sh
# The window program on a display with no sound device: the terminal stays
# quiet (the sound library's lines included) and the log file tells why
# there is no sound; with --verbose the terminal gets the same lines.
#   quiet_terminal.sh GAME WORK   (under xvfb-run)
set -u
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
# A device name no machine has, so the result is the same with a sound card.
export SDL_AUDIODRIVER=alsa AUDIODEV=marzipanville-no-such-device
unset MARZIPANVILLE_LOG
fail() { echo "quiet_terminal: $*" >&2; exit 1; }

# SDL turns the TERM of `timeout` into a quit: the program ends by itself.
timeout -s TERM 3 "$game" --data "$work/quiet" >"$work/quiet.out" 2>"$work/quiet.err"
[ -s "$work/quiet.err" ] && fail "the terminal got: $(cat "$work/quiet.err")"
[ -s "$work/quiet.out" ] && fail "the terminal got: $(cat "$work/quiet.out")"
grep -q "^audio: no sound device, playing silently$" "$work/quiet/marzipanville.log" ||
    fail "no sound device line in the log: $(cat "$work/quiet/marzipanville.log")"
grep -q "^alsa: " "$work/quiet/marzipanville.log" || fail "the sound library's lines are not in the log"

timeout -s TERM 3 "$game" --data "$work/verbose" --verbose >/dev/null 2>"$work/verbose.err"
grep -q "^audio: no sound device, playing silently$" "$work/verbose.err" ||
    fail "--verbose: no sound device line on the terminal: $(cat "$work/verbose.err")"
echo "quiet_terminal: quiet without --verbose, the lines in the log"
