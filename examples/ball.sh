#!/bin/sh
# A bouncing ball that beeps at the walls, in the base protocol only: printf writes every byte.
#
# A shell can neither ask the window's size nor read keys, so it draws for 800 x 400 and ends
# by itself: after 600 frames (about 10 s) in Terminal, after 120 without a window (8 zero
# reply bytes, as in `sh ball.sh < /dev/zero | qvrender - out.png`). Same frames as ball.c.

# One byte as the octal escape printf knows; arithmetic only, so no process per byte.
byte() { printf "\\$(( ($1 >> 6) & 7 ))$(( ($1 >> 3) & 7 ))$(( $1 & 7 ))"; }
# 16 bits, low byte first; a negative value as its two's complement.
u16() { byte $(( $1 & 255 )); byte $(( ($1 >> 8) & 255 )); }

color() { byte 9; byte "$3"; byte "$2"; byte "$1"; byte "$4"; }   # r g b a, sent b g r a
clear() { byte 6; }
move() { byte 10; u16 "$1"; u16 "$2"; }
ellipse() { byte 18; u16 "$1"; u16 "$2"; }
text() { byte 20; byte 0; byte 0; u16 ${#1}; printf '%s' "$1"; }
tone() { byte 32; byte "$1"; byte "$2"; u16 "$3"; }
volume() { byte 33; byte "$1"; byte "$2"; }

# The handshake: the hello byte, then exactly 8 reply bytes, read one at a time.
byte 1
set -- $(dd bs=1 count=8 2>/dev/null | od -An -tu1)
if [ $# -ne 8 ]; then
    echo "ball.sh: start me from Quorvane I's Terminal" >&2
    exit 1
fi
frames=120
for b; do [ "$b" -ne 0 ] && frames=600; done

w=800 h=400 r=16
x=$((w / 2)) y=$((h / 2)) vx=5 vy=3 bounces=0 beep=0
volume 0 40
frame=0
while [ $frame -lt $frames ]; do
    x=$((x + vx)) y=$((y + vy)) hit=0
    if [ $x -lt $r ]; then x=$r vx=$((-vx)) hit=1; fi
    if [ $x -gt $((w - 1 - r)) ]; then x=$((w - 1 - r)) vx=$((-vx)) hit=1; fi
    if [ $y -lt $r ]; then y=$r vy=$((-vy)) hit=1; fi
    if [ $y -gt $((h - 1 - r)) ]; then y=$((h - 1 - r)) vy=$((-vy)) hit=1; fi
    if [ $hit -eq 1 ]; then
        bounces=$((bounces + 1)) beep=6
        tone 0 1 $((440 + 110 * (bounces % 4)))
    elif [ $beep -gt 0 ]; then
        beep=$((beep - 1))
        [ $beep -eq 0 ] && tone 0 0 0
    fi
    color 20 24 40 255
    clear
    color 250 200 40 255
    move $x $y
    ellipse $r $r
    color 255 255 255 255
    move 8 8
    text "bounces: $bounces"
    # Fractions of a second are common but not POSIX: without them the frames just run fast.
    sleep 0.016 2>/dev/null
    frame=$((frame + 1))
done
tone 0 0 0
