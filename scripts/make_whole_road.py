#!/usr/bin/env python3
"""Writes scripts/whole_road.script: the whole game played by taps from a plain start.

The road: the start loading screen, the title, the first character, level 1 from the level list,
then every activity to its completion and Next through the loading screen to the following one,
up to the snake game, whose result popup's Next leads back to the level list.

Several activities draw random numbers, and on the road the draws depend on everything played
before, so the script is written a segment at a time: the program plays what is written so far
and the state on screen (the scene dump, the game's log, the trace) decides the next taps. Each
activity's own play-through writer turns that state into taps; the care activities' scripts are
taken as they are. The written script holds only waits, touches and screenshots.

    scripts/make_whole_road.py [--program build/ci/florimbo] [--seed 1]

A screen that is not built yet ends the road early; the script's header says where.
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FPS = 60
COMPLETION = "Level Complete particle.mp3"

# The activities in level order: class name, the script or writer that plays it.
ACTIVITIES = ["View1", "View2", "View3", "View4", "View5", "View6", "View7", "View8", "View9B2", "View10"]


def wait_line(frames):
    # A wait runs ceil(seconds * 60) frames; cut the seconds down so rounding never adds one.
    return f"wait {math.floor(frames / FPS * 1e4) / 1e4:.4f}"


def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)


def top(dump):
    return dump["scenes"][-1]


def find(dump, pred):
    return [n for n in nodes(top(dump)["root"]) if pred(n)]


def centre(n):
    b = n["box"]
    return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2


def on_screen(n):
    x, y = centre(n)
    return n["visible"] and 0 <= x <= 768 and 0 <= y <= 1024


class Run:
    def __init__(self, trace, log, dumps, frames):
        self.trace, self.log, self.dumps, self.frames = trace, log, dumps, frames

    def scenes(self, since=0):
        """(frame, op, name) of every scene change from frame `since` on."""
        return [(round(e["t"] * FPS), e["op"], e["name"]) for e in self.trace
                if e.get("ev") == "scene" and round(e["t"] * FPS) >= since]

    def sounds(self, since=0):
        return [e["file"] for e in self.trace if e.get("ev") == "sound" and e.get("op") == "play"
                and round(e["t"] * FPS) >= since]


class Road:
    def __init__(self, program, seed, work, options=()):
        self.program, self.seed, self.work = program, seed, work
        self.options = list(options)  # the program's options besides the seed
        self.lines = []
        self.frames = 0  # frames the written script runs
        self.runs = 0
        self.reached = []  # the screens played through, for the header
        self.tapped = 0  # frames written before the last tap the road made itself

    # ---- running the program on what is written so far ----
    def run(self, extra=()):
        """Plays the road so far plus `extra` (waits and dumps only) and reads what came out."""
        self.runs += 1
        d = os.path.join(self.work, f"run{self.runs}")
        os.makedirs(d)
        body = self.lines + ["dump end.json"] + list(extra)
        with open(os.path.join(d, "road.script"), "w") as f:
            f.write("\n".join(body) + "\n")
        p = subprocess.run([self.program, "--headless", "--mute", "--seed", str(self.seed), *self.options,
                            "--data-dir", "data", "--trace", "trace.jsonl", "--script", "road.script"],
                           cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if p.returncode != 0:
            sys.exit(f"the program failed ({p.returncode}) on {d}/road.script:\n{p.stderr}")
        with open(os.path.join(d, "trace.jsonl")) as f:
            trace = [json.loads(line) for line in f if line.strip()]
        dumps = {}
        for name in os.listdir(d):
            if name.endswith(".json"):
                with open(os.path.join(d, name)) as f:
                    dumps[name[:-5]] = json.load(f)
        frames = round(dumps["end"]["t"] * FPS)
        self.frames = frames
        shutil.rmtree(d)
        return Run(trace, p.stderr.splitlines(), dumps, frames)

    def write_prefix(self):
        path = os.path.join(self.work, "prefix.script")
        with open(path, "w") as f:
            f.write("\n".join(self.lines) + "\n")
        return path

    # ---- writing ----
    def add(self, *lines):
        self.lines.extend(lines)

    def wait_frames(self, n):
        if n > 0:
            self.add(wait_line(n))
            self.frames += n

    def tap(self, node, comment=None):
        if comment:
            self.add(f"# {comment}")
        x, y = centre(node)
        self.add(f"tap {x:.1f} {y:.1f}")
        self.tapped = self.frames

    def wait_for(self, pred, what, step=6, limit=60 * FPS):
        """Waits in steps of `step` frames until pred(dump) holds; answers that dump."""
        probes = []
        for i in range(limit // step):
            probes += [wait_line(step), f"dump p{i}.json"]
        r = self.run(probes)
        for i in range(limit // step):
            d = r.dumps.get(f"p{i}")
            if d is not None and pred(d):
                self.wait_frames(step * (i + 1))
                return d
        sys.exit(f"waited {limit / FPS:g} s for {what} in vain")

    def until_scene(self, name, limit=40, since=None):
        """Waits until the frame before `name` comes, so what follows is timed as in a run that
        starts on that screen. The change is looked for from frame `since` on (by default the
        road's last tap); one that has come already needs no wait. False when it never comes."""
        r = self.run([wait_line(limit * FPS)])
        later = [f for f, op, n in r.scenes(self.tapped if since is None else since) if n == name]
        if not later:
            return False
        self.wait_frames(later[0] - 1 - r.frames)
        return True

    def scene_now(self):
        r = self.run()
        return top(r.dumps["end"])["name"]

    def shot(self, name):
        self.add(f"screenshot road_{len([x for x in self.lines if x.startswith('screenshot')]) + 1:02d}_{name}.png")


def segment(text):
    """The lines of a play-through, without its screenshots and dumps (the road takes its own)."""
    out = []
    for line in text.splitlines():
        word = line.split()[0] if line.split() else ""
        if word in ("screenshot", "dump"):
            continue
        out.append(line)
    return out


def script_segment(name):
    with open(os.path.join(HERE, name)) as f:
        return segment(f.read())


def writer_segment(road, command, env_extra=None):
    """Runs an activity's own writer on the road so far; it writes the taps for what follows."""
    prefix = road.write_prefix()
    out = os.path.join(road.work, "segment.script")
    env = dict(os.environ, PLAY_PREFIX=prefix, PLAY_ARGS=" ".join([f"--seed {road.seed}"] + road.options),
               PLAY_OUT=out)
    env.update(env_extra or {})
    p = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{p.stderr}")
    if os.path.exists(out):
        with open(out) as f:
            text = f.read()
        os.remove(out)
    else:
        text = p.stdout
    return segment(text)


def probe_dump(road, frames):
    """A dump `frames` frames after the end of the road so far, written to a file."""
    r = road.run([wait_line(frames), "dump probe.json"])
    path = os.path.join(road.work, f"probe{road.runs}.json")
    with open(path, "w") as f:
        json.dump(r.dumps["probe"], f)
    return path


def gen(program):
    """The play-through writers, built beside the program (the playthrough_gen target)."""
    return os.path.join(os.path.dirname(program), "tests", "playthrough", "generators", "playthrough_gen")


def play_activity(road, name, program):
    """The activity now coming, played to its completion by its own script or writer."""
    start = road.frames + 1
    road.add("", f"# ---- {name} ----")
    if name == "View1":
        road.add(*script_segment("bath_playthrough.script"))
    elif name == "View2":
        road.add(*script_segment("makeup_playthrough.script"))
    elif name == "View3":
        road.add(*script_segment("dressup_playthrough.script"))
    elif name == "View4":
        road.add(*script_segment("swing_playthrough.script"))
    elif name == "View5":
        road.add(*script_segment("garden_playthrough.script"))
    elif name == "View6":
        road.add(*writer_segment(road, [gen(program), "puzzle_playthrough"]))
    elif name == "View7":
        road.add(*writer_segment(road, [gen(program), "pots_playthrough"]))
    elif name == "View8":
        road.add(*writer_segment(road, [os.path.join(HERE, "make_vines_playthrough.sh"), program]))
    elif name == "View9B2":
        road.add(*writer_segment(road, [gen(program), "boards_playthrough"]))
    elif name == "View10":
        road.add(*writer_segment(road, [os.path.join(HERE, "make_snakes_playthrough.sh"), program]))
    r = road.run()
    if name != "View10" and COMPLETION not in r.sounds(start):
        sys.exit(f"{name} did not complete on the road (frames {start} to {r.frames})")
    road.reached.append(name)
    return r


def leave_activity(road, name, r, start):
    """Next, unless the activity's own script already pressed it."""
    if any(n == "LoadingScreen" for _, _, n in r.scenes(start)):
        return
    d = road.wait_for(lambda d: any(on_screen(n) and n["opacity"] == 255
                                    for n in find(d, lambda n: n.get("image") == "UI_Next.png")),
                      "the Next button")
    nxt = [n for n in find(d, lambda n: n.get("image") == "UI_Next.png") if on_screen(n)][0]
    road.shot(f"{name}_complete")
    road.tap(nxt, "Next")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(ROOT, "build", "ci", "florimbo"))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default=os.path.join(HERE, "whole_road.script"))
    ap.add_argument("--from-bath", action="store_true",
                    help="start on the bath (--start View1 --level 1) to try the activities alone")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="florimbo-road-")
    try:
        road = Road(program, args.seed, work, ["--start", "View1", "--level", "1"] if args.from_bath else [])
        ended = build(road, program, args.from_bath)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    header = [
        "# The whole game from a plain start, played by taps: the title, the first character, level 1,",
        "# then every activity to its completion and Next through the loading screen to the next one.",
        f"#   florimbo --headless --seed {args.seed} --script scripts/whole_road.script --trace road.jsonl",
        f"# Written by scripts/make_whole_road.py --seed {args.seed} from what the program shows on the way;",
        "# any change to a screen's timing or to the game's random draws needs it written again.",
        f"# Played through: {', '.join(road.reached) if road.reached else 'no activity'}.",
    ]
    if ended:
        header.append(f"# The road ends here: {ended}.")
    with open(args.out, "w") as f:
        f.write("\n".join(header + [""] + road.lines) + "\n")
    print(f"wrote {args.out} ({road.frames / FPS:.1f} s, {road.runs} runs){': ' + ended if ended else ''}")


def build(road, program, from_bath=False):
    """Writes the road; answers why it ends early, or None when it reaches the level list again."""
    if from_bath:
        return activities(road, program)
    road.add("# The start loading bar, then the title; play once it has risen.")
    if not road.until_scene("MainScreen"):
        return "the title screen never came"
    d = road.wait_for(lambda d: any(n["opacity"] == 254 for n in find(d, lambda n: n.get("image") == "MSPlayBtn.png")),
                      "the play button")
    road.shot("title")
    road.tap(find(d, lambda n: n.get("image") == "MSPlayBtn.png")[0], "Play.")
    if not road.until_scene("CharacterSelection"):
        return "the character choice never came"
    road.add("# The characters glide from the third to the first; tap the first once the view is open.")
    d = road.wait_for(lambda d: any(n["type"] == "PageView" and n["actions"] == 0 and n.get("page") == 0
                                    for n in find(d, lambda n: True)), "the character view", step=3)
    road.shot("characters")
    road.tap(find(d, lambda n: n.get("image") == "CSV_Char1.png")[0], "The first character.")
    if not road.until_scene("LevelScreen", limit=5):
        return "the level list is not built yet (a character tap leaves the character choice on screen)"
    road.add("# The level list glides to its top end; level 1 once it is open.")
    # The list opens when its background's glide-and-unlock sequence has run out.
    d = road.wait_for(lambda d: find(d, lambda n: n.get("image") == "LSBG1.png")[0]["actions"] == 0
                      and find(d, lambda n: n["type"] == "ScrollList")[0]["actions"] == 0,
                      "the level list", step=3)
    road.shot("level_list")
    # Level 1's thumbnail is the button tagged 1; tap the part of it inside the list's view.
    view = find(d, lambda n: n["type"] == "ScrollList")[0]["box"]
    b = find(d, lambda n: n["type"] == "Button" and n["tag"] == 1)[0]["box"]
    seen = {"box": [max(view[0], b[0]), max(view[1], b[1]), min(view[2], b[2]), min(view[3], b[3])]}
    road.tap(seen, "Level 1.")
    return activities(road, program)


def activities(road, program):
    for name in ACTIVITIES:
        if road.lines and not road.until_scene(name, limit=20):
            return f"{name} never came"
        start = road.frames + 1
        r = play_activity(road, name, program)
        if name == "View10":
            if not any(n == "LevelScreen" for _, _, n in r.scenes(start)):
                return "the snake game's Next did not lead to the level list"
            road.add(wait_line(FPS))
            road.shot("level_list_again")
            return None
        leave_activity(road, name, r, start)
        if not road.until_scene("LoadingScreen", limit=5, since=start):
            return f"Next on {name} did not lead to the loading screen"
        road.add(wait_line(3 * FPS))
        road.shot("loading")
    return None


if __name__ == "__main__":
    main()
