#!/usr/bin/env python3
"""Writes scripts/pots_playthrough.script: the pot game lost once and then won, by taps.

The obstacles' motions are drawn from the game's shared generator when the layer is built, so
for a seed their places at every frame are known. This replays the course frame by frame (the
hops, the falls, the scroll, the obstacle swings, the collision rules) and searches, stage by
stage, for taps that climb to the top without touching anything (with a safety margin), then
writes them with exact frame waits.

    scripts/pots_playthrough_gen.py --seed 7 > scripts/pots_playthrough.script
    scripts/pots_playthrough_gen.py --seed 7 --positions 200   # obstacle places at a frame

Inside a longer road the generator has drawn other numbers before the pot game, so there the
swing times are read from two scene dumps taken FRAME frames after the frame before the game came
(both within its first 2 s, before any swing turns), with that road's ToolPosI5:

    scripts/pots_playthrough_gen.py --motion-dumps a.json@30 b.json@110 --tool 120
"""
import argparse
import json
import math
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
from puzzle_playthrough_gen import Twister  # noqa: E402  the game's generator, shared

FPS = 60
DT = 1.0 / FPS
TOOL = 130  # ToolPosI5 when the game starts straight into the activity
WORLD_START = -TOOL
WORLD_LOWEST = -2810 - TOOL
# Actions started while the scene is built first advance in frame 2 (the scene runs from frame 1).
FIRST_FRAME = 1

# The course: (ledge?, mirrored?, y), left ledge x and right ledge x by stage.
COURSE = [(True, False, 890), (True, True, 1390), (True, False, 1890), (True, True, 2390),
          (True, False, 2890), (True, True, 3390)] + [(False, False, 1140 + 500 * k) for k in range(6)]
LEFT_X = [100, 165, 165, 165, 165]
RIGHT_X = [670, 605, 605, 605, 605]
# ledges move?, ledge time range, ledge swing, spinners wait?, turn time range, spinner swing
MOTION = [
    (False, (0, 0), (0, 0), False, (1.0, 2.0), (0, 0)),
    (True, (2, 3), (-65, 0), True, (0.5, 1.0), (300, 0)),
    (True, (2, 3), (-65, 0), True, (0.5, 1.0), (0, 200)),
    (True, (2, 3), (-65, 0), True, (0.5, 1.0), (100, 100)),
    (True, (3, 4), (-65, -150), True, (0.5, 1.0), (100, 100)),
]
SPINNER_TIME = (3, 4)
POT_HALF = (40.0, 44.0)  # 100 x 110 at scale 0.8
LEDGE_HALF = (100.0, 25.0)
SPINNER_R, POT_R = 40.0, 35.0

# Screen points: the layer is 0.8 of its height on its bottom edge, lifted to y 100.
TAP_LEFT, TAP_RIGHT = (200, 300), (568, 300)
BOARD_ORIGIN = (384 - 201, 512 - 210)


def screen(layer):
    return layer[0], 100 + 0.8 * layer[1]


REPLAY = screen((BOARD_ORIGIN[0] + 120, BOARD_ORIGIN[1] + 120))
NEXT = screen((BOARD_ORIGIN[0] + 300, BOARD_ORIGIN[1] + 120))


def real_in(rng, lo, hi):
    a = rng.next32() >> 5
    b = rng.next32() >> 6
    unit = (a * 67108864.0 + b) / 9007199254740992.0
    return lo + unit * (hi - lo)


class Obstacle:
    def __init__(self, ledge, x, y, swing, period_parts):
        self.ledge, self.x0, self.y0, self.swing, self.parts = ledge, x, y, swing, period_parts

    def at(self, frame):
        t = max(0, frame - FIRST_FRAME) * DT
        if not self.parts:
            return self.x0, self.y0
        # parts: list of (duration, fraction reached at its end); linear in between
        total = sum(d for d, _ in self.parts)
        t = math.fmod(t, total)
        f0 = 0.0
        for d, f1 in self.parts:
            if t <= d:
                f = f0 + (f1 - f0) * (t / d)
                return self.x0 + self.swing[0] * f, self.y0 + self.swing[1] * f
            t -= d
            f0 = f1
        return self.x0, self.y0


def build_obstacles(seed):
    rng = Twister(seed)
    stages = []
    for s in range(5):
        ledges_move, ledge_t, ledge_v, waits, turn_t, spin_v = MOTION[s]
        row = []
        for i, (ledge, mirrored, y) in enumerate(COURSE):
            sign = 1 if i % 2 == 0 else -1
            if ledge:
                x = RIGHT_X[s] if mirrored else LEFT_X[s]
                if ledges_move:
                    d = real_in(rng, *ledge_t)
                    row.append(Obstacle(True, x, y, (ledge_v[0] * sign, ledge_v[1] * sign), [(d, 1.0), (d, 0.0)]))
                else:
                    row.append(Obstacle(True, x, y, (0, 0), []))
            else:
                if waits:
                    real_in(rng, 0.0, 1.0)
                rng.int_in(50, 60)
                real_in(rng, *turn_t)
                if spin_v != (0, 0):
                    d = real_in(rng, *SPINNER_TIME)
                    row.append(Obstacle(False, 384, y, (spin_v[0] * sign, spin_v[1] * sign),
                                        [(d, 1.0), (2 * d, -1.0), (d, 0.0)]))
                else:
                    row.append(Obstacle(False, 384, y, (0, 0), []))
        stages.append(row)
    return stages


def obstacle_places(path):
    """(x, y) of every obstacle, stage by stage in build order, in the course's own units."""
    with open(path) as f:
        dump = json.load(f)
    out = []

    def walk(n, parent):
        if n.get("image") in ("V7Obsticle1.png", "V7Obsticle2.png"):
            # The layer is 0.8 of its height; the course scrolls, so measure from its node.
            out.append((n["x"] - parent["x"], (n["y"] - parent["y"]) / 0.8))
        for c in n.get("children", []):
            walk(c, n)

    walk(dump["scenes"][-1]["root"], None)
    if len(out) != 5 * len(COURSE):
        raise SystemExit(f"{path}: {len(out)} obstacles in the dump, not {5 * len(COURSE)}")
    return out


def measured_obstacles(early, late):
    """The course with its swing times measured from two dumps: before a swing first turns, an
    obstacle moves at its swing over its time, so the time is the swing over the speed."""
    (a_path, fa), (b_path, fb) = early, late
    a, b = obstacle_places(a_path), obstacle_places(b_path)
    elapsed = (fb - fa) * DT
    stages = []
    for s in range(5):
        ledges_move, _, ledge_v, _, _, spin_v = MOTION[s]
        row = []
        for i, (ledge, mirrored, y) in enumerate(COURSE):
            k = s * len(COURSE) + i
            sign = 1 if i % 2 == 0 else -1
            moved = math.hypot(b[k][0] - a[k][0], b[k][1] - a[k][1])
            if ledge:
                x = RIGHT_X[s] if mirrored else LEFT_X[s]
                if ledges_move:
                    d = math.hypot(*ledge_v) * elapsed / moved
                    row.append(Obstacle(True, x, y, (ledge_v[0] * sign, ledge_v[1] * sign), [(d, 1.0), (d, 0.0)]))
                else:
                    row.append(Obstacle(True, x, y, (0, 0), []))
            elif spin_v != (0, 0):
                d = math.hypot(*spin_v) * elapsed / moved
                row.append(Obstacle(False, 384, y, (spin_v[0] * sign, spin_v[1] * sign),
                                    [(d, 1.0), (2 * d, -1.0), (d, 0.0)]))
            else:
                row.append(Obstacle(False, 384, y, (0, 0), []))
        stages.append(row)
    return stages


def reached(elapsed, d):
    return elapsed + 1e-6 * (1.0 + d) >= d


class Sim:
    """The pot, the world and their moves, one frame at a time, as the game runs them."""

    def __init__(self, frame, obstacles, stage):
        self.frame = frame
        self.obstacles = obstacles
        self.stage = stage
        self.x, self.y = 384.0, 200.0
        self.wy = float(WORLD_START)
        self.pot = None  # ("jump", start frame, dx, prev) or ("fall", start frame, from, to, d)
        self.scroll = None  # (start frame, prev)
        self.outcome = None  # "reached", "hit", "fell"

    def copy(self):
        c = Sim.__new__(Sim)
        c.__dict__.update(self.__dict__)
        return c

    def press(self, left):
        # A hop: both moves stop, the pot hops, the course scrolls if the pot is high on the screen.
        # The touch comes in the next frame, before its moves; what it starts moves from the one after.
        high = self.wy + self.y > 512
        self.pot = ("jump", self.frame + 1, -75.0 if left else 75.0, (0.0, 0.0), left)
        self.scroll = (self.frame + 1, 0.0) if high else None

    def step(self, margin):
        self.frame += 1
        k = self.frame
        if self.scroll is not None:
            start, prev = self.scroll
            e = (k - start) * DT
            t = 1.0 if reached(e, 0.5) else e / 0.5
            now = -100.0 * t
            self.wy += now - prev
            self.scroll = None if t >= 1.0 else (start, now)
        if self.pot is not None and self.pot[0] == "jump":
            _, start, dx, prev, left = self.pot
            e = (k - start) * DT
            t = 1.0 if reached(e, 0.5) else e / 0.5
            hop = 0.0 if t >= 1.0 else 100.0 * 4 * t * (1 - t)
            now = (dx * t, 100.0 * t + hop)
            self.x += now[0] - prev[0]
            self.y += now[1] - prev[1]
            self.pot = ("jump", start, dx, now, left)
            if t >= 1.0:
                side = -100.0 if left else 100.0
                if self.wy < -360:
                    to, d = (self.x + side, -200.0), (self.y + 200.0) / 500.0
                else:
                    to, d = (self.x + side, 200.0), max(0.0, (self.y - 50.0) / 500.0)
                self.pot = ("fall", k, (self.x, self.y), to, d)
        elif self.pot is not None and self.pot[0] == "fall":
            _, start, frm, to, d = self.pot
            e = (k - start) * DT
            if reached(e, d):
                self.x, self.y = to
                self.pot = None
            else:
                t = e / d
                self.x = frm[0] + (to[0] - frm[0]) * t
                self.y = frm[1] + (to[1] - frm[1]) * t
        # the every-frame update
        if self.y > 3900:
            self.outcome = "reached"
            return
        if self.wy + self.y < -100 and self.wy < -360:
            self.outcome = "fell"
            return
        for o in self.obstacles[self.stage - 1]:
            ox, oy = o.at(k)
            if o.ledge:
                hit = circle_meets_box((self.x, self.y), POT_R + margin, (ox, oy), LEDGE_HALF)
            else:
                hit = circle_meets_box((ox, oy), SPINNER_R + margin, (self.x, self.y), POT_HALF)
            if hit:
                self.outcome = "hit"
                return
        self.x = min(715.0, max(50.0, self.x))
        self.wy = max(float(WORLD_LOWEST), self.wy)


def circle_meets_box(c, r, centre, half):
    x = min(max(c[0], centre[0] - half[0]), centre[0] + half[0])
    y = min(max(c[1], centre[1] - half[1]), centre[1] + half[1])
    return (c[0] - x) ** 2 + (c[1] - y) ** 2 <= r * r


GAPS = [30, 24, 36, 18, 42, 48]
MARGIN = 10.0


def climb(sim, budget=400000):
    """Taps (press frame, left?) from `sim` to the top, touching nothing; None if not found."""
    seen = set()
    count = [0]

    def key(s):
        kind = s.pot[0] if s.pot else "-"
        return (s.frame // 3, round(s.x / 6), round(s.y / 12), round(s.wy / 25), kind)

    def dfs(s, depth):
        count[0] += 1
        if count[0] > budget or depth > 120:
            return None
        k = key(s)
        if k in seen:
            return None
        seen.add(k)
        # Steer towards the side with more room at the next obstacles' height.
        prefer_left = s.x > lane(s)
        for gap in GAPS:
            for left in (prefer_left, not prefer_left):
                c = s.copy()
                c.press(left)
                press = c.frame + 1
                ok = True
                for _ in range(gap):
                    c.step(MARGIN)
                    if c.outcome == "reached":
                        return [(press, left)]
                    if c.outcome is not None or c.wy + c.y > 1000:
                        ok = False
                        break
                if not ok:
                    continue
                rest = dfs(c, depth + 1)
                if rest is not None:
                    return [(press, left)] + rest
        return None

    def lane(s):
        # Middle of the widest free gap among the obstacles just above the pot, now.
        near = [o for o in s.obstacles[s.stage - 1] if -60 < o.at(s.frame)[1] - s.y < 300]
        blocked = []
        for o in near:
            ox, _ = o.at(s.frame)
            w = (LEDGE_HALF[0] + POT_R if o.ledge else SPINNER_R + POT_HALF[0]) + MARGIN
            blocked.append((ox - w, ox + w))
        best, at = -1.0, 384.0
        edges = sorted(blocked) + [(715.0, 715.0)]
        lo = 50.0
        for a, b in edges:
            if a - lo > best:
                best, at = a - lo, (lo + min(a, 715.0)) / 2
            lo = max(lo, b)
        return at

    sys.setrecursionlimit(10000)
    return dfs(sim, 0)


class Writer:
    def __init__(self):
        self.lines = []
        self.frame = 0  # frames done

    def wait_to(self, frame):
        n = frame - self.frame
        if n > 0:
            self.lines.append(f"wait {math.floor(n / FPS * 1e7) / 1e7:.7f}")
            self.frame = frame

    def tap_at(self, press, point):
        """A tap whose touch arrives in frame `press` (the lift one frame later)."""
        assert press - 1 >= self.frame, (press, self.frame)
        self.wait_to(press - 1)
        self.lines.append(f"tap {point[0]:g} {point[1]:g}")
        self.frame = press + 1

    def comment(self, text):
        self.lines.append(f"# {text}")


def play_taps(w, taps):
    for press, left in taps:
        w.tap_at(press, TAP_LEFT if left else TAP_RIGHT)


def run_until(sim, taps, last, margin=0.0):
    """Plays the taps exactly (no margin) and answers the frame and outcome that ends them."""
    pending = list(taps)
    while sim.frame < last:
        if pending and pending[0][0] == sim.frame + 1:
            _, left = pending.pop(0)
            sim.press(left)
        sim.step(margin)
        if sim.outcome:
            return sim.frame, sim.outcome
    return sim.frame, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--positions", type=int, help="print every obstacle's place at this frame")
    ap.add_argument("--motion-dumps", nargs=2, metavar="DUMP@FRAME",
                    help="measure the swing times from these two dumps instead of the seed")
    ap.add_argument("--tool", type=int, default=TOOL, help="ToolPosI5 of the run (130 when it starts here)")
    args = ap.parse_args()
    global WORLD_START, WORLD_LOWEST
    WORLD_START, WORLD_LOWEST = -args.tool, -2810 - args.tool
    if args.motion_dumps:
        dumps = [(p, int(f)) for p, f in (m.rsplit("@", 1) for m in args.motion_dumps)]
        obstacles = measured_obstacles(*dumps)
    else:
        obstacles = build_obstacles(args.seed)
    if args.positions is not None:
        for s, row in enumerate(obstacles, start=1):
            for i, o in enumerate(row):
                x, y = o.at(args.positions)
                print(f"s{s} i{i} {x:.4f} {y:.4f}")
        return

    w = Writer()
    w.lines += [
        "# The pot game: three pots lost on stage 1, Replay, then the five stages won, by taps",
        "# written by scripts/pots_playthrough_gen.py from the course for this seed:",
        f"#   florimbo --headless --start View7 --seed {args.seed} --script scripts/pots_playthrough.script",
        "# Taps at x 200 hop left, at x 568 right. The popup's Replay and Next are at the screen points",
        f"# {REPLAY[0]:g} {REPLAY[1]:g} and {NEXT[0]:g} {NEXT[1]:g}.",
        "",
    ]
    unlocked = 121  # the intro scrolls the course down for 2 s
    w.comment("The intro: the course scrolls from the goal down to the start.")
    w.wait_to(60)
    w.lines.append("screenshot pots_1_intro.png")

    # Three pots broken on the first ledge by hopping left, and the failed popup.
    start = unlocked + 4
    for life in range(3):
        w.comment(f"Pot {life + 1}: hops to the left into the first ledge.")
        sim = Sim(start - 1, obstacles, 1)
        taps = [(start + 30 * n, True) for n in range(12)]
        end, outcome = run_until(sim, taps, start + 400)
        assert outcome == "hit", outcome
        play_taps(w, [t for t in taps if t[0] <= end])
        if life == 0:
            w.wait_to(end + 2)
            w.lines.append("screenshot pots_2_broken.png")
        # The broken pot waits 1.5 s, then the course scrolls back for 1 s.
        start = end + 90 + 60 + 6
    fail = end
    w.comment("The failed popup opens; Replay.")
    w.wait_to(fail + 70)
    w.lines.append("screenshot pots_3_failed.png")
    press = fail + 72
    w.tap_at(press, REPLAY)
    start = press + 60 + 66 + 4

    for stage in range(1, 6):
        w.comment(f"Stage {stage}.")
        sim = Sim(start - 1, obstacles, stage)
        taps = climb(sim)
        if taps is None:
            sys.exit(f"no way up found for stage {stage}")
        check = Sim(start - 1, obstacles, stage)
        end, outcome = run_until(check, taps, taps[-1][0] + 200)
        assert outcome == "reached", (stage, outcome)
        mid = len(taps) // 2
        play_taps(w, taps[:mid])
        if stage == 2:
            w.lines.append("screenshot pots_4_stage2_obstacles.png")
        play_taps(w, taps[mid:])
        if stage == 5:
            w.wait_to(end + 10)
            w.lines.append("screenshot pots_5_stage5_top.png")
        # The complete popup opens and answers 1.5 s later; Next.
        w.wait_to(end + 100)
        if stage == 1:
            w.lines.append("screenshot pots_6_complete_popup.png")
        press = end + 102
        w.tap_at(press, NEXT)
        # The popup closes (1 s), the course scrolls back (1 s), taps open 0.1 s later.
        start = press + 60 + 66 + 6
    w.comment("The celebration, and the Next button 4 s later.")
    w.wait_to(press + 60 + 4 * FPS + 30)
    w.lines.append("screenshot pots_7_complete.png")
    print("\n".join(w.lines))


if __name__ == "__main__":
    main()
