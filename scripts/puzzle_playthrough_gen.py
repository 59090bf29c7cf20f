#!/usr/bin/env python3
"""Writes scripts/puzzle_playthrough.script: the five puzzle boards solved by taps.

The start angles come from the game's shared generator (a 32-bit Mersenne twister seeded through
a seed sequence of the seed's two 32-bit halves, integers mapped by rejection), drawn board by
board and cell by cell with the filler blocks left out. This mirrors that to know, for a seed,
how many quarter turns each path block needs.

    scripts/puzzle_playthrough_gen.py --seed 7 > scripts/puzzle_playthrough.script

Inside a longer road the generator has drawn other numbers before the puzzle, so there the start
angles are read from a scene dump taken while the puzzle is on screen, before any tap:

    scripts/puzzle_playthrough_gen.py --dump puzzle.json
"""
import argparse
import json

# columns, origin of cell 1, block types of cells 1.., {path cell: accepted angles}, walk order
BOARDS = [
    (4, (200, 700), "1 1 2 5 1 3 3 2 1 5 1 3 3 1 5 2",
     {1: [270], 2: [90], 5: [180], 6: [0, 180], 7: [0, 180], 8: [0, 90], 12: [90, 270], 16: [90, 270]},
     [16, 12, 8, 7, 6, 5, 1, 2, 17]),
    (4, (200, 750), "1 1 3 3 2 5 3 2 1 1 2 5 1 3 2 3 3 5 1 1",
     {3: [90, 270], 7: [90, 270], 11: [90, 270], 13: [270], 14: [0, 180], 15: [90, 180], 17: [90, 270]},
     [17, 13, 14, 15, 11, 7, 3, 21]),
    (5, (150, 750), "1 3 1 5 2 1 5 1 3 1 3 1 3 2 5 1 2 3 2 3 1 5 1 3 1",
     {5: [90, 270], 8: [270], 9: [0, 180], 10: [90], 13: [90, 270], 18: [90, 270], 23: [180],
      24: [0, 180], 25: [0]},
     [25, 24, 23, 18, 13, 8, 9, 10, 5, 26]),
    (5, (150, 750), "1 3 1 1 3 1 2 5 3 2 3 1 3 1 3 3 5 1 1 1 2 1 3 1 1",
     {5: [90, 270], 6: [270], 7: [0, 90], 10: [90, 270], 11: [90, 270], 12: [180], 13: [0, 180],
      14: [0], 15: [90, 270], 16: [90, 270], 19: [180], 20: [90], 21: [90, 270]},
     [21, 16, 11, 6, 7, 12, 13, 14, 19, 20, 15, 10, 5, 26]),
    (5, (150, 800), "5 1 1 1 1 1 3 3 1 1 3 3 1 1 3 3 1 5 1 3 3 5 3 3 3 1 3 1 1 1",
     {3: [180], 4: [0], 6: [270], 7: [0, 180], 8: [0, 180], 9: [90], 11: [90, 270], 16: [90, 270],
      21: [90, 270], 26: [180], 27: [0, 180], 28: [0]},
     [28, 27, 26, 21, 16, 11, 6, 7, 8, 9, 4, 3, 31]),
]

PITCH = 122
# The layer is squeezed to 0.8 of its height on its bottom edge and lifted to y 100.
LAYER_Y, LAYER_SCALE_Y = 100.0, 0.8


class Twister:
    def __init__(self, seed):
        keys = [seed & 0xFFFFFFFF, (seed >> 32) & 0xFFFFFFFF]
        self.mt = self._seed_seq(keys, 624)
        self.i = 624

    @staticmethod
    def _seed_seq(v, n):
        m32 = 0xFFFFFFFF
        b = [0x8B8B8B8B] * n
        s = len(v)
        t = 11 if n >= 623 else 7 if n >= 68 else 5 if n >= 39 else 3 if n >= 7 else (n - 1) // 2
        p = (n - t) // 2
        q = p + t
        m = max(s + 1, n)

        def f(x):
            return x ^ (x >> 27)

        for k in range(m):
            r1 = (1664525 * f(b[k % n] ^ b[(k + p) % n] ^ b[(k - 1) % n])) & m32
            r2 = (r1 + (s if k == 0 else (k % n) + v[k - 1] if k <= s else k % n)) & m32
            b[(k + p) % n] = (b[(k + p) % n] + r1) & m32
            b[(k + q) % n] = (b[(k + q) % n] + r2) & m32
            b[k % n] = r2
        for k in range(m, m + n):
            r3 = (1566083941 * f((b[k % n] + b[(k + p) % n] + b[(k - 1) % n]) & m32)) & m32
            r4 = (r3 - (k % n)) & m32
            b[(k + p) % n] ^= r3
            b[(k + q) % n] ^= r4
            b[k % n] = r4
        return b

    def next32(self):
        mt = self.mt
        if self.i >= 624:
            for k in range(624):
                y = (mt[k] & 0x80000000) | (mt[(k + 1) % 624] & 0x7FFFFFFF)
                mt[k] = mt[(k + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.i = 0
        y = mt[self.i]
        self.i += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF

    def int_in(self, lo, hi):
        rng = hi - lo + 1
        limit = (0x100000000 // rng) * rng
        while True:
            x = self.next32()
            if x < limit:
                return lo + x % rng


def screen(columns, origin, cell):
    k = cell - 1
    x = origin[0] + PITCH * (k % columns)
    y = origin[1] - PITCH * (k // columns)
    return x, LAYER_Y + LAYER_SCALE_Y * y


def drawn_angles(seed):
    rng = Twister(seed)
    angles = []
    for columns, origin, types, path, walk in BOARDS:
        t = [int(x) for x in types.split()]
        angles.append({k + 1: (0 if ty == 5 else 90 * rng.int_in(0, 3)) for k, ty in enumerate(t)})
    return angles


def dumped_angles(path):
    """The start angles of every board's blocks, in the order the boards are built."""
    with open(path) as f:
        dump = json.load(f)

    def sprites(n):
        for c in n.get("children", []):
            yield c
            yield from sprites(c)

    # Board by board, cell by cell; the start and end pieces (V6Block0, V6Block4) are not cells.
    cells = [n for n in sprites(dump["scenes"][-1]["root"])
             if n.get("image") in ("V6Block1.png", "V6Block2.png", "V6Block3.png", "V6Block5.png")]
    angles = []
    for columns, origin, types, path, walk in BOARDS:
        n = len(types.split())
        board, cells = cells[:n], cells[n:]
        if len(board) < n:
            raise SystemExit(f"{path}: not every puzzle board is in the dump")
        angles.append({k + 1: int(round(b["rotation"])) % 360 for k, b in enumerate(board)})
    return angles


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--dump", help="read the start angles from this scene dump instead of the seed")
    args = ap.parse_args()

    angles = dumped_angles(args.dump) if args.dump else drawn_angles(args.seed)

    out = [
        "# The block puzzle solved board by board, as a child taps it (written by",
        "# scripts/puzzle_playthrough_gen.py for this seed; the start angles depend on it):",
        f"#   florimbo --headless --start View6 --seed {args.seed} --script scripts/puzzle_playthrough.script",
        "# The layer is 0.8 of its height, anchored on its bottom edge and lifted to y 100, so a layer",
        "# point (x, y) is the screen point (x, 100 + 0.8 y). Each tap is a quarter turn; the check",
        "# runs as the 0.5 s turn ends.",
        "",
        "# The first board grows in; taps open at 1.5 s.",
        "wait 1.7",
        "screenshot puzzle_1_board.png",
    ]
    for b, (columns, origin, types, path, walk) in enumerate(BOARDS, start=1):
        t = [int(x) for x in types.split()]
        out.append(f"# Board {b}.")
        taps = 0
        for cell in sorted(path):
            now = angles[b - 1][cell]
            turns = min(((a - now) % 360) // 90 for a in path[cell])
            if turns:
                x, y = screen(columns, origin, cell)
                out.append(f"# cell {cell} from {now} to {(now + 90 * turns) % 360}")
                for _ in range(turns):
                    out.append(f"tap {x:g} {y:g}")
                    out.append("wait 0.6")
                taps += turns
        if taps == 0:
            # Joined from the start: a turn of any block off the path runs the check.
            spare = next(k + 1 for k, ty in enumerate(t) if ty != 5 and (k + 1) not in path)
            x, y = screen(columns, origin, spare)
            out.append(f"tap {x:g} {y:g}")
            out.append("wait 0.6")
        steps = len(walk)
        if b == 1:
            out.append("# Mid-walk.")
            out.append("wait 1.8")
            out.append("screenshot puzzle_2_mid_walk.png")
            rest = 0.5 * steps - 1.8
        else:
            rest = 0.5 * steps
        if b < len(BOARDS):
            # The walk, the exit (1.5 s) and the next board's entrance (1.5 s).
            out.append(f"wait {rest + 3.2:g}")
        else:
            out.append("# The last walk, the celebration and, 4 s later, the Next button.")
            out.append(f"wait {rest + 1.5 + 4.5:g}")
            out.append("screenshot puzzle_3_complete.png")
    print("\n".join(out))


if __name__ == "__main__":
    main()
