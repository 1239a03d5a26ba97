"""Scenery of the generated levels: the `Scenery` component of each level root.

Every item is drawn only (it has no collider). Items stand on the land under the level (the
`ground` height, below the fall zone) or float as clouds, and keep clear of the ride: each item's
footprint stays at least ROUTE_CLEAR metres beyond the road's edge and PROP_CLEAR metres from
every collider of the level, checked here before an item is kept (and again from the files by
tests/game/world_scenery_test.cpp, with a smaller margin).

Moods follow the sky the level controller gives each level (odd levels a warm sky, even levels
a blue one): odd levels are dusk or desert, even levels day or snow.
"""
import math
import random

ROUTE_CLEAR = 18.0   # metres past the road's edge
PROP_CLEAR = 14.0    # metres from any collider's footprint
MOODS = ("Day", "Dusk", "Desert", "Snow")

# Near kinds per mood with their weights and size ranges (width, height): metres.
NEAR = {
    "Day": [("Tree", 40), ("Pine", 20), ("Bush", 22), ("Rock", 18)],
    "Dusk": [("Tree", 35), ("Pine", 30), ("Bush", 20), ("Rock", 15)],
    "Desert": [("Cactus", 38), ("Rock", 37), ("Bush", 25)],
    "Snow": [("Pine", 62), ("Rock", 30), ("Bush", 8)],
}
SIZES = {
    "Tree": ((7, 11), (12, 19)),
    "Pine": ((6, 9), (14, 24)),
    "Bush": ((3, 6), (2, 4)),
    "Rock": ((3, 9), (2, 6)),
    "Cactus": ((2.2, 3.2), (6, 10)),
}


def mood_of(n):
    if n % 2 == 1:
        return "Dusk" if n % 4 == 1 else "Desert"
    return "Day" if n % 4 == 2 else "Snow"


def r2(v):
    v = round(v, 2)
    return 0.0 if v == 0 else v


def seg_dist(p, a, b):
    """Horizontal distance from p to the segment a-b."""
    ax, az, bx, bz, px, pz = a[0], a[2], b[0], b[2], p[0], p[2]
    dx, dz = bx - ax, bz - az
    l2 = dx * dx + dz * dz
    t = 0.0 if l2 < 1e-9 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / l2))
    return math.hypot(px - (ax + dx * t), pz - (az + dz * t))


def rotate(v, heading, pitch):
    """Euler (pitch about x, then heading about y) applied to a local vector, engine conventions."""
    p, h = math.radians(pitch), math.radians(heading)
    x, y, z = v
    y, z = y * math.cos(p) - z * math.sin(p), y * math.sin(p) + z * math.cos(p)
    x, z = x * math.cos(h) + z * math.sin(h), -x * math.sin(h) + z * math.cos(h)
    return (x, y, z)


def collider_footprints(children):
    """(centre, heading, half extents x and z) of every collider of the level but the fall zone,
    seen from above (spheres and capsules as squares around them)."""
    out = []
    for c in children:
        if c["name"] == "FallZone":
            continue
        pos = c["position"]
        rot = c.get("rotation", {}).get("euler", [0.0, 0.0, 0.0])
        for k in c.get("components", []):
            f = k.get("fields", {})
            t = k["type"]
            if t == "BoxCollider":
                hx, hz = f["size"][0] / 2, f["size"][2] / 2
            elif t == "SphereCollider":
                hx = hz = f.get("radius", 0.5)
            elif t == "CapsuleCollider":
                hx = hz = max(f.get("radius", 0.5), f.get("height", 2.0) / 2)
            else:
                continue
            off = rotate(f.get("center", [0, 0, 0]), rot[1], rot[0])
            out.append(((pos[0] + off[0], pos[2] + off[2]), rot[1], hx, hz))
    return out


def footprint_dist(p, fp):
    """Horizontal distance from p to a collider footprint."""
    (cx, cz), heading, hx, hz = fp
    h = math.radians(heading)
    dx, dz = p[0] - cx, p[2] - cz
    lx = dx * math.cos(h) - dz * math.sin(h)
    lz = dx * math.sin(h) + dz * math.cos(h)
    return math.hypot(max(abs(lx) - hx, 0.0), max(abs(lz) - hz, 0.0))


class Placer:
    def __init__(self, lv, ground):
        self.route = lv.route
        self.half = lv.width / 2
        self.ground = ground
        self.footprints = collider_footprints(lv.children)
        self.items = []

    def route_dist(self, p):
        return min(seg_dist(p, self.route[i - 1], self.route[i]) for i in range(1, len(self.route)))

    def clear(self, p, radius):
        """True when an item of this footprint radius at p keeps its distance from the ride, seen
        from above (so a cloud far overhead keeps off the road as if it stood on the land)."""
        if self.route_dist(p) - radius < self.half + ROUTE_CLEAR:
            return False
        return all(footprint_dist(p, fp) - radius >= PROP_CLEAR for fp in self.footprints)

    def add(self, kind, p, size, yaw):
        self.items.append({"kind": kind, "position": [r2(p[0]), r2(p[1]), r2(p[2])],
                           "size": [r2(s) for s in size], "yaw": r2(yaw % 360.0)})


def walk(route, step):
    """Points along the route every `step` metres: (point, heading in degrees)."""
    out, carry = [], 0.0
    for i in range(1, len(route)):
        a, b = route[i - 1], route[i]
        d = math.hypot(b[0] - a[0], b[2] - a[2])
        if d < 1e-6:
            continue
        h = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
        t = carry
        while t < d:
            k = t / d
            out.append(((a[0] + (b[0] - a[0]) * k, 0.0, a[2] + (b[2] - a[2]) * k), h))
            t += step
        carry = t - d
    return out


def side_point(p, heading, lateral, forward=0.0):
    h = math.radians(heading)
    fx, fz = math.sin(h), math.cos(h)
    rx, rz = math.cos(h), -math.sin(h)
    return (p[0] + rx * lateral + fx * forward, p[1], p[2] + rz * lateral + fz * forward)


def pick(rng, weighted):
    total = sum(w for _, w in weighted)
    x = rng.uniform(0, total)
    for k, w in weighted:
        x -= w
        if x <= 0:
            return k
    return weighted[-1][0]


def build(lv, ground):
    """The Scenery component's fields for a level."""
    rng = random.Random(104729 * lv.n)
    mood = mood_of(lv.n)
    pl = Placer(lv, ground)
    g = ground
    # Near: trees, rocks, bushes (cacti in the desert) on both sides, thinning out with distance.
    for p, h in walk(lv.route, 4.0):
        for side in (-1, 1):
            if rng.random() > 0.32:
                continue
            kind = pick(rng, NEAR[mood])
            (w0, w1), (h0, h1) = SIZES[kind]
            w, ht = rng.uniform(w0, w1), rng.uniform(h0, h1)
            lateral = side * (pl.half + ROUTE_CLEAR + w / 2 + 4 + rng.expovariate(1 / 35.0))
            q = side_point(p, h, lateral, rng.uniform(-2, 2))
            q = (q[0], g, q[2])
            if pl.clear(q, w / 2 + 1):
                pl.add(kind, q, (w, ht, w * rng.uniform(0.85, 1.15)), rng.uniform(0, 360))
    # Fence runs along the way on the open levels.
    if mood != "Desert":
        for p, h in walk(lv.route, 90.0)[1:]:
            length = rng.uniform(14, 30)
            side = 1 if rng.random() < 0.5 else -1
            q = side_point(p, h, side * (pl.half + ROUTE_CLEAR + length / 2 + 2))
            q = (q[0], g, q[2])
            if pl.clear(q, length / 2 + 1):
                pl.add("Fence", q, (0.2, 1.3, length), h)
    # Hills (mesas in the desert) further out; mountains on the horizon.
    far = walk(lv.route, 100.0)
    for p, h in far:
        for side in (-1, 1):
            big = "Mesa" if mood == "Desert" and rng.random() < 0.5 else "Hill"
            w = rng.uniform(70, 180) if big == "Hill" else rng.uniform(50, 120)
            ht = rng.uniform(20, 55) if big == "Hill" else rng.uniform(30, 70)
            if mood == "Desert" and big == "Hill":
                ht *= 0.5  # dunes
            q = side_point(p, h, side * (pl.half + 130 + w / 2 + rng.uniform(0, 160)), rng.uniform(-30, 30))
            q = (q[0], g - 2, q[2])
            if pl.clear(q, w / 2):
                pl.add(big, q, (w, ht, w * rng.uniform(0.7, 1.3)), rng.uniform(0, 360))
    xs = [p[0] for p in lv.route]
    zs = [p[2] for p in lv.route]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    reach = max(max(xs) - min(xs), max(zs) - min(zs)) / 2
    count = 10 + int(reach / 90)
    for k in range(count):
        a = 2 * math.pi * (k + rng.uniform(-0.3, 0.3)) / count
        dist = reach + rng.uniform(420, 620)
        w, ht = rng.uniform(220, 420), rng.uniform(80, 180)
        if mood == "Desert":
            ht *= 0.6
        q = (cx + math.sin(a) * dist, g - 5, cz + math.cos(a) * dist)
        if pl.clear(q, w / 2):
            pl.add("Mountain", q, (w, ht, w * rng.uniform(0.8, 1.2)), rng.uniform(0, 360))
    # Clouds high over the land beside the way (fewer over the desert).
    clouds = (8 if mood == "Desert" else 16) + int(reach / 80)
    for _ in range(clouds):
        p, h = far[rng.randrange(len(far))] if far else (lv.route[0], 0.0)
        w = rng.uniform(40, 90)
        side = 1 if rng.random() < 0.5 else -1
        q = side_point(p, h, side * (pl.half + ROUTE_CLEAR + w / 2 + rng.uniform(10, 320)))
        q = (q[0], rng.uniform(90, 170), q[2])
        if pl.clear(q, w / 2):
            pl.add("Cloud", q, (w, rng.uniform(10, 18), w * 0.5), h + rng.uniform(-40, 40))
    return {"mood": mood, "ground": r2(ground), "items": pl.items}
