#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Run from anywhere: python3 fuzz/make_seeds.py. The seeds are small inputs that
reach the interesting paths at once; the fuzzers find the rest. The demo
world's source is a seed too; with RVX set to an rvx binary, its compiled
world file becomes one (with a few walks and turns) as well.
"""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- World files ----

def wall(x_min, x_max, slope, intercept, neighbour=0):
    return (struct.pack("<ii", x_min, x_max) + bytes(24) +
            struct.pack("<ff", slope, intercept) + bytes(18) +
            struct.pack("<h", neighbour))


def wall_between(a, b, neighbour=0):
    (x1, y1), (x2, y2) = a, b
    slope = (y2 - y1) / (x2 - x1)
    return wall(min(x1, x2), max(x1, x2), slope, y1 - slope * x1, neighbour)


def polygon(points, neighbours=None):
    neighbours = neighbours or {}
    return [wall_between(points[i], points[(i + 1) % len(points)], neighbours.get(i, 0))
            for i in range(len(points))]


def sector(height, walls):
    return struct.pack("<hh", height, len(walls)) + b"".join(walls)


def world(sectors, viewer, items=(), sector_count=None):
    angle, x, y, s = viewer
    data = b"RKv10" + struct.pack("<h", len(sectors) if sector_count is None else sector_count)
    data += b"".join(sectors)
    data += struct.pack("<h", len(items)) + b"".join(items)
    data += struct.pack("<hffffh", angle, x, x, y, y, s)
    return data


def with_commands(data, commands=b""):
    """Appends the fuzz target's command trailer: 3-byte commands and their count."""
    assert len(commands) % 3 == 0
    return data + commands + bytes([len(commands) // 3])


def cmd(op, a, b):
    return bytes([op, a & 0xFF, b & 0xFF])


def walk(distance):
    return cmd(1, distance, distance >> 8)


def turn(delta):
    return cmd(0, delta, delta >> 8)


DIAMOND = [(0, -100), (100, 0), (0, 100), (-100, 0)]
# Shares the edge (0, -100)-(100, 0) with the diamond, one step up.
EAST = [(100, 0), (0, -100), (100, -200), (200, -100)]

one_room = world([sector(0, polygon(DIAMOND))], (0, 0.0, 0.0, 1))
two_rooms = world([sector(0, polygon(DIAMOND, {0: 2})), sector(2, polygon(EAST, {0: 1}))],
                  (1120, 10.0, -10.0, 1))
items = world([sector(3, polygon(DIAMOND))], (320, 5.0, 5.0, 1),
              items=[struct.pack("<hhhhi", 1, 2, 3, 4, 5)] * 2)
heights = world([sector(h, polygon(DIAMOND)) for h in (0, 2, 5, 3, 164, 41, -163)],
                (640, 0.0, 0.0, 3))
odd_walls = world([sector(0, [wall(100, 50, 1.0, 0.0), wall(-5, 5, float("nan"), 1.0),
                              wall(-10, 10, float("inf"), 0.0), wall(0, 0, 0.0, 0.0),
                              wall(-2**31, 2**31 - 1, 1e30, -1e30)])],
                  (0, 0.0, 0.0, 1))

write("fuzz_world", "magic_only", with_commands(b"RKv10"))
write("fuzz_world", "wrong_case", with_commands(b"rkv10" + one_room[5:]))
write("fuzz_world", "one_room", with_commands(one_room, walk(-3) + turn(15) + walk(-90)))
write("fuzz_world", "two_rooms",
      with_commands(two_rooms, walk(-30) + walk(-30) + cmd(2, 20, -5) + cmd(3, 1, 0) +
                    cmd(3, 2, 3) + turn(-32768)))
write("fuzz_world", "cut_in_walls", with_commands(two_rooms[:200]))
write("fuzz_world", "items", with_commands(items, walk(3)))
write("fuzz_world", "heights", with_commands(heights, turn(640)))
write("fuzz_world", "odd_walls", with_commands(odd_walls, walk(-50) + walk(50) + turn(320)))
write("fuzz_world", "negative_counts",
      with_commands(world([struct.pack("<hh", 0, -4)], (0, 0.0, 0.0, 0), sector_count=-1)))
# Every column passes the opening ahead into a sector whose other walls are
# never met, and the lookup of the last wall met sends the ray back and forth
# between the two until the caster's bound stops it. With 49 walls that are
# never met in each sector this is the heaviest frame there is (about 20 ms
# under the sanitizers); the seed keeps 3 so that the fuzzer stays fast.
ahead = wall(5, 100, -100.0, 1000.0, 2)  # the line x = 10 - y / 100, ahead of the viewer
never = [wall(100, -100, 0.5, 3.0, 1)] * 3  # xMin > xMax: never met
write("fuzz_world", "ping_pong",
      with_commands(world([sector(0, [ahead] + never), sector(1, [ahead] + never)],
                          (0, 0.0, 0.0, 1)), turn(10) * 2))
write("fuzz_world", "too_many_sectors",
      with_commands(world([sector(0, [])] * 31, (0, 0.0, 0.0, 1))))

# ---- The wide caster against the reference ----


def with_views(data, views=()):
    """Appends the caster target's trailer: 12-byte views and their count."""
    out = data
    for x, y, angle, sector_, quality in views:
        out += struct.pack("<ffhbB", x, y, angle, sector_, quality)
    return out + bytes([len(views)])


write("fuzz_caster", "one_room", with_views(one_room, [(10.0, 5.0, 37, 1, 0), (0.0, 0.0, 1280, 1, 2)]))
write("fuzz_caster", "two_rooms",
      with_views(two_rooms, [(50.0, -40.0, 200, 2, 1), (10.0, -10.0, 1120, 1, 0),
                             (10.0, -10.0, -5, 1, 3), (1e30, float("nan"), 320, 40, 0)]))
write("fuzz_caster", "heights", with_views(heights, [(0.0, 0.0, 640, 7, 0), (0.0, 0.0, 0, 5, 1)]))
write("fuzz_caster", "odd_walls", with_views(odd_walls, [(1.0, 1.0, 160, 1, 0), (-3.0, 1e-30, 960, 1, 2)]))
write("fuzz_caster", "ping_pong",
      with_views(world([sector(0, [ahead] + never), sector(1, [ahead] + never)], (0, 0.0, 0.0, 1)),
                 [(0.0, 0.0, 10, 1, 0), (0.0, 0.0, 20, 2, 1)]))
write("fuzz_caster", "negative_counts",
      with_views(world([struct.pack("<hh", 0, -4)], (0, 0.0, 0.0, 0), sector_count=-1)))

# ---- Palette files ----

write("fuzz_palette", "empty", b"")
write("fuzz_palette", "three_bytes", bytes([63, 32, 1]))
write("fuzz_palette", "counting", bytes(i % 256 for i in range(768)))
write("fuzz_palette", "longer", bytes((7 * i) % 256 for i in range(770)))

# ---- Typed answers ----
# The first byte is the number of lines shown before the prompt; then the keys
# (a line feed types Enter, a 0 byte starts an extended key).

for name, lines, keys in [
    ("three", 0, "3\n"), ("empty", 0, "\n"), ("blanks", 4, " 2 \n"), ("half", 0, "2.5\n"),
    ("negative", 0, "-1\n"), ("hex", 0, "&H3\n"), ("octal", 0, "&O17\n"),
    ("exponent", 0, "1e2\n"), ("letters", 0, "abc\n1\n"), ("comma", 23, "1,2\n2x\n3\n"),
    ("overflow", 0, "40000\n-32769\n2\n"), ("backspace", 0, "12\x08\x083\n"),
    ("arrows", 0, "\x00H\x00K2\n"), ("escape", 0, "\x1b1\n"), ("fraction", 0, "-.5\n32767.4\n"),
    ("hex_wide", 0, "&HFFFF\n&H10000\n1\n"),
    ("long_at_bottom", 24, "1" * 120 + "\x08" * 50 + "\n" + "2" * 200 + "\n"),
]:
    write("fuzz_answer", name, bytes([lines]) + keys.encode())

# ---- World source text ----

write("fuzz_source", "one_room", """# one room
sector hall 0
0 -100
100 0
0 100
-100 0
viewer 0 0 0 hall
""")
write("fuzz_source", "two_rooms", """sector hall 0
0 -100
100 0
0 100
-100 0
sector step 2   # one step up, through the edge they share
100 0
0 -100
100 -200
200 -100
item 1 2 3 4 5
viewer 10 -10.5 1120 hall
""")
write("fuzz_source", "refused_vertical", "sector a 0\n0 0\n0 10\n10 10\nviewer 1 1 0 a\n")
write("fuzz_source", "refused_height", "sector a 164\n0 0\n10 10\n20 0\nviewer 1 1 0 a\n")
write("fuzz_source", "crossing", "sector a 0\n0 0\n10 10\n20 0\n11 12\nviewer 1 1 0 a\n")

demo = os.path.join(HERE, "..", "data", "tsunami.world")
with open(demo, "rb") as f:
    write("fuzz_source", "tsunami", f.read())
if os.environ.get("RVX"):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "tsunami.rvx")
        subprocess.run([os.environ["RVX"], "build", demo, "-o", out], check=True,
                       stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            compiled = f.read()
        write("fuzz_world", "tsunami",
              with_commands(compiled, walk(-40) + turn(200) + walk(-60) + cmd(2, 30, -9) +
                            cmd(3, 2, 0) + turn(-700) + walk(-100)))
        write("fuzz_caster", "tsunami",
              with_views(compiled, [(-70.0, 140.0, 420, 11, 0), (200.0, 163.0, 735, 16, 1),
                                    (350.0, 232.0, 735, 21, 2), (-125.0, 8.0, 90, 22, 0)]))
