#!/bin/sh
# Takes the docs/feel-*.png pictures of the shipped restaurant at 720x1280, headless, the
# README's first row (start, carrying, room 2, unlock, shop), and docs/phone-*.png at a phone's
# 1170x2532 and on its side.
# Run from the repository root after a build: sh docs/feel-screenshots.sh
set -e
GAME=build/app/restaurant
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
python3 docs/human_replay.py > "$TMP/first.txt"
# A new player: the arrow over the counter and the first goal.
$GAME --headless --seconds 2 --save :memory: --screenshot docs/feel-start.png
# Carrying dishes to the seated customers.
$GAME --headless --seconds 8.2 --save :memory: --input "$TMP/first.txt" --screenshot docs/feel-stack.png
# The first table just paid: its notice, and the table growing in.
$GAME --headless --seconds 27.65 --save :memory: --input "$TMP/first.txt" --screenshot docs/feel-unlock.png
# Everything open and two waiters at each spot, the player walking into room 2.
sqlite3 "$TMP/late.db" "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT,
  CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID;
  INSERT INTO kv VALUES ('money', 340, NULL), ('guideDone', NULL, ''), ('tutorialDone', NULL, ''),
  ('1_waitersHired', 2, NULL), ('1_waiterPrice', 150, NULL), ('2_waitersHired', 2, NULL), ('2_waiterPrice', 150, NULL);"
for i in 1 2 3 4 5 6; do sqlite3 "$TMP/late.db" "INSERT INTO kv VALUES ('${i}_unlocked', NULL, 'paid'), ('${i}_remaining', 0, NULL);"; done
printf '0.5 down 360 300\n0.55 move 450 250\n1.2 move 450 300\n3.2 move 400 300\n4.0 up\n' > "$TMP/walk.txt"
cp "$TMP/late.db" "$TMP/later.db"
$GAME --headless --seconds 9 --save "$TMP/late.db" --input "$TMP/walk.txt" --screenshot docs/feel-room2.png
# Later in room 2: waiters carrying, customers eating.
$GAME --headless --seconds 40 --save "$TMP/later.db" --input "$TMP/walk.txt" --screenshot docs/room2.png
# The shop over the dimmed game.
printf '0.5 down 75 1205\n0.55 up 75 1205\n' > "$TMP/shop.txt"
$GAME --headless --seconds 2 --save :memory: --input "$TMP/shop.txt" --screenshot docs/feel-shop.png
# A phone's own screen (1170x2532): the whole first room across it, and the shop inside it.
$GAME --headless --screen 1170x2532 --seconds 2 --save :memory: --screenshot docs/phone-start.png
printf '0.5 down 122 2410\n0.55 up 122 2410\n' > "$TMP/phone-shop.txt"
$GAME --headless --screen 1170x2532 --seconds 2 --save :memory: --input "$TMP/phone-shop.txt" --screenshot docs/phone-shop.png
# On its side (2532x1170).
$GAME --headless --screen 2532x1170 --seconds 2 --save :memory: --screenshot docs/phone-landscape.png
cp docs/feel-start.png docs/start.png
cp docs/feel-stack.png docs/carrying.png
cp docs/feel-unlock.png docs/unlock.png
cp docs/feel-shop.png docs/shop.png
