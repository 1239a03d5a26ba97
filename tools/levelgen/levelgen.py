#!/usr/bin/env python3
"""Level generator: writes the 22 level templates assets/templates/levels/Level1.json .. Level22.json.

Each level is a flat road of straights joined by gentle corners, carrying its props in blocks laid
one after another along the way: stars and coins, obstacles the route weaves past, table-top ramps,
kicker jumps, "Wheel" hazards at the road edge, movers that leave the road when a trigger ahead of
them is passed, a trigger button with its animated gate, motorbike camera triggers around ramps and
jumps, save points, direction signs before corners, a fall zone under the whole level, and a finish
line or (levels 5, 11, 17, 22) a parking bay. The route (ordered waypoints from the start marker to
the finish or the middle of the bay) is stored on the level root as a `LevelRoute` component, and
the level's mood and scenery (scenery.py) as a `Scenery` component.

Everything grows with the level number (length, corners and their angles, hazards, a narrower
road), and the generator refuses to write a set whose difficulty measure does not rise strictly.

Usage:
    python3 tools/levelgen/levelgen.py            write the files
    python3 tools/levelgen/levelgen.py --check    exit 1 when a file differs from what would be written
Only the standard library is used; the output is the same on every run.
"""
import argparse
import json
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jsonfmt import dump  # noqa: E402
import scenery  # noqa: E402

LEVELS = 22
PARKING_LEVELS = {5, 11, 17, 22}
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT_DIR = os.path.join(ROOT, "assets", "templates", "levels")

ROAD_THICK = 1.0
FALL_Y, FALL_DEPTH = -11.0, 10.0   # the fall zone's middle and depth
LAND_BELOW_FALL = 4.0              # the drawn land lies this far under the fall zone
SPAWN_LIFT = 0.3     # start marker, pickups and save points sit this far above the road
MAX_STEP = 8.0       # waypoint spacing
# The names of the vehicle colliders the parking bay volumes watch (vehicle templates carry them).
PARK_COLLIDERS = {"Front": "ParkFront", "Middle": "ParkMiddle", "Back": "ParkBack"}


def r3(v):
    v = round(v, 3)
    return 0.0 if v == 0 else v


def vec(v):
    return [r3(c) for c in v]


# ---- level parameters -------------------------------------------------------------------------

def road_width(n):
    return round(max(8.0, 14.0 - 0.3 * (n - 1)), 2)


def corner_count(n):
    return 2 + n // 3


def corner_angle(n):
    return 15.0 + n


def feature_counts(n):
    return {
        "obstacle": n - 1,
        "coins": 2 + n // 4,
        "star": 1 + (n >= 8) + (n >= 16),
        "save": 0 if n == 1 else (1 if n < 12 else 2),
        "ramp": 0 if n < 3 else 1 + n // 8,
        "jump": 0 if n < 5 else 1 + n // 10,
        "wheel": 0 if n < 4 else 1 + n // 9,
        "mover": 0 if n < 6 else 1 + n // 14,
        "button": 1 if (n >= 3 and n % 2 == 1) else 0,
    }


def cruise_speed(n):
    return round(45.0 - 0.4 * n, 1)


# ---- geometry ---------------------------------------------------------------------------------

class Frame:
    """A straight piece of road: origin on the centre line, heading in degrees about y."""

    def __init__(self, origin, heading):
        self.origin = origin
        self.heading = heading
        h = math.radians(heading)
        self.fwd = (math.sin(h), 0.0, math.cos(h))
        self.right = (math.cos(h), 0.0, -math.sin(h))

    def at(self, z, x=0.0, y=0.0):
        o, f, r = self.origin, self.fwd, self.right
        return (o[0] + f[0] * z + r[0] * x, o[1] + y, o[2] + f[2] * z + r[2] * x)


class Level:
    def __init__(self, n):
        self.n = n
        self.name = "Level%d" % n
        self.width = road_width(n)
        self.children = []
        self.route = []          # (x, y, z)
        self.counters = {}
        self.start = None
        self.parking = n in PARKING_LEVELS

    def uid(self, kind):
        self.counters[kind] = self.counters.get(kind, 0) + 1
        return "%s_%d" % (kind, self.counters[kind])

    def obj(self, name, pos, heading=0.0, pitch=0.0, components=(), tag=None, children=None, active=None):
        o = {"name": name, "position": vec(pos)}
        if heading or pitch:
            o["rotation"] = {"euler": [r3(pitch), r3(heading), 0.0]}
        if tag:
            o["tag"] = tag
        if active is not None:
            o["active"] = active
        if components:
            o["components"] = list(components)
        if children:
            o["children"] = children
        self.children.append(o)
        return o

    def ref(self, name):
        return "@%s/%s" % (self.name, name)

    def point(self, p):
        if not self.route or math.dist(self.route[-1], p) > 1e-6:
            self.route.append(p)


def box(size, center=(0, 0, 0), trigger=False):
    f = {"size": vec(size)}
    if any(center):
        f["center"] = vec(center)
    if trigger:
        f["isTrigger"] = True
    return {"type": "BoxCollider", "fields": f}


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


# ---- blocks -----------------------------------------------------------------------------------
# Each block is laid on the current straight from z0 and returns its length. Waypoints are added
# in order; props are children of the level root.

def gate_trigger(lv, fr, z, name, comps, depth=2.0):
    w = lv.width
    lv.obj(name, fr.at(z), fr.heading, components=[box((w, 3, depth), (0, 1.5, 0), True)] + comps)


def block_lead(lv, fr, z0):
    lv.start = fr.at(z0 + 5, 0, SPAWN_LIFT)
    lv.obj("StartPoint", lv.start, fr.heading)
    lv.obj("PathCamera", fr.at(z0 + 5, 0, 4), fr.heading, components=[comp("PathCamera")])
    lv.point(fr.at(z0 + 5))
    return 30.0


def block_star(lv, fr, z0):
    lv.point(fr.at(z0 + 5))
    lv.obj(lv.uid("Star"), fr.at(z0 + 5, 0, SPAWN_LIFT), fr.heading,
           components=[comp("SphereCollider", radius=1.0, center=[0, 0.8, 0], isTrigger=True), comp("CoinHandler")])
    lv.point(fr.at(z0 + 12))
    return 12.0


def block_coins(lv, fr, z0):
    row = lv.uid("Coins")
    for i in range(3):
        z = z0 + 4 + 5 * i
        lv.point(fr.at(z))
        lv.obj("%s_%d" % (row, i + 1), fr.at(z, 0, SPAWN_LIFT), fr.heading,
               components=[comp("SphereCollider", radius=0.8, center=[0, 0.8, 0], isTrigger=True),
                           comp("DollarHandler")])
    lv.point(fr.at(z0 + 20))
    return 20.0


def block_save(lv, fr, z0):
    lv.point(fr.at(z0 + 5))
    lv.obj(lv.uid("SavePoint"), fr.at(z0 + 5, 0, SPAWN_LIFT), fr.heading, tag="SavePoint",
           components=[box((lv.width, 3, 1.5), (0, 1.2, 0), True)])
    lv.point(fr.at(z0 + 10))
    return 10.0


def block_obstacle(lv, fr, z0, side):
    # The obstacle stands off the centre line; the route swings to the other side to pass it.
    off = lv.width / 4.0
    lv.point(fr.at(z0))
    lv.point(fr.at(z0 + 9, -side * off * 0.5))
    lv.point(fr.at(z0 + 15, -side * off))
    lv.obj(lv.uid("Obstacle"), fr.at(z0 + 15, side * off, 0.8), fr.heading, tag="Obstacle",
           components=[box((1.6, 1.6, 1.6))])
    lv.point(fr.at(z0 + 21, -side * off * 0.5))
    lv.point(fr.at(z0 + 30))
    return 30.0


def camera_trigger(lv, fr, z, msg):
    gate_trigger(lv, fr, z, lv.uid("BikeCam"), [comp("TriggerHandler", msg=msg)])


def look(name):
    """How the desktop draws a prop that has no picture of its own (see engine/render/render_hint.h)."""
    return comp("RenderHint", look=name)


def slope(lv, fr, name, z0, y0, length, angle, drawn="Road"):
    """A ramp piece whose top face runs from (z0, y0) over `length` at `angle` (up > 0)."""
    a = math.radians(angle)
    along = (0.0, math.sin(a), math.cos(a))
    up = (0.0, math.cos(a), -math.sin(a))
    c = (0.0 + along[0] * length / 2 - up[0] * ROAD_THICK / 2,
         y0 + along[1] * length / 2 - up[1] * ROAD_THICK / 2,
         z0 + along[2] * length / 2 - up[2] * ROAD_THICK / 2)
    lv.obj(name, fr.at(c[2], c[0], c[1]), fr.heading, -angle,
           components=[box((lv.width - 1.0, ROAD_THICK, length)), look(drawn)])
    return z0 + length * math.cos(a), y0 + length * math.sin(a)


def block_ramp(lv, fr, z0, view):
    """A table-top: up, a plateau, down."""
    rid = lv.uid("Ramp")
    angle, run, top = 8.0, 8.0, 8.0
    camera_trigger(lv, fr, z0 + 2, view)
    lv.point(fr.at(z0 + 10))
    z1, h = slope(lv, fr, rid + "_Up", z0 + 10, 0.0, run, angle)
    lv.point(fr.at(z1, 0, h))
    lv.obj(rid + "_Top", fr.at(z1 + top / 2, 0, h - ROAD_THICK / 2), fr.heading,
           components=[box((lv.width - 1.0, ROAD_THICK, top)), look("Road")])
    z2 = z1 + top
    lv.point(fr.at(z2, 0, h))
    z3, _ = slope(lv, fr, rid + "_Down", z2, h, run, -angle)
    lv.point(fr.at(z3, 0, 0))
    camera_trigger(lv, fr, z3 + 8, "NormalView")
    lv.point(fr.at(z3 + 10))
    return z3 + 10 - z0


def block_jump(lv, fr, z0, view):
    """A kicker: the vehicle leaves its top edge and lands on the road further on."""
    camera_trigger(lv, fr, z0 + 2, view)
    lv.point(fr.at(z0 + 14))
    z1, h = slope(lv, fr, lv.uid("Jump"), z0 + 14, 0.0, 6.0, 9.0, "Jump")
    lv.point(fr.at(z1, 0, h))
    # Past the edge the way is the road below: the vehicle flies over it and lands further on.
    lv.point(fr.at(z1 + 1.5))
    lv.point(fr.at(z1 + 12))
    camera_trigger(lv, fr, z1 + 22, "NormalView")
    lv.point(fr.at(z1 + 26))
    return z1 + 26 - z0


def block_wheel(lv, fr, z0, side):
    w = lv.width
    lv.point(fr.at(z0))
    lv.point(fr.at(z0 + 10, -side * 1.0))
    lv.obj(lv.uid("Wheel"), fr.at(z0 + 10, side * (w / 2 - 1.2), 0.9), fr.heading, tag="Wheel",
           components=[comp("CapsuleCollider", radius=0.9, height=2.2, direction=0)])
    lv.point(fr.at(z0 + 20))
    return 20.0


def block_mover(lv, fr, z0, side):
    """A block across the road that drives off it when the vehicle passes a trigger 55 m before."""
    w = lv.width
    mid = lv.uid("Mover")
    target = mid + "_Target"
    zm = z0 + 60
    gate_trigger(lv, fr, z0 + 5, mid + "_Trigger", [comp("TriggerMoveAI", objToMove=[lv.ref(mid)])])
    lv.obj(mid, fr.at(zm), fr.heading, tag="Obstacle",
           components=[box((3.2, 1.5, 1.5), (0, 0.75, 0)),
                       comp("NavMeshAgent", speed=10.0, acceleration=12.0, updateRotation=False, followGround=True),
                       comp("SimpleAI", destination=lv.ref(target))])
    lv.obj(target, fr.at(zm, side * (w / 2 + 4.0)), fr.heading)
    for z in (z0 + 5, z0 + 30, zm, z0 + 70):
        lv.point(fr.at(z))
    return 70.0


def block_button(lv, fr, z0):
    """A pad on the road that raises a gate arm over the road."""
    bid = lv.uid("Button")
    gate = bid + "_Gate"
    lv.point(fr.at(z0 + 6))
    lv.obj(bid, fr.at(z0 + 6), fr.heading,
           components=[box((3.0, 1.5, 3.0), (0, 0.85, 0), True), comp("ButtonController", messageTo=lv.ref(gate))])
    lv.obj(gate, fr.at(z0 + 14, 0, 4.5), fr.heading,
           components=[comp("Animator", parameters=[{"name": "Index", "type": "Int", "intValue": 0}]),
                       comp("Controller")])
    lv.point(fr.at(z0 + 20))
    return 20.0


def block_finish(lv, fr, z0):
    lv.point(fr.at(z0 + 10))
    lv.obj("Finish", fr.at(z0 + 10, 0, SPAWN_LIFT), fr.heading,
           components=[box((lv.width + 2, 3, 3), (0, 1.5, 0), True), comp("OnFinished")])
    return 30.0


def block_bay(lv, fr, z0):
    """A parking bay: walls on three sides and the three volumes the level controller counts."""
    e = z0 + 25                   # bay entrance
    lv.point(fr.at(z0 + 12))
    lv.point(fr.at(e))
    wall = look("Barrier")
    lv.obj("Bay_WallLeft", fr.at(e + 3.25, -2.05, 0.5), fr.heading, components=[box((0.5, 1.0, 6.5)), wall])
    lv.obj("Bay_WallRight", fr.at(e + 3.25, 2.05, 0.5), fr.heading, components=[box((0.5, 1.0, 6.5)), wall])
    lv.obj("Bay_WallEnd", fr.at(e + 6.75, 0, 0.5), fr.heading, components=[box((4.6, 1.0, 0.5)), wall])
    # Overlapping volumes: a car (4 m) and a bike (1.7 m) both count as parked with their middle
    # collider near the bay's middle and nothing sticking out of the bay.
    for part, z1, z2 in (("Back", 0.0, 3.2), ("Middle", 2.6, 3.4), ("Front", 2.8, 6.0)):
        lv.obj("Bay_" + part, fr.at(e + (z1 + z2) / 2, 0, 0.1), fr.heading,
               components=[box((2.6, 2.4, z2 - z1), (0, 1.2, 0), True),
                           comp("ParkingController", message=part, colliderName=PARK_COLLIDERS[part])]
                          + ([look("BayTarget")] if part == "Middle" else []))
    lv.point(fr.at(e + 3.0))
    return 36.0


# ---- level layout -----------------------------------------------------------------------------

def block_sequence(n, rng):
    c = feature_counts(n)
    views = ["CloseView", "FarView", "SideView", "TopView"]
    middle = []
    for i in range(c["obstacle"]):
        middle.append(("obstacle", 1 if i % 2 == 0 else -1))
    for _ in range(c["coins"]):
        middle.append(("coins", None))
    for i in range(c["ramp"]):
        middle.append(("ramp", views[(n + i) % 2]))
    for i in range(c["jump"]):
        middle.append(("jump", views[(n + i) % 4]))
    for i in range(c["wheel"]):
        middle.append(("wheel", -1 if i % 2 == 0 else 1))
    for i in range(c["mover"]):
        middle.append(("mover", 1 if i % 2 == 0 else -1))
    for _ in range(c["button"]):
        middle.append(("button", None))
    rng.shuffle(middle)
    # Extra stars and the save points go at fixed shares of the way.
    for k in range(1, c["star"]):
        middle.insert(len(middle) * k // c["star"], ("star", None))
    for k in range(c["save"]):
        middle.insert(len(middle) * (k + 1) // (c["save"] + 1), ("save", None))
    return [("lead", None), ("star", None)] + middle + [("bay" if n in PARKING_LEVELS else "finish", None)]


BLOCKS = {
    "lead": lambda lv, fr, z, a: block_lead(lv, fr, z),
    "star": lambda lv, fr, z, a: block_star(lv, fr, z),
    "coins": lambda lv, fr, z, a: block_coins(lv, fr, z),
    "save": lambda lv, fr, z, a: block_save(lv, fr, z),
    "obstacle": block_obstacle,
    "ramp": block_ramp,
    "jump": block_jump,
    "wheel": block_wheel,
    "mover": block_mover,
    "button": lambda lv, fr, z, a: block_button(lv, fr, z),
    "finish": lambda lv, fr, z, a: block_finish(lv, fr, z),
    "bay": lambda lv, fr, z, a: block_bay(lv, fr, z),
}


def build_level(n):
    rng = random.Random(7919 * n)
    lv = Level(n)
    blocks = block_sequence(n, rng)
    corners = corner_count(n)
    # Corners between blocks, spread evenly, never right after the lead nor before the end block.
    slots = list(range(2, len(blocks) - 1))
    turn_after = set()
    for k in range(corners):
        if slots:
            turn_after.add(slots[min(len(slots) - 1, (k * len(slots)) // corners + len(slots) // (2 * corners))])
    heading = 0.0
    origin = (0.0, 0.0, 0.0)
    fr = Frame(origin, heading)
    z = 0.0
    straights = []      # (frame, length)
    signs = []
    for i, (kind, arg) in enumerate(blocks):
        z += BLOCKS[kind](lv, fr, z, arg)
        if i in turn_after:
            # A short clear run into the corner, then the next straight starts at the corner point.
            z += 12.0
            lv.point(fr.at(z))
            angle = corner_angle(n) * (1 if rng.random() < 0.5 else -1)
            if abs(heading + angle) > 60:
                angle = -angle
            signs.append((fr, z - 20.0, 1 if angle > 0 else 0))
            straights.append((fr, z))
            heading += angle
            fr = Frame(fr.at(z), heading)
            z = 12.0
            lv.point(fr.at(0.0))
    straights.append((fr, z + 5.0))
    # Road: one box per straight, reaching half the width past each end so corners are covered.
    w = lv.width
    for i, (f, length) in enumerate(straights):
        lv.obj("Road_%d" % (i + 1), f.at(length / 2, 0, -ROAD_THICK / 2), f.heading,
               components=[box((w, ROAD_THICK, length + w)), look("Road")])
    for f, zs, d in signs:
        gate_trigger(lv, f, zs, lv.uid("Sign"), [comp("DirectionHandler", directionNo=d)])
    densify(lv)
    # The fall zone: one volume under the whole level, below the road.
    xs = [p[0] for p in lv.route]
    zs_ = [p[2] for p in lv.route]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs_) + max(zs_)) / 2
    sx, sz = max(xs) - min(xs) + 120, max(zs_) - min(zs_) + 120
    lv.obj("FallZone", (cx, FALL_Y, cz), components=[box((sx, FALL_DEPTH, sz), trigger=True), comp("fallHandler")])
    return lv


def densify(lv):
    out = [lv.route[0]]
    for p in lv.route[1:]:
        q = out[-1]
        d = math.dist(p, q)
        steps = max(1, int(math.ceil(d / MAX_STEP)))
        for k in range(1, steps + 1):
            t = k / steps
            out.append(tuple(q[i] + (p[i] - q[i]) * t for i in range(3)))
    lv.route = out


# ---- measures shared with the level test --------------------------------------------------------

def route_length(route):
    return sum(math.dist(route[i], route[i - 1]) for i in range(1, len(route)))


def route_turns(route):
    """Sum of heading changes along the route, in degrees (horizontal)."""
    total, last = 0.0, None
    for i in range(1, len(route)):
        dx, dz = route[i][0] - route[i - 1][0], route[i][2] - route[i - 1][2]
        if dx * dx + dz * dz < 1e-6:
            continue
        h = math.degrees(math.atan2(dx, dz))
        if last is not None:
            d = (h - last + 180) % 360 - 180
            total += abs(d)
        last = h
    return total


def difficulty(lv):
    """The difficulty measure the level test recomputes from the files."""
    tags = {}
    names = []
    for c in lv.children:
        tags[c.get("tag")] = tags.get(c.get("tag"), 0) + 1
        names.append(c["name"])
    ramps = sum(1 for s in names if s.startswith("Ramp_") and s.endswith("_Up"))
    jumps = sum(1 for s in names if s.startswith("Jump_"))
    return (tags.get("Obstacle", 0) + 1.5 * tags.get("Wheel", 0) + 1.5 * ramps + 2.0 * jumps
            + (1.0 if lv.parking else 0.0) + route_turns(lv.route) / 90.0 + route_length(lv.route) / 100.0
            + (14.0 - lv.width))


def to_json(lv):
    root = {
        "name": lv.name,
        "active": False,
        "components": [comp("LevelRoute", waypoints=[vec(p) for p in lv.route], parking=lv.parking,
                            cruiseSpeed=cruise_speed(lv.n), roadWidth=lv.width),
                       {"type": "Scenery", "fields": scenery.build(lv, FALL_Y - FALL_DEPTH / 2 - LAND_BELOW_FALL)}],
        "children": lv.children,
    }
    # One scenery item a line: there are hundreds of them.
    return _ITEM.sub(lambda m: "{" + " ".join(x.strip() for x in m.group(1).split("\n")) + "}", dump({"object": root}))


_ITEM = re.compile(r'\{\s*\n(\s*"kind": "\w+",\s*\n\s*"position": \[[^\]]*\],\s*\n\s*"size": \[[^\]]*\],\s*\n\s*"yaw": [-\d.]+)\s*\n\s*\}')


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only compare with the files on disk")
    args = ap.parse_args()
    levels = [build_level(n) for n in range(1, LEVELS + 1)]
    ds = [difficulty(lv) for lv in levels]
    for i in range(1, len(ds)):
        if not ds[i] > ds[i - 1]:
            sys.exit("levelgen: difficulty of level %d (%.2f) does not rise above level %d (%.2f)"
                     % (i + 1, ds[i], i, ds[i - 1]))
    os.makedirs(OUT_DIR, exist_ok=True)
    stale = []
    for lv in levels:
        path = os.path.join(OUT_DIR, lv.name + ".json")
        text = to_json(lv)
        old = open(path).read() if os.path.exists(path) else None
        if args.check:
            if old != text:
                stale.append(path)
            continue
        if old != text:
            with open(path, "w") as f:
                f.write(text)
    if args.check and stale:
        print("levelgen: out of date: " + ", ".join(os.path.relpath(p, ROOT) for p in stale))
        return 1
    for lv, d in zip(levels, ds):
        print("%-8s length %6.0f m  objects %3d  difficulty %6.2f%s"
              % (lv.name, route_length(lv.route), len(lv.children), d, "  parking" if lv.parking else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
