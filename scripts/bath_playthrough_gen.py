#!/usr/bin/env python3
"""Writes a bath play-through for one character: the eighteen steps done by drags, as a child does them.

The bubbles (twenty for characters 1 and 3, ten at other places for character 2) and the two eye
slots for the cucumber slices are read from a scene dump of the bathroom, taken by running the
program to it; every other target (the standing character, the pour box) is the same for the three
characters. Each stroke is a move of one point to the side; a soap or shower stroke over a bubble
counts once, so a bubble gets as many strokes as it needs hits and a few spare.

    scripts/bath_playthrough_gen.py --character 1 > scripts/bath_playthrough.script   (1 and 3)
    scripts/bath_playthrough_gen.py --character 2 > scripts/bath_playthrough_character_2.script
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

TOOL = (575, 52)  # on every panel tool (layer 575, -60)
SLICES = ((535, 80), (615, 80))  # the two cucumber slices on the panel
# Screen points over the standing character and the pour box, for the probe's offset of each tool.
TOWEL = (385, 312)
COLOUR_SHOWER = (535, 232)
LEAF = (485, 232)
FRAGRANCE = (385, 232)
POUR = (385, 624)
HONEY = (585, 784)
# The shower's probe is 150 left and 150 up of the finger in the layer, squeezed to 0.8 in height.
SHOWER_OFFSET = (150, -120)
# Opacity steps on the bubbles: soap adds, shower takes away (character 2 has the gentler ones).
SOAP_HITS = {1: 12, 2: 24, 3: 12}
SHOWER_HITS = {1: 14, 2: 26, 3: 14}
# Strokes the bar steps need: 200 for the towel and the fragrance, 125 for the colour steps.
BAR_STROKES = 210
COLOUR_STROKES = 135
# The bathroom is unlocked 7.5 s in (the tub tapped at 2.2 s).
FIRST_ROOM = ["# The first room: the doors open, the hint comes at 2 s.", "wait 2.2",
              "screenshot bath_1_first_room.png",
              "# Tap the small tub (layer 379, 468): the zoom, the doors, the bathroom at 3 s, unlocked at 5 s.",
              "tap 379 474.4", "wait 5.3"]


def num(v):
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def centre(box):
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)


def bathroom(program, character):
    """The bubble centres in creation order and the two eye slots' centres, from a dump."""
    work = tempfile.mkdtemp(prefix="florimbo-bath-")
    try:
        with open(os.path.join(work, "probe.script"), "w") as f:
            f.write("\n".join(line for line in FIRST_ROOM if not line.startswith("screenshot")))
            f.write("\ndump bath.json\n")
        subprocess.run([program, "--headless", "--mute", "--start", "View1", "--character", str(character),
                        "--seed", str(character), "--data-dir", "data", "--script", "probe.script"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "bath.json")) as f:
            dump = json.load(f)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    everything = list(nodes(dump["scenes"][-1]["root"]))
    bubbles = [centre(n["box"]) for n in everything if n.get("image") == "V1Bubble.png"]
    # The eye slots are the first two slices; the third is the one in hand, parked off screen.
    eyes = [centre(n["box"]) for n in everything if n.get("image") == "V1CucumberU.png"][:2]
    if not bubbles or len(eyes) != 2:
        sys.exit("bath_playthrough_gen: no bubbles or eye slots in the bathroom's dump")
    return bubbles, eyes


class Writer:
    def __init__(self):
        self.lines = []
        self.at = None
        self.moves = 0  # moves since the last press
        self.shots = {}  # moves into the drag -> lines to write there

    def add(self, *lines):
        self.lines.extend(lines)

    def move(self, x, y):
        self.add(f"move {num(x)} {num(y)}")
        self.moves += 1
        self.add(*self.shots.pop(self.moves, []))

    def press(self, p, shots=None):
        self.add(f"press {num(p[0])} {num(p[1])}")
        self.at, self.moves, self.shots = p, 0, dict(shots or {})

    def glide(self, to, steps):
        """To `to` in `steps` even moves."""
        (x0, y0), (x1, y1) = self.at, to
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        self.at = to

    def strokes(self, n):
        """n - 1 strokes of one point to either side, after the move onto the point."""
        x, y = self.at
        for i in range(n - 1):
            self.move(x - 1 if i % 2 == 0 else x + 1, y)

    def release(self, *waits):
        self.add(f"release {num(self.at[0])} {num(self.at[1])}", *waits)

    def rub(self, comment, to, strokes, shots=None):
        self.add(comment)
        self.press(TOOL, shots)
        self.glide(to, 8)
        self.strokes(strokes + 1)
        self.release("wait 2.6")

    def pour(self, comment, to, after, shots=None):
        self.add(comment)
        self.press(TOOL)
        self.glide(to, 8)
        self.add(*(shots or []))
        self.release(f"wait {after}")


def write(character, bubbles, eyes, script_name):
    w = Writer()
    w.add(f"# The whole bath for character {character}, as a child plays it:",
          f"#   florimbo --headless --start View1 --character {character} --script scripts/{script_name}",
          "# Points are screen design points. The bath layer is scaled by 0.8 in height, anchored on its",
          "# bottom edge and lifted to y 100 (banner room), so a layer point (x, y) is the screen point",
          "# (x, 100 + 0.8 y). The panel sits at (575, -50): a touch at layer (575, -60) lies on every",
          "# panel tool; the cucumber slices are at layer (535, -25) and (615, -25).",
          f"# Written by scripts/bath_playthrough_gen.py --character {character}.",
          "")
    w.add(*FIRST_ROOM)

    soap = SOAP_HITS[character]
    w.add(f"# 1 soap: every bubble up to full opacity ({soap} strokes each, a few spare).")
    w.press(TOOL, {126: ["screenshot bath_2_soap_in_hand.png", "dump bath_2_soap_in_hand.json"]})
    for b in bubbles:
        w.glide(b, 4)
        w.strokes(soap + 3)
    w.add("# Every bubble is up, the soap still in hand.", "dump bath_2b_soap_done.json")
    w.release("wait 2.6")

    shower = SHOWER_HITS[character]
    w.add(f"# 2 shower (probe 150 left and 150 up of the finger): wash every bubble off ({shower} strokes each).")
    w.press(TOOL, {220: ["screenshot bath_2a_shower_on_the_bubbles.png"]})
    for x, y in bubbles:
        w.glide((x + SHOWER_OFFSET[0], y + SHOWER_OFFSET[1]), 4)
        w.strokes(shower + 4)
    w.release("wait 2.6")

    w.rub("# 3 towel: 200 strokes fill the bar.", TOWEL, BAR_STROKES, {96: ["screenshot bath_2b_towel.png"]})
    w.pour("# 4 milk: carry the bowl to the tub; it pours for 4 s.", POUR, 5.2,
           ["wait 2", "screenshot bath_3_milk_pour.png"])
    w.rub("# 5 shower the milk off (125 strokes).", COLOUR_SHOWER, COLOUR_STROKES)
    w.rub("# 6 towel.", TOWEL, BAR_STROKES)
    w.pour("# 7 honey, first pour (the probe is 200 left and 200 below the finger).", HONEY, 5.3)
    w.pour("# 7 honey, second pour.", HONEY, 7.2)
    w.rub("# 8 shower the honey off.", COLOUR_SHOWER, COLOUR_STROKES)
    w.rub("# 9 towel.", TOWEL, BAR_STROKES)
    w.pour("# 10 rose water.", POUR, 7.2)
    w.rub("# 11 shower the rose water off.", COLOUR_SHOWER, COLOUR_STROKES)
    w.rub("# 12 towel.", TOWEL, BAR_STROKES)
    w.rub("# 13 turmeric leaf (125 strokes).", LEAF, COLOUR_STROKES)
    w.rub("# 14 shower the turmeric off.", COLOUR_SHOWER, COLOUR_STROKES)
    w.rub("# 15 towel.", TOWEL, BAR_STROKES)

    w.add("# 16 cucumber: the left slice onto the left eye, then the right slice onto the right eye.")
    for (slice_at, eye), after in zip(zip(SLICES, eyes), ("wait 1.2", "wait 1.5")):
        w.press(slice_at)
        w.glide(eye, 8)
        w.release(after)
    w.add("screenshot bath_3b_cucumber_on_the_eyes.png", "wait 4.7")

    w.rub("# 17 fragrance: 200 strokes.", FRAGRANCE, BAR_STROKES)
    w.pour("# 18 flower petals: the last pour; the celebration plays after it, Next comes 4 s later.", POUR, 10)
    w.add("screenshot bath_4_finished.png")
    return "\n".join(w.lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--character", type=int, choices=(1, 2, 3), required=True)
    ap.add_argument("--program", default=os.path.join(ROOT, "build", "ci", "florimbo"))
    ap.add_argument("--name", help="the script's file name under scripts/, for its header")
    args = ap.parse_args()
    name = args.name or ("bath_playthrough_character_2.script" if args.character == 2
                         else "bath_playthrough.script")
    bubbles, eyes = bathroom(os.path.abspath(args.program), args.character)
    sys.stdout.write(write(args.character, bubbles, eyes, name))


if __name__ == "__main__":
    main()
