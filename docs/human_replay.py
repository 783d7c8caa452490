#!/usr/bin/env python3
"""Writes a replay of a person's first minute in the shipped restaurant: they drag the joystick
leg by leg toward what they want, lift the finger between legs and look around before the next.
The legs follow the guide's steps: pick up at the counter, serve, collect the notes, pay into
the first pad. Usage: python3 docs/human_replay.py > first-minute.txt"""
import math

SPEED = 5.5       # the player's speed in the shipped scene, units a second
BASE = (360, 300)  # where the thumb goes down, pixels (origin bottom left)
REACH = 90         # how far the thumb drags, pixels (inside the knob's circle)
PAUSE = 0.45       # a person's pause between two legs, seconds

# (x, z) to walk to, or ("wait", seconds).
PLAN = [
    ("wait", 1.2),
    (-1.2, 5.1), (1.2, 5.1),                 # both dishes of the counter
    (0, 3.6), ("wait", 3.0),                 # the customers are still walking in
    (2.6, 3.4), (2.6, 2.6),                  # into table 2's zone
    (-2.6, 2.6),                             # table 1
    (-2.6, -1.0), (-2.6, -2.4),              # table 3
    ("wait", 3.0),                           # they eat
    (-1.9, -2.4), (-1.9, -5.0), (-4.9, -5.0),  # the notes at table 3
    (-4.9, 1.5), (-4.9, 3.3),                # at table 1
    (4.9, 3.3), (4.9, 1.5), (4.9, 3.3),      # at table 2
    (1.5, 3.3), (1.5, -2.6), (3.5, -3.5),    # past the tables to the first pad
    ("wait", 3.0),
]

def main():
    t, pos, out = 0.0, (0.0, 2.5), []
    for step in PLAN:
        if step[0] == "wait":
            t += step[1]
            continue
        dx, dz = step[0] - pos[0], step[1] - pos[1]
        d = math.hypot(dx, dz)
        if d < 1e-6:
            continue
        out.append("%.2f down %d %d" % (t, BASE[0], BASE[1]))
        t += 0.05
        out.append("%.2f move %d %d" % (t, round(BASE[0] + REACH * dx / d), round(BASE[1] + REACH * dz / d)))
        # The press frame does not move the player; the walk starts a frame later.
        t += d / SPEED + 1 / 60.0
        out.append("%.2f up" % t)
        t += PAUSE
        pos = step
    print("# a person's first minute in the shipped restaurant (docs/human_replay.py)")
    print("\n".join(out))

main()
