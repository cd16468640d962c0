"""Levels 4 to 20 built from their designs (designs.py): the road, what stands beside it and
what the player has to do.

A road level is a polyline of (x, z) corners; the player drives on the right-hand lane, the
traffic comes the other way on the left one. Everything else (kerbs, pavements, lamp posts,
buildings, trees, parked cars, coins, checkpoints, hazards) is placed along that polyline by the
district's dresser, deterministically, so a level reads the same on every run.
"""

import math
import random

from designs import DISTRICTS, LEVELS

LANE = 3.5          # lane centre from the road's centre line
ROAD_WIDTH = 14.0
KERB = ROAD_WIDTH / 2 + 0.2
SETBACK = 17.0      # nearest building face from the centre line
CORNER = 11.0       # how far before a corner the route starts to turn


def _norm(dx, dz):
    length = math.hypot(dx, dz)
    return dx / length, dz / length, length


def _right(d):
    # Facing (dx, dz) with +z north and +x east, the right hand points (dz, -dx).
    return d[1], -d[0]


def _yaw(d):
    return math.degrees(math.atan2(d[0], d[1]))


class Road:
    """A polyline of corners and what follows from it: segments, directions, the driving line."""

    def __init__(self, corners):
        self.corners = corners
        self.segments = []
        for a, b in zip(corners, corners[1:]):
            dx, dz, length = _norm(b[0] - a[0], b[1] - a[1])
            self.segments.append((a, b, (dx, dz), length))

    def length(self):
        return sum(s[3] for s in self.segments)

    def along(self, s, side=0.0):
        """The point s metres along the centre line, moved `side` metres to the right."""
        for a, b, d, length in self.segments:
            if s <= length:
                r = _right(d)
                return (a[0] + d[0] * s + r[0] * side, a[1] + d[1] * s + r[1] * side), d
            s -= length
        a, b, d, length = self.segments[-1]
        r = _right(d)
        return (b[0] + r[0] * side, b[1] + r[1] * side), d

    def driving_line(self, side, cruise, corner_speed):
        """Route points on the lane `side` metres right of the centre, easing round the corners."""
        pts, speeds = [], []
        first = self.segments[0]
        r = _right(first[2])
        pts.append((first[0][0] + r[0] * side, first[0][1] + r[1] * side))
        speeds.append(cruise)
        for (a0, b0, d0, l0), (a1, b1, d1, l1) in zip(self.segments, self.segments[1:]):
            r0, r1 = _right(d0), _right(d1)
            c = b0
            inset = min(CORNER, l0 / 2, l1 / 2)
            pts.append((c[0] - d0[0] * inset + r0[0] * side, c[1] - d0[1] * inset + r0[1] * side))
            # The bend's middle: the corner moved along the bisector of the two lane offsets.
            mx, mz = (r0[0] + r1[0]) / 2, (r0[1] + r1[1]) / 2
            pts.append((c[0] + mx * side - (d0[0] - d1[0]) * inset * 0.25,
                        c[1] + mz * side - (d0[1] - d1[1]) * inset * 0.25))
            pts.append((c[0] + d1[0] * inset + r1[0] * side, c[1] + d1[1] * inset + r1[1] * side))
            speeds += [corner_speed, corner_speed, corner_speed + 4]
        last = self.segments[-1]
        r = _right(last[2])
        pts.append((last[1][0] + r[0] * side, last[1][1] + r[1] * side))
        speeds.append(cruise)
        return pts, speeds


def build(b, number):
    """Level `number` (4..20) as a level object; `b` is build_game_play with its helpers."""
    spec = LEVELS[number]
    rng = random.Random(number * 7919)
    road = Road(spec["corners"])
    dist = DISTRICTS[spec["district"]]
    p = "Levels/Level%d" % number
    pieces = []

    xs = [c[0] for c in spec["corners"]]
    zs = [c[1] for c in spec["corners"]]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    w, d = max(xs) - min(xs) + 320, max(zs) - min(zs) + 320
    pieces.append(b.ground("Ground", (cx, -0.5, cz), (w, 1, d), material=dist["ground"],
                           color=dist["ground_color"]))
    pieces.append(_road_surface(b, road, spec))
    pieces.append(_dress(b, road, spec, dist, rng, p))

    # Oncoming traffic on the far lane, from the far end back to the start.
    if spec.get("traffic"):
        back, _ = Road(list(reversed(spec["corners"]))).driving_line(LANE, 0, 0)
        pieces.append(b.obj("Traffic", components=[{"type": "TrafficLane", "loop": False,
                                                   "speed": spec["traffic"],
                                                   "points": [[x, 0, z] for x, z in back]}]))
    for i in range(spec.get("walkers", 0)):
        s0 = road.length() * (0.15 + 0.7 * i / max(1, spec["walkers"]))
        a, _ = road.along(s0, -(KERB + 1.5))
        c, _ = road.along(s0 + 60, -(KERB + 1.5))
        tag = ("ItsGirl", "ItsMan", "ItsGirl1", "ItsMan")[i % 4]
        pieces.append(b.pedestrian("Walker%d" % i, tag, [(a[0], 0, a[1]), (c[0], 0, c[1])]))

    total = road.length()
    coins = []
    for i, f in enumerate((0.12, 0.24, 0.36, 0.48, 0.6, 0.72, 0.84)):
        pt, _ = road.along(total * f, LANE)
        coins.append(b.coin("Coin%d" % i, (round(pt[0], 2), 1.2, round(pt[1], 2))))
    pieces += coins

    for i, f in enumerate(spec.get("checkpoints", ())):
        pt, dd = road.along(total * f)
        pieces.append(b.checkpoint("CheckPoint%d" % (i + 1), (pt[0], 0, pt[1]), _yaw(dd)))
    if spec.get("checkpoints"):
        # The arrow over the vehicle points the way to the finish.
        pieces.append(b.obj("Arrow", components=[{"type": "ArrowFollowTarget", "Target": "/Finish"}],
                            children=[b.mesh("Cube", "glow", (1.0, 0.78, 0.2), static=False, name="Shaft",
                                             position=(0, 1.8, 0.2), scale=(0.25, 0.12, 1.2), shadows=False),
                                      b.mesh("Cube", "glow", (1.0, 0.78, 0.2), static=False, name="Head",
                                             position=(0, 1.8, 0.9), rotation=(0, 45, 0),
                                             scale=(0.6, 0.12, 0.6), shadows=False)]))

    for i, f in enumerate(spec.get("stones", ())):
        pt, dd = road.along(total * f, 0)
        cliff_side = _right(dd)
        pieces.append(b.obj("StoneDrop%d" % i, (pt[0], 2, pt[1]), (0, _yaw(dd), 0), components=[
            b.box((14, 4, 3), trigger=True),
            {"type": "stonefalltrigger", "stonePrefab": ["Stone1", "Stone2", "Stone3"],
             "stoneInstPos": "StoneDrop%d/Cliff" % i}],
            children=[b.obj("Cliff", (-10, 8, 14))]))
        # The cliff the stones come off, on the left of the road.
        cpt = (pt[0] - cliff_side[0] * 16, pt[1] - cliff_side[1] * 16)
        pieces.append(b.block("Cliff%d" % i, (cpt[0], 6, cpt[1]), (10, 12, 30), rotation=(0, _yaw(dd), 0),
                              color=(0.52, 0.46, 0.40)))

    extra = {}
    end_pt, end_d = road.along(total, LANE)
    fin_pt, fin_d = road.along(total - (20 if spec.get("fire") else 25), LANE)
    if spec.get("fire"):
        fx, fz = road.along(total - 4, 0)[0]
        pieces += _fire(b, (fx, fz), end_d, p)
        extra = {"fire": ["Fire1", "Fire2"], "water": "Water"}
    if spec.get("cargo"):
        pieces.append(_cargo(b, p))

    line, speeds = road.driving_line(LANE, spec["cruise"], spec["corner"])
    route = [(x, 0, z) for x, z in line]
    stop = bool(spec.get("fire"))
    if stop:
        # The fire tender stops short of the fire, in the crew's reach.
        route[-1] = (fin_pt[0], 0, fin_pt[1])
        speeds[-1] = 18
    start_d = road.segments[0][2]
    start = (road.corners[0][0] + _right(start_d)[0] * LANE, 0.6, road.corners[0][1] + _right(start_d)[1] * LANE)
    finish = (fin_pt[0], 0, fin_pt[1])
    if spec.get("fire"):
        finish = (end_pt[0] + end_d[0] * 60, 0, end_pt[1] + end_d[1] * 60)  # past the fire: the fire ends it
    if spec.get("rooftop"):
        finish, route, speeds = _rooftop(b, pieces, road, route, speeds)

    if spec.get("night"):
        pieces.append(_night_look(b))
    pieces.append(b.obj("DayNight", components=[{"type": "DayNightSetting", "night": bool(spec.get("night"))}]))

    cuts = _cuts(b, road, start, finish, spec, dist)
    return b.level_object(number, start, _yaw(start_d), finish, _yaw(fin_d), pieces, route, speeds,
                          stop_at_end=stop, extra_script=extra or None, cuts=cuts,
                          fire_level=bool(spec.get("fire")),
                          car_or_heli=bool(spec.get("heli")) or not spec.get("fire"))


def _road_surface(b, road, spec):
    """Asphalt over the ground (a visual layer: the ground box under it carries the wheels),
    kerbs, pavements, dashed centre line and a square at every junction."""
    kids = []
    pave = (0.62, 0.61, 0.58) if not spec.get("highway") else (0.45, 0.44, 0.42)
    for i, (a, c, d, length) in enumerate(road.segments):
        mid = ((a[0] + c[0]) / 2, (a[1] + c[1]) / 2)
        yaw = _yaw(d)
        r = _right(d)
        kids.append(b.mesh("Cube", "asphalt", name="Road%d" % i, position=(mid[0], 0.01, mid[1]),
                           rotation=(0, yaw, 0), scale=(ROAD_WIDTH, 0.02, length + ROAD_WIDTH), shadows=False))
        inner = max(1.0, length - ROAD_WIDTH - 2)
        for side, nm in ((1, "R"), (-1, "L")):
            kids.append(b.mesh("Cube", "paint", (0.78, 0.78, 0.76), name="Kerb%s%d" % (nm, i),
                               position=(mid[0] + r[0] * KERB * side, 0.08, mid[1] + r[1] * KERB * side),
                               rotation=(0, yaw, 0), scale=(0.4, 0.16, inner), shadows=False))
            kids.append(b.mesh("Cube", "paint", pave, name="Pave%s%d" % (nm, i),
                               position=(mid[0] + r[0] * (KERB + 1.9) * side, 0.06,
                                         mid[1] + r[1] * (KERB + 1.9) * side),
                               rotation=(0, yaw, 0), scale=(3.4, 0.12, inner), shadows=False))
        # Edge lines.
        for side, nm in ((1, "R"), (-1, "L")):
            kids.append(b.mesh("Cube", "marking", name="Edge%s%d" % (nm, i),
                               position=(mid[0] + r[0] * 6.3 * side, 0.025, mid[1] + r[1] * 6.3 * side),
                               rotation=(0, yaw, 0), scale=(0.2, 0.02, inner), shadows=False))
    for i, c in enumerate(road.corners[1:-1]):
        # A zebra crossing before each junction.
        a, cc, d, length = road.segments[i]
        r = _right(d)
        for k in range(5):
            off = -5 + k * 2.5
            kids.append(b.mesh("Cube", "marking", name="Zebra%d_%d" % (i, k),
                               position=(cc[0] - d[0] * 12 + r[0] * off, 0.025, cc[1] - d[1] * 12 + r[1] * off),
                               rotation=(0, _yaw(d), 0), scale=(1.2, 0.02, 3.0), shadows=False))
    marks = b.lane_marks("Marks", road.corners, y=0.03)
    return b.obj("RoadSurface", children=kids + [marks])


def _lamp(b, name, pos, yaw, night):
    kids = [b.mesh("Cylinder", "paint", (0.25, 0.26, 0.28), name="Pole", position=(0, 3, 0),
                   scale=(0.18, 6, 0.18)),
            b.mesh("Cube", "paint", (0.25, 0.26, 0.28), name="Arm", position=(0, 6, 0.9),
                   scale=(0.12, 0.12, 1.8)),
            b.mesh("Cube", "glow", (1.0, 0.86, 0.55) if night else (0.75, 0.75, 0.7), name="Lamp",
                   position=(0, 5.9, 1.7), scale=(0.5, 0.15, 0.7), shadows=False)]
    if night:
        # The light the lamp throws on the road: an additive pool, one draw for every lamp.
        kids.append(b.mesh("Cylinder", "light_pool", name="Pool", position=(0, 0.05, 2.2),
                           scale=(9, 0.02, 9), shadows=False))
    return b.obj(name, pos, (0, yaw, 0), children=kids)


def _tree(b, name, pos, size, kind):
    trunk = b.mesh("Cylinder", "paint", (0.42, 0.30, 0.2), name="Trunk", position=(0, size * 0.35, 0),
                   scale=(0.3 * size / 4, size * 0.7, 0.3 * size / 4))
    if kind == "cactus":
        return b.obj(name, pos, children=[
            b.mesh("Cylinder", "paint", (0.35, 0.55, 0.3), name="Stem", position=(0, 1.5, 0), scale=(0.6, 3, 0.6)),
            b.mesh("Cylinder", "paint", (0.35, 0.55, 0.3), name="ArmL", position=(0.6, 1.8, 0),
                   rotation=(0, 0, 60), scale=(0.35, 1.2, 0.35))])
    crown_color = (0.22, 0.45, 0.2) if kind == "pine" else (0.33, 0.56, 0.25)
    crown = b.mesh("Sphere", "paint", crown_color, name="Crown", position=(0, size * 0.8, 0),
                   scale=(size * 0.6, size * (0.9 if kind == "pine" else 0.6), size * 0.6))
    return b.obj(name, pos, children=[trunk, crown])


def _building(b, name, pos, size, yaw, color, night, roof=True):
    """A block with window bands on every floor, a roof cap and a rooftop box."""
    w, h, dpt = size
    kids = [b.mesh("Cube", "building", color, name="Walls", scale=size)]
    # Ribbon windows round the block, one band per floor up to six (then every other floor).
    floors = max(1, int((h - 1.5) // 3.2))
    step = 1 if floors <= 6 else 2
    win = (1.0, 0.85, 0.5) if night else (0.35, 0.45, 0.55)
    mat = "glow" if night else "glass"
    for f in range(0, floors, step):
        y = -h / 2 + 1.9 + f * 3.2
        kids.append(b.mesh("Cube", mat, win, name="Windows%d" % f, position=(0, y, 0),
                           scale=(w + 0.06, 1.3, dpt + 0.06), shadows=False))
    if roof:
        kids.append(b.mesh("Cube", "paint", (0.3, 0.3, 0.32), name="Roof", position=(0, h / 2 + 0.15, 0),
                           scale=(w + 0.4, 0.3, dpt + 0.4)))
        kids.append(b.mesh("Cube", "paint", (0.6, 0.6, 0.62), name="Plant", position=(w * 0.2, h / 2 + 0.9, 0),
                           scale=(w * 0.25, 1.2, dpt * 0.25)))
    return b.obj(name, pos, (0, yaw, 0), components=[b.box(size)], children=kids)


def _parked_car(b, name, pos, yaw, color, van=False):
    model = "traffic_van" if van else "traffic_sedan"
    return b.obj(name, pos, (0, yaw, 0), children=[
        b.mesh("models/%s_body.gltf" % model, "paint", color, name="Body", position=(0, 0.45, 0))])


def _dress(b, road, spec, dist, rng, p):
    """Everything beside the road, by district."""
    kids = []
    night = bool(spec.get("night"))
    kind = spec["district"]
    n = 0

    def clear_of_road(x, z, margin):
        for a, c, d, length in road.segments:
            # Distance from the point to the segment.
            vx, vz = x - a[0], z - a[1]
            t = max(0.0, min(length, vx * d[0] + vz * d[1]))
            px, pz = a[0] + d[0] * t, a[1] + d[1] * t
            if math.hypot(x - px, z - pz) < margin:
                return False
        return True

    total = road.length()
    s = 8.0
    while s < total - 8:
        pt, d = road.along(s)
        r = _right(d)
        yaw = _yaw(d)
        for side in (1, -1):
            n += 1
            if spec.get("water") and _water_side(spec, r, side):
                continue
            # Lamp posts on the pavement every 32 m, arms over the road.
            lit = kind in ("city", "harbour", "industrial", "airport") or spec.get("highway")
            if lit and int(s) % 32 < 16:
                lx, lz = pt[0] + r[0] * side * (KERB + 2.6), pt[1] + r[1] * side * (KERB + 2.6)
                if clear_of_road(lx, lz, KERB + 1):
                    kids.append(_lamp(b, "Lamp%d" % n, (lx, 0, lz), yaw + (0 if side < 0 else 180), night))
            off = SETBACK + rng.uniform(0, 6)
            bx, bz = pt[0] + r[0] * side * off, pt[1] + r[1] * side * off
            if kind in ("city", "harbour", "industrial"):
                bw, bd = rng.uniform(12, 20), rng.uniform(12, 18)
                h = {"city": rng.uniform(10, 34), "harbour": rng.uniform(6, 12),
                     "industrial": rng.uniform(7, 14)}[kind]
                cxx = bx + r[0] * side * bd / 2
                czz = bz + r[1] * side * bd / 2
                if clear_of_road(cxx, czz, SETBACK + max(bw, bd) / 2 - 1):
                    kids.append(_building(b, "Building%d" % n, (cxx, h / 2, czz), (bw, h, bd), yaw,
                                          rng.choice(dist["walls"]), night and kind != "harbour"))
                if kind == "harbour" and rng.random() < 0.5:
                    kx, kz = bx + r[0] * side * 24, bz + r[1] * side * 24
                    if clear_of_road(kx, kz, 24):
                        kids.append(_containers(b, "Containers%d" % n, (kx, 0, kz), yaw, rng))
                if kind == "industrial" and rng.random() < 0.5:
                    tx, tz = bx + r[0] * side * 26, bz + r[1] * side * 26
                    if clear_of_road(tx, tz, 26):
                        kids.append(b.obj("Tank%d" % n, (tx, 5, tz), components=[b.box((9, 10, 9))], children=[
                            b.mesh("Cylinder", "paint", (0.82, 0.82, 0.8), name="Drum", scale=(9, 10, 9))]))
            elif kind in ("forest", "hills"):
                for k in range(3 if kind == "forest" else 1):
                    tx = bx + r[0] * side * rng.uniform(-3, 18) + d[0] * rng.uniform(-6, 6)
                    tz = bz + r[1] * side * rng.uniform(-3, 18) + d[1] * rng.uniform(-6, 6)
                    if clear_of_road(tx, tz, 11):
                        kids.append(_tree(b, "Tree%d_%d" % (n, k), (tx, 0, tz), rng.uniform(5, 9),
                                          "pine" if kind == "forest" and rng.random() < 0.6 else "leaf"))
                if kind == "hills" and rng.random() < 0.5:
                    fx, fz = pt[0] + r[0] * side * 10, pt[1] + r[1] * side * 10
                    kids.append(b.mesh("Cube", "paint", (0.55, 0.42, 0.28), name="Fence%d" % n,
                                       position=(fx, 0.6, fz), rotation=(0, yaw, 0), scale=(0.12, 1.0, 7.5)))
            elif kind == "desert":
                if rng.random() < 0.6:
                    kids.append(_tree(b, "Cactus%d" % n, (bx, 0, bz), 4, "cactus"))
                if rng.random() < 0.3:
                    rx, rz = bx + r[0] * side * 14, bz + r[1] * side * 14
                    sz = rng.uniform(3, 7)
                    kids.append(b.mesh("Sphere", "rock", (0.72, 0.52, 0.36), name="Rock%d" % n,
                                       position=(rx, sz * 0.2, rz), scale=(sz, sz * 0.6, sz * 1.3)))
            elif kind == "airport":
                if int(s) % 64 < 16 and side > 0:
                    hx, hz = pt[0] + r[0] * 40, pt[1] + r[1] * 40
                    if clear_of_road(hx, hz, 30):
                        kids.append(_building(b, "Hangar%d" % n, (hx, 7, hz), (30, 14, 26), yaw,
                                              rng.choice(dist["walls"]), night, roof=False))
        s += 16

    # Parked cars along the right kerb, clear of the corners.
    colours = [(0.8, 0.2, 0.2), (0.2, 0.4, 0.8), (0.9, 0.9, 0.9), (0.15, 0.15, 0.16), (0.3, 0.6, 0.35)]
    if kind in ("city", "harbour", "industrial"):
        s = 30.0
        k = 0
        while s < total - 40:
            pt, d = road.along(s, -(KERB + 1.6))
            if clear_of_road(pt[0], pt[1], KERB + 1.2):
                kids.append(_parked_car(b, "Parked%d" % k, (pt[0], 0.1, pt[1]), _yaw(d) + 180,
                                        colours[k % len(colours)], van=k % 3 == 2))
                k += 1
            s += rng.uniform(22, 40)
    # Traffic lights at the junctions.
    if kind in ("city", "industrial", "harbour", "airport"):
        for i, c in enumerate(road.corners[1:-1]):
            a, cc, d, length = road.segments[i]
            r = _right(d)
            tx, tz = cc[0] - d[0] * 15 + r[0] * (KERB + 1.2), cc[1] - d[1] * 15 + r[1] * (KERB + 1.2)
            kids.append(b.obj("TrafficLight%d" % i, (tx, 0, tz), (0, _yaw(d) + 180, 0), children=[
                b.mesh("Cylinder", "paint", (0.2, 0.2, 0.22), name="Post", position=(0, 2, 0), scale=(0.2, 4, 0.2)),
                b.mesh("Cube", "paint", (0.12, 0.12, 0.13), name="Head", position=(0, 4.4, 0), scale=(0.45, 1.3, 0.35)),
                b.mesh("Sphere", "glow", (1.0, 0.2, 0.15), name="Red", position=(0, 4.8, 0.2), scale=(0.26, 0.26, 0.1),
                       shadows=False),
                b.mesh("Sphere", "glow", (0.2, 1.0, 0.35), name="Green", position=(0, 4.0, 0.2),
                       scale=(0.26, 0.26, 0.1), shadows=False)]))
    # Terrain that is not a plane: mounds and dunes back from the road.
    if spec.get("mounds") or spec.get("dunes") or kind in ("forest", "hills", "desert"):
        color = (0.80, 0.68, 0.46) if kind == "desert" else (0.32, 0.5, 0.26)
        for k in range(14):
            f = rng.random()
            pt, d = road.along(total * f)
            r = _right(d)
            side = rng.choice((1, -1))
            off = rng.uniform(45, 110)
            mx, mz = pt[0] + r[0] * side * off, pt[1] + r[1] * side * off
            if clear_of_road(mx, mz, 40):
                sz = rng.uniform(30, 70)
                kids.append(b.mesh("Sphere", "grass", color, name="Mound%d" % k,
                                   position=(mx, -sz * 0.12, mz), scale=(sz, sz * 0.35, sz * 1.2)))
    if spec.get("canyon"):
        for k, f in enumerate((0.1, 0.3, 0.5, 0.7, 0.9)):
            pt, d = road.along(total * f)
            r = _right(d)
            for side in (1, -1):
                wx, wz = pt[0] + r[0] * side * 24, pt[1] + r[1] * side * 24
                if clear_of_road(wx, wz, 18):
                    kids.append(b.block("CanyonWall%d%s" % (k, "R" if side > 0 else "L"), (wx, 9, wz),
                                        (12, 18, 50), rotation=(0, _yaw(d), 0), color=(0.74, 0.46, 0.30)))
    if spec.get("water"):
        kids.append(_water(b, road, spec))
    if spec.get("lake"):
        a = road.corners[0]
        kids.append(b.obj("Lake", (a[0] - 60, 0.06, a[1] + 60), components=[
            {"type": "water", "waterMaterial": "materials/water.json", "scrollSpeed": 0.05}],
            children=[b.mesh("Cylinder", "water", name="Surface", scale=(70, 0.02, 90), shadows=False)]))
    if spec.get("river"):
        a, c, d, length = road.segments[0]
        kids.append(b.obj("River", ((a[0] + c[0]) / 2 + 40, 0.06, (a[1] + c[1]) / 2), components=[
            {"type": "doomoffset", "waterMaterial": "materials/water.json", "scrollSpeed": 0.2}],
            children=[b.mesh("Cube", "water", name="Surface", scale=(22, 0.02, length + 80), shadows=False)]))
    if spec.get("district") == "airport":
        kids.append(_runway(b, road))
    return b.obj("Scenery", children=kids)


def _water_side(spec, r, side):
    # The sea lies west (or south) of the quay road: nothing is built on that side.
    if spec["water"] == "west":
        return r[0] * side < -0.5
    return r[1] * side < -0.5


def _water(b, road, spec):
    xs = [c[0] for c in road.corners]
    zs = [c[1] for c in road.corners]
    if spec["water"] == "west":
        pos, size = (min(xs) - 95, 0.05, (min(zs) + max(zs)) / 2), (160, 0.02, max(zs) - min(zs) + 300)
    else:
        pos, size = ((min(xs) + max(xs)) / 2, 0.05, min(zs) - 90), (max(xs) - min(xs) + 300, 0.02, 150)
    kids = [b.mesh("Cube", "water", name="Sea", scale=size, shadows=False)]
    return b.obj("Harbour", pos, components=[{"type": "water", "waterMaterial": "materials/water.json",
                                              "scrollSpeed": 0.05}], children=kids)


def _containers(b, name, pos, yaw, rng):
    """A stack of shipping containers with a gantry crane over it."""
    colours = [(0.75, 0.22, 0.16), (0.16, 0.38, 0.66), (0.85, 0.6, 0.15), (0.25, 0.55, 0.4)]
    kids = []
    for k in range(4):
        kids.append(b.mesh("Cube", "paint", rng.choice(colours), name="Box%d" % k,
                           position=(-4.5 + 3 * (k % 2) * 3, 1.3 + 2.6 * (k // 2), 0), scale=(2.5, 2.6, 12)))
    kids += [b.mesh("Cube", "paint", (0.9, 0.7, 0.1), name="Leg%d" % k, position=(x, 8, 0), scale=(0.8, 16, 0.8))
             for k, x in enumerate((-9, 9))]
    kids.append(b.mesh("Cube", "paint", (0.9, 0.7, 0.1), name="Beam", position=(0, 16, 0), scale=(20, 1.2, 1.2)))
    return b.obj(name, pos, (0, yaw, 0), components=[b.box((13, 5.2, 12), (0, 2.6, 0))], children=kids)


def _runway(b, road):
    a = road.corners[0]
    kids = [b.mesh("Cube", "asphalt", name="Runway", position=(0, 0.012, 0), scale=(45, 0.02, 420), shadows=False)]
    for k in range(14):
        kids.append(b.mesh("Cube", "marking", name="Stripe%d" % k, position=(0, 0.03, -190 + k * 30),
                           scale=(1.2, 0.02, 14), shadows=False))
    kids.append(b.obj("Tower", (40, 0, 200), components=[b.box((8, 30, 8), (0, 15, 0))], children=[
        b.mesh("Cylinder", "building", (0.85, 0.86, 0.88), name="Shaft", position=(0, 12, 0), scale=(6, 24, 6)),
        b.mesh("Cylinder", "glass", name="Cab", position=(0, 26, 0), scale=(10, 4, 10))]))
    for k in range(3):
        kids.append(b.obj("Plane%d" % k, (-10 + 22 * k, 0, -120 + 60 * k), (0, 90, 0), children=[
            b.mesh("Cylinder", "paint", (0.95, 0.95, 0.97), name="Fuselage", position=(0, 2.5, 0),
                   rotation=(90, 0, 0), scale=(3, 24, 3)),
            b.mesh("Cube", "paint", (0.85, 0.85, 0.88), name="Wings", position=(0, 2.2, 1), scale=(26, 0.4, 4)),
            b.mesh("Cube", "paint", (0.8, 0.2, 0.2), name="Tail", position=(0, 5, -10), scale=(0.4, 5, 3))]))
    return b.obj("Airfield", (a[0] - 70, 0, a[1] + 200), children=kids)


def _fire(b, pos, d, p):
    """A burning building at the end of the road, its fires and the zone where the crew works."""
    x, z = pos
    yaw = _yaw(d)
    ahead = (x + d[0] * 26, z + d[1] * 26)
    r = _right(d)

    def flames(name, fx, fz, spin):
        return b.obj(name, (fx, 2.5, fz), components=[{"type": "AxisRotator", "Axis": [0, spin, 0]}],
                     children=[b.mesh("Cube", "flame", static=False, name="Flames", scale=(4, 5, 1), shadows=False),
                               b.mesh("Cube", "flame", static=False, name="Flames2", rotation=(0, 90, 0),
                                      scale=(4, 5, 1), shadows=False)])
    return [
        b.block("Burning", (ahead[0], 7, ahead[1]), (34, 14, 20), rotation=(0, yaw, 0), color=(0.6, 0.38, 0.3)),
        flames("Fire1", x + d[0] * 12 - r[0] * 6, z + d[1] * 12 - r[1] * 6, 90),
        flames("Fire2", x + d[0] * 12 + r[0] * 6, z + d[1] * 12 + r[1] * 6, -90),
        b.obj("Water", (x - d[0] * 6, 3, z - d[1] * 6), (0, yaw, 0), active=False, children=[
            b.mesh("Cylinder", "water", static=False, name="Jet", rotation=(80, 0, 0), scale=(0.4, 10, 0.4),
                   shadows=False)]),
        # Tall enough that a copter hovering over the fire brings its crew in.
        b.obj("FireZone", (x - d[0] * 14, 6, z - d[1] * 14), (0, yaw, 0),
              components=[b.box((16, 12, 10), trigger=True), {"type": "firefightertrigger"}]),
    ]


def _cargo(b, p):
    sets = []
    for s in range(3):
        crates = []
        for c in range(2 + s):
            crates.append(b.obj("Crate%d" % c, (-0.45 + 0.9 * (c % 2), 2.05 + 0.6 * (c // 2), -1.4 + 0.3 * c),
                                components=[{"type": "Rigidbody", "mass": 40}, b.box((0.55, 0.55, 0.55)),
                                            {"type": "propsscript"}],
                                children=[b.mesh("Cube", "paint", (0.3, 0.5, 0.75), static=False,
                                                 scale=(0.55, 0.55, 0.55))]))
        sets.append(b.obj("PropSet%d" % s, (0, 0.6, 0), active=False, children=crates))
    return b.obj("Props", components=[{"type": "randomprops", "attachToPlayer": True,
                                       "props": ["Props/PropSet%d" % s for s in range(3)]}], children=sets)


def _rooftop(b, pieces, road, route, speeds):
    """A car park at the end of the road: a ramp up to its roof, where the finish waits."""
    a, c, d, length = road.segments[-1]
    r = _right(d)
    yaw = _yaw(d)
    # Ramp straight on from the road's end, up 8 m over 60 m, then the deck.
    base = (c[0] + r[0] * LANE, c[1] + r[1] * LANE)
    top_h = 8.0
    ramp_len = 60.0
    ramp = b.ramp("Ramp", 0, 0, ramp_len, top_h, width=9)
    deck_c = (base[0] + d[0] * (ramp_len + 20), base[1] + d[1] * (ramp_len + 20))
    pieces.append(b.obj("CarPark", (base[0], 0, base[1]), (0, yaw, 0), children=[
        ramp,
        b.ground("Deck", (0, top_h - 1, ramp_len + 20), (30, 2, 40), material="asphalt"),
        b.block("Pillars", (0, (top_h - 2) / 2, ramp_len + 20), (26, top_h - 2, 36), color=(0.6, 0.6, 0.62)),
        b.block("ParapetL", (-15.5, top_h + 0.5, ramp_len + 20), (1, 1.2, 40), color=(0.7, 0.7, 0.7)),
        b.block("ParapetR", (15.5, top_h + 0.5, ramp_len + 20), (1, 1.2, 40), color=(0.7, 0.7, 0.7)),
        b.mesh("Cylinder", "marking", name="Helipad", position=(0, top_h + 0.02, ramp_len + 26),
               scale=(12, 0.02, 12), shadows=False),
        b.pedestrian("Stranded", "ItsMan", [(6, top_h, ramp_len + 34), (8, top_h, ramp_len + 34)], speed=0.3),
    ]))
    route = route[:-1] + [(base[0] - d[0] * 6, 0, base[1] - d[1] * 6),
                          (base[0] + d[0] * (ramp_len + 4), top_h, base[1] + d[1] * (ramp_len + 4)),
                          (deck_c[0], top_h, deck_c[1])]
    speeds = speeds[:-1] + [30, 26, 20]
    finish = (deck_c[0] + d[0] * 4, top_h, deck_c[1] + d[1] * 4)
    return finish, route, speeds


def _night_look(b):
    """Night: the level's own sky, fog and moon, which take over from the day's while it is awake."""
    return b.obj("Night", children=[
        b.obj("Moon", rotation=(60, 40, 0), components=[
            {"type": "Light", "intensity": 0.35, "color": [0.6, 0.68, 0.9, 1], "shadows": False}]),
        b.obj("NightLook", components=[
            {"type": "RenderSettings", "fog": True, "fogColor": [0.05, 0.06, 0.11, 1],
             "fogStartDistance": 40, "fogEndDistance": 260,
             "ambientSkyColor": [0.22, 0.25, 0.36, 1], "ambientGroundColor": [0.12, 0.11, 0.12, 1],
             "skybox": "materials/sky_night.json"}]),
    ])


def _cuts(b, road, start, finish, spec, dist):
    """The opening flies over the place with traffic moving through it, the station shot sits
    beside the vehicle, the final shot circles the finish."""
    sx, sy, sz = start
    d0 = road.segments[0][2]
    r0 = _right(d0)
    yaw0 = _yaw(d0)
    mid, dm = road.along(road.length() * 0.5)
    high = 45 if spec["district"] in ("city", "industrial") else 30
    # The opening: from high over the middle of the level down to the start.
    first_keys = [
        (0, (mid[0] - r0[0] * 60, high, mid[1] - r0[1] * 60), (35, _yaw((r0[0], r0[1])), 0)),
        (3, (mid[0] - d0[0] * 80, high * 0.7, mid[1] - d0[1] * 80), (25, yaw0, 0)),
        (6, (sx - d0[0] * 16 + r0[0] * 10, sy + 7, sz - d0[1] * 16 + r0[1] * 10), (18, yaw0 - 25, 0)),
    ]
    # A van drives past in the opening, on the far lane towards the camera.
    a_pt, _ = road.along(90, -LANE)
    a_end, _ = road.along(5, -LANE)
    actor_track = {"path": "Actor", "position": [[0, a_pt[0], 0.1, a_pt[1]], [6, a_end[0], 0.1, a_end[1]]],
                   "rotation": [[0, 0, yaw0 + 180, 0]]}
    first = b.camera_cut("FirstCutScene", 6.0, first_keys)
    rig = first["children"][0]
    rig["components"][0]["controller"]["states"][0]["tracks"].append(actor_track)
    rig["children"].append(b.obj("Actor", (a_pt[0], 0.1, a_pt[1]), (0, yaw0 + 180, 0), children=[
        b.mesh("models/traffic_van_body.gltf", "paint", (0.2, 0.4, 0.8), static=False, name="Body",
               position=(0, 0.45, 0))]))
    station = b.camera_cut("StationCutScene", 5.0, [
        (0, (sx + r0[0] * 7 + d0[0] * 6, sy + 2.5, sz + r0[1] * 7 + d0[1] * 6), (8, yaw0 - 140, 0)),
        (5, (sx - d0[0] * 9 + r0[0] * 2, sy + 3, sz - d0[1] * 9 + r0[1] * 2), (10, yaw0, 0)),
    ])
    fx, fy, fz = finish
    final = b.camera_cut("FinalCutScene", 4.0, [
        (0, (fx + 14, fy + 7, fz + 14), (20, -135, 0)),
        (2, (fx + 18, fy + 9, fz - 4), (22, -100, 0)),
        (4, (fx + 6, fy + 8, fz - 16), (22, -25, 0)),
    ], events=[{"time": 4.0, "target": "/Finish", "call": "finishpoint.Delay"}])
    # The final camera keeps the finish in frame while it circles.
    final["children"][0]["children"][0]["components"].append({"type": "LookAtCamera", "lookAtCamera": "/Finish"})
    return first, station, final
