"""Levels 4 to 20 built from their designs (designs.py): the road, what stands beside it and
what the player has to do.

A road level is a polyline of (x, z) corners; the player drives on the right-hand lane, the
traffic comes the other way on the left one. Everything else (kerbs, pavements, lamp posts,
buildings, trees, parked cars, coins, checkpoints, hazards) is placed along that polyline by the
district's dresser, deterministically, so a level reads the same on every run.
"""

import math
import random

from designs import CUTS, DISTRICTS, LEVELS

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
    if spec.get("water"):
        # The land ends at the quay; the sea lies below it on that side.
        (ex, ez), _, _ = _sea_line(road, spec)[0]
        if spec["water"] == "west":
            x1 = cx + w / 2
            w, cx = x1 - ex, (x1 + ex) / 2
        else:
            z1 = cz + d / 2
            d, cz = z1 - ez, (z1 + ez) / 2
    pieces.append(b.ground("Ground", (cx, -0.5, cz), (w, 1, d), material=dist["ground"],
                           color=dist["ground_color"]))
    pieces.append(_road_surface(b, road, spec, dist))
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
    pieces.append(nav_arrow(b))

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
                              color=(0.52, 0.46, 0.40), material="rock"))

    extra = {}
    end_pt, end_d = road.along(total, LANE)
    fin_pt, fin_d = road.along(total - (20 if spec.get("fire") else 25), LANE)
    if spec.get("fire"):
        fx, fz = road.along(total - 4, 0)[0]
        pieces += _fire(b, (fx, fz), end_d, p, heli=bool(spec.get("heli")))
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
        # Searchlights sweeping the sky over the route, seen from far down the road.
        for k, f in enumerate((0.2, 0.6)):
            pt, dd = road.along(total * f, -(KERB + 3.5) if k == 0 else KERB + 3.5)
            pieces.append(_searchlight(b, "Searchlight%d" % k, (pt[0], 0, pt[1]), _yaw(dd) + 90 * (1 - 2 * k)))
    pieces.append(b.obj("DayNight", components=[{"type": "DayNightSetting", "night": bool(spec.get("night"))}]))

    cuts = _cuts(b, road, start, finish, spec, dist)
    return b.level_object(number, start, _yaw(start_d), finish, _yaw(fin_d), pieces, route, speeds,
                          stop_at_end=stop, extra_script=extra or None, cuts=cuts,
                          fire_level=bool(spec.get("fire")),
                          car_or_heli=bool(spec.get("heli")) or not spec.get("fire"))


def nav_arrow(b):
    """The arrow over the player's vehicle that points the way to the finish."""
    return b.obj("Arrow", components=[{"type": "ArrowFollowTarget", "Target": "/Finish"}],
                 children=[b.mesh("Cube", "glow", (1.0, 0.78, 0.2), static=False, name="Shaft",
                                  position=(0, 1.8, 0.2), scale=(0.25, 0.12, 1.2), shadows=False),
                           b.mesh("Cube", "glow", (1.0, 0.78, 0.2), static=False, name="Head",
                                  position=(0, 1.8, 0.9), rotation=(0, 45, 0),
                                  scale=(0.6, 0.12, 0.6), shadows=False)])


def _road_surface(b, road, spec, dist):
    """Asphalt over the ground (a visual layer: the ground box under it carries the wheels),
    kerbs, pavements, dashed centre line and a square at every junction."""
    kids = []
    pave = (0.62, 0.61, 0.58) if not spec.get("highway") else (0.45, 0.44, 0.42)
    pave = dist.get("shoulder", pave)
    for i, (a, c, d, length) in enumerate(road.segments):
        mid = ((a[0] + c[0]) / 2, (a[1] + c[1]) / 2)
        yaw = _yaw(d)
        r = _right(d)
        kids.append(b.mesh("Cube", "asphalt", name="Road%d" % i, position=(mid[0], 0.01, mid[1]),
                           rotation=(0, yaw, 0), scale=(ROAD_WIDTH, 0.02, length + ROAD_WIDTH), shadows=False))
        inner = max(1.0, length - ROAD_WIDTH - 2)
        for side, nm in ((1, "R"), (-1, "L")):
            if "shoulder" not in dist:
                kids.append(b.mesh("Cube", "paint", (0.78, 0.78, 0.76), name="Kerb%s%d" % (nm, i),
                                   position=(mid[0] + r[0] * KERB * side, 0.08, mid[1] + r[1] * KERB * side),
                                   rotation=(0, yaw, 0), scale=(0.4, 0.16, inner), shadows=False))
            kids.append(b.mesh("Cube", "terrain" if "shoulder" in dist else "pavement", pave, name="Pave%s%d" % (nm, i),
                               position=(mid[0] + r[0] * (KERB + 1.9) * side, 0.06,
                                         mid[1] + r[1] * (KERB + 1.9) * side),
                               rotation=(0, yaw, 0), scale=(3.4, 0.12, inner), shadows=False))
        # Edge lines.
        for side, nm in ((1, "R"), (-1, "L")):
            kids.append(b.mesh("Cube", "marking", name="Edge%s%d" % (nm, i),
                               position=(mid[0] + r[0] * 6.3 * side, 0.025, mid[1] + r[1] * 6.3 * side),
                               rotation=(0, yaw, 0), scale=(0.2, 0.02, inner), shadows=False))
    for i, c in enumerate(road.corners[1:-1] if spec["district"] in BUILT_UP else ()):
        # A zebra crossing before each junction in town.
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
        kids.append(b.mesh("Cylinder", "lamp_pool", name="Pool", position=(0, 0.05, 2.2),
                           scale=(10, 0.02, 10), shadows=False))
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


def _building(b, name, pos, size, yaw, color, night, roof=True, tower=False):
    """A block whose walls carry a window on every 3.2 m floor (the facade texture: lit windows
    at night), a roof cap and a rooftop box; a tower has a glass curtain wall over its floors
    above a three-floor podium, and a mast."""
    w, h, dpt = size
    kids = [b.mesh("Cube", "building_night" if night else "building", color, name="Walls", scale=size)]
    podium = 9.0 if tower else h
    if tower:
        kids.append(b.mesh("Cube", "glass", (0.45, 0.6, 0.75), name="Curtain", position=(0, podium / 2, 0),
                           scale=(w + 0.08, h - podium, dpt + 0.08), shadows=False))
        kids.append(b.mesh("Cylinder", "paint", (0.7, 0.7, 0.72), name="Mast", position=(-w * 0.2, h / 2 + 4, 0),
                           scale=(0.4, 8, 0.4)))
    if roof:
        kids.append(b.mesh("Cube", "paint", (0.3, 0.3, 0.32), name="Roof", position=(0, h / 2 + 0.15, 0),
                           scale=(w + 0.4, 0.3, dpt + 0.4)))
        kids.append(b.mesh("Cube", "paint", (0.6, 0.6, 0.62), name="Plant", position=(w * 0.2, h / 2 + 0.9, 0),
                           scale=(w * 0.25, 1.2, dpt * 0.25)))
    return b.obj(name, pos, (0, yaw, 0), components=[b.box(size)], children=kids)


BUILT_UP = ("city", "nightcity", "harbour", "industrial")
SIGN_COLOURS = [(1.0, 0.25, 0.55), (0.2, 0.9, 1.0), (1.0, 0.85, 0.2), (0.4, 1.0, 0.45), (0.75, 0.4, 1.0)]


def _shelter(b, name, pos, yaw):
    """A bus shelter: a roof on two posts, a glass back and a bench."""
    grey = (0.35, 0.36, 0.38)
    return b.obj(name, pos, (0, yaw, 0), components=[b.box((1.6, 2.6, 4.2), (0, 1.3, 0))], children=[
        b.mesh("Cube", "paint", grey, name="Roof", position=(0, 2.6, 0), scale=(1.8, 0.12, 4.4)),
        b.mesh("Cube", "glass", name="Back", position=(0.75, 1.35, 0), scale=(0.06, 2.3, 4.2), shadows=False),
        b.mesh("Cube", "paint", grey, name="PostA", position=(-0.8, 1.3, 2.05), scale=(0.1, 2.6, 0.1)),
        b.mesh("Cube", "paint", grey, name="PostB", position=(-0.8, 1.3, -2.05), scale=(0.1, 2.6, 0.1)),
        b.mesh("Cube", "paint", (0.55, 0.38, 0.22), name="Bench", position=(0.4, 0.5, 0), scale=(0.5, 0.1, 3.2))])


def _chimney(b, name, pos):
    """A works chimney with red and white bands."""
    kids = [b.mesh("Cylinder", "paint", (0.78, 0.76, 0.74), name="Stack", position=(0, 19, 0), scale=(3.2, 38, 3.2))]
    for k, y in enumerate((31, 35)):
        kids.append(b.mesh("Cylinder", "paint", (0.78, 0.18, 0.14), name="Band%d" % k, position=(0, y, 0),
                           scale=(3.3, 1.6, 3.3)))
    return b.obj(name, pos, components=[b.box((3.2, 38, 3.2), (0, 19, 0))], children=kids)


def _logs(b, name, pos, yaw):
    """Felled trunks stacked by the track."""
    bark = (0.45, 0.32, 0.2)
    return b.obj(name, pos, (0, yaw, 0), components=[b.box((2.4, 1.4, 6), (0, 0.7, 0))], children=[
        b.mesh("Cylinder", "paint", bark, name="Log%d" % k, position=(x, y, 0), rotation=(90, 0, 0),
               scale=(0.7, 6, 0.7)) for k, (x, y) in enumerate([(-0.7, 0.35), (0, 0.35), (0.7, 0.35), (-0.35, 0.95), (0.35, 0.95)])])


def _parked_car(b, name, pos, yaw, color, van=False):
    model = "traffic_van" if van else "traffic_sedan"
    return b.obj(name, pos, (0, yaw, 0), children=[
        b.mesh("models/%s_body.gltf" % model, "paint", color, name="Body", position=(0, 0.45, 0))])


def _dress(b, road, spec, dist, rng, p):
    """Everything beside the road, by district."""
    kids = []
    night = bool(spec.get("night"))
    kind = spec["district"]
    setback = spec.get("setback", SETBACK)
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
            lit = kind in BUILT_UP + ("airport",) or spec.get("highway")
            if lit and int(s) % 32 < 16:
                lx, lz = pt[0] + r[0] * side * (KERB + 2.6), pt[1] + r[1] * side * (KERB + 2.6)
                if clear_of_road(lx, lz, KERB + 1):
                    kids.append(_lamp(b, "Lamp%d" % n, (lx, 0, lz), yaw + (0 if side < 0 else 180), night))
            elif dist.get("street_trees") and int(s) % 32 >= 16:
                # Between the lamps: a plane tree in a pavement bed, or now and then a bus shelter.
                tx, tz = pt[0] + r[0] * side * (KERB + 2.4), pt[1] + r[1] * side * (KERB + 2.4)
                if clear_of_road(tx, tz, KERB + 1):
                    if dist.get("shelters") and side < 0 and rng.random() < 0.3:
                        kids.append(_shelter(b, "Shelter%d" % n, (tx, 0, tz), yaw + 180))
                    else:
                        kids.append(_tree(b, "StreetTree%d" % n, (tx, 0, tz), 5.5, "leaf"))
            off = setback + rng.uniform(0, 6)
            bx, bz = pt[0] + r[0] * side * off, pt[1] + r[1] * side * off
            if kind in BUILT_UP:
                bw, bd = rng.uniform(12, 20), rng.uniform(12, 18)
                h = rng.uniform(*dist["heights"])
                cxx = bx + r[0] * side * bd / 2
                czz = bz + r[1] * side * bd / 2
                if clear_of_road(cxx, czz, setback + max(bw, bd) / 2 - 1):
                    bld = _building(b, "Building%d" % n, (cxx, h / 2, czz), (bw, h, bd), yaw,
                                    rng.choice(dist["walls"]), night and kind != "harbour",
                                    tower=kind == "city")
                    if dist.get("signs") and rng.random() < 0.7:
                        # A shop sign over the ground floor, on the face towards the road.
                        bld["children"].append(b.mesh(
                            "Cube", "glow", rng.choice(SIGN_COLOURS), name="Sign",
                            position=(-side * (bw / 2 + 0.15), 4.2 - h / 2, 0),
                            scale=(0.2, 1.3, min(bd * 0.6, 9)), shadows=False))
                    kids.append(bld)
                if dist.get("containers") and rng.random() < 0.5:
                    kx, kz = bx + r[0] * side * 24, bz + r[1] * side * 24
                    if clear_of_road(kx, kz, 24):
                        kids.append(_containers(b, "Containers%d" % n, (kx, 0, kz), yaw, rng))
                if dist.get("tanks") and rng.random() < 0.5:
                    tx, tz = bx + r[0] * side * 26, bz + r[1] * side * 26
                    if clear_of_road(tx, tz, 26):
                        kids.append(b.obj("Tank%d" % n, (tx, 5, tz), components=[b.box((9, 10, 9))], children=[
                            b.mesh("Cylinder", "paint", (0.82, 0.82, 0.8), name="Drum", scale=(9, 10, 9))]))
                if dist.get("chimneys") and int(s) % 96 < 16 and side > 0:
                    tx, tz = bx + r[0] * side * 40, bz + r[1] * side * 40
                    if clear_of_road(tx, tz, 36):
                        kids.append(_chimney(b, "Chimney%d" % n, (tx, 0, tz)))
            elif kind in ("forest", "hills"):
                if dist.get("logs") and rng.random() < 0.12:
                    lx, lz = pt[0] + r[0] * side * 10.5, pt[1] + r[1] * side * 10.5
                    if clear_of_road(lx, lz, 9.5):
                        kids.append(_logs(b, "Logs%d" % n, (lx, 0, lz), yaw))
                if dist.get("crags") and rng.random() < 0.18:
                    cx_, cz_ = pt[0] + r[0] * side * 30, pt[1] + r[1] * side * 30
                    if clear_of_road(cx_, cz_, 22):
                        ch = rng.uniform(10, 22)
                        kids.append(b.block("Crag%d" % n, (cx_, ch / 2 - 1, cz_), (rng.uniform(10, 18), ch, rng.uniform(14, 26)),
                                            rotation=(0, yaw + rng.uniform(-20, 20), 0), color=(0.55, 0.52, 0.48), material="terrain"))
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
                if dist.get("mesas") and int(s) % 112 < 16:
                    mx, mz = pt[0] + r[0] * side * 90, pt[1] + r[1] * side * 90
                    if clear_of_road(mx, mz, 70):
                        mh = rng.uniform(18, 34)
                        kids.append(b.block("Mesa%d" % n, (mx, mh / 2 - 1, mz), (rng.uniform(40, 70), mh, rng.uniform(40, 70)),
                                            rotation=(0, rng.uniform(0, 90), 0), color=(0.76, 0.48, 0.32),
                                            material="terrain"))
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
    if kind in BUILT_UP:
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
    if kind in BUILT_UP + ("airport",):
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
        color = dist.get("dune_color", (0.32, 0.5, 0.26))
        for k in range(14):
            f = rng.random()
            pt, d = road.along(total * f)
            r = _right(d)
            side = rng.choice((1, -1))
            off = rng.uniform(45, 110)
            mx, mz = pt[0] + r[0] * side * off, pt[1] + r[1] * side * off
            if clear_of_road(mx, mz, 40):
                sz = rng.uniform(30, 70)
                kids.append(b.mesh("Sphere", "terrain" if kind == "desert" else "grass", color, name="Mound%d" % k,
                                   position=(mx, -sz * 0.12, mz), scale=(sz, sz * 0.35, sz * 1.2)))
    if spec.get("canyon"):
        for k, f in enumerate((0.1, 0.3, 0.5, 0.7, 0.9)):
            pt, d = road.along(total * f)
            r = _right(d)
            for side in (1, -1):
                wx, wz = pt[0] + r[0] * side * 24, pt[1] + r[1] * side * 24
                if clear_of_road(wx, wz, 18):
                    kids.append(b.block("CanyonWall%d%s" % (k, "R" if side > 0 else "L"), (wx, 9, wz),
                                        (12, 18, 50), rotation=(0, _yaw(d), 0), color=(0.74, 0.46, 0.30),
                                        material="rock"))
    if spec.get("water"):
        kids.append(_water(b, road, spec, dist, rng))
    if spec.get("lake"):
        a = road.corners[0]
        kids.append(b.obj("Lake", (a[0] - 60, 0.06, a[1] + 60), components=[
            {"type": "water", "waterMaterial": "materials/sea.json", "scrollSpeed": 0.02}],
            children=[b.mesh("Cylinder", "sea", name="Surface", scale=(70, 0.02, 90), shadows=False)]))
    if spec.get("river"):
        a, c, d, length = road.segments[0]
        kids.append(b.obj("River", ((a[0] + c[0]) / 2 + 40, 0.06, (a[1] + c[1]) / 2), components=[
            {"type": "doomoffset", "waterMaterial": "materials/sea.json", "scrollSpeed": 0.2}],
            # doomoffset scrolls the texture along the surface's own x: turned a quarter, that
            # runs down the river (along the road), not across it.
            children=[b.mesh("Cube", "sea", name="Surface", rotation=(0, 90, 0), scale=(length + 80, 0.02, 22),
                             shadows=False)]))
    if spec.get("district") == "airport":
        kids.append(_runway(b, road))
    return b.obj("Scenery", children=kids)


SEA_LEVEL = -0.9
SEA_WIDTH = 520


def _water_side(spec, r, side):
    # The sea lies west (or south) of the quay road: nothing is built on that side.
    if spec["water"] == "west":
        return r[0] * side < -0.5
    return r[1] * side < -0.5


def _sea_line(road, spec):
    """The quay's edge as (a point on it, the direction along it, the direction out to sea) and
    the sea's centre and size."""
    xs = [c[0] for c in road.corners]
    zs = [c[1] for c in road.corners]
    # The water stands 0.9 m under the quay and reaches out to the draw distance.
    if spec["water"] == "west":
        edge = ((min(xs) - 15, min(zs)), (0, 1), (-1, 0))
        return edge, (min(xs) - 15 - SEA_WIDTH / 2, SEA_LEVEL, (min(zs) + max(zs)) / 2), \
            (SEA_WIDTH, 0.02, max(zs) - min(zs) + 320)
    edge = ((min(xs), min(zs) - 15), (1, 0), (0, -1))
    return edge, ((min(xs) + max(xs)) / 2, SEA_LEVEL, min(zs) - 15 - SEA_WIDTH / 2), \
        (max(xs) - min(xs) + 320, 0.02, SEA_WIDTH)


def _ship(b, name, pos, yaw, hull, static=True):
    """A small freighter: hull, bridge and funnel."""
    return b.obj(name, pos, (0, yaw, 0), children=[
        b.mesh("Cube", "paint", hull, static=static, name="Hull", position=(0, 1.2, 0), scale=(9, 4.4, 38)),
        b.mesh("Cube", "paint", (0.92, 0.92, 0.9), static=static, name="Bridge", position=(0, 5.5, -12),
               scale=(8, 4.2, 7)),
        b.mesh("Cylinder", "paint", (0.2, 0.2, 0.22), static=static, name="Funnel", position=(0, 9, -14),
               scale=(2, 4, 2))])


def _water(b, road, spec, dist, rng):
    (ex, ez), (ax, az), (ox, oz) = ((e[0], e[1]) for e in _sea_line(road, spec)[0])
    _, pos, size = _sea_line(road, spec)
    kids = [b.mesh("Cube", "sea", name="Sea", scale=size, shadows=False)]
    out = [b.obj("Harbour", pos, components=[{"type": "water", "waterMaterial": "materials/sea.json",
                                              "scrollSpeed": 0.03}], children=kids)]
    along = size[2] if spec["water"] == "west" else size[0]
    yaw = _yaw((ax, az))
    # The quay's concrete face down into the water, its edge a little proud of the ground.
    mid = (ex, (min(c[1] for c in road.corners) + max(c[1] for c in road.corners)) / 2) if spec["water"] == "west" \
        else ((min(c[0] for c in road.corners) + max(c[0] for c in road.corners)) / 2, ez)
    out.append(b.block("Quay", (mid[0] - ox * 0.4, -0.85, mid[1] - oz * 0.4), (0.8, 2.3, along),
                       rotation=(0, yaw, 0), color=(0.66, 0.64, 0.60), material="pavement"))
    if dist.get("ships"):
        hulls = [(0.2, 0.3, 0.45), (0.55, 0.15, 0.12), (0.15, 0.35, 0.25)]
        for k in range(3):
            t = -along / 2 + along * (k + 0.7) / 3.5
            cx = pos[0] + ax * t if spec["water"] != "west" else ex + ox * 12
            cz = pos[2] + az * t if spec["water"] == "west" else ez + oz * 12
            out.append(_ship(b, "Ship%d" % k, (cx, 0, cz), yaw, hulls[k % 3]))
    if dist.get("bollards"):
        for k in range(int(along // 14)):
            t = -along / 2 + 7 + 14 * k
            bx = pos[0] + ax * t if spec["water"] != "west" else ex - ox * 1.2
            bz = pos[2] + az * t if spec["water"] == "west" else ez - oz * 1.2
            out.append(b.mesh("Cylinder", "paint", (0.18, 0.18, 0.2), name="Bollard%d" % k,
                              position=(bx, 0.4, bz), scale=(0.5, 0.8, 0.5)))
    return b.obj("Waterfront", children=out)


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


def _fire(b, pos, d, p, heli=False):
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
        b.fire_zone("FireZone", (x - d[0] * 14, 6, z - d[1] * 14), (16, 12, 10), (0, yaw, 0), steam=(0, -5, 26),
                    crew_view=not heli),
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
        b.block("Pillars", (0, (top_h - 2) / 2, ramp_len + 20), (26, top_h - 2, 36), color=(0.6, 0.6, 0.62),
                material="pavement"),
        b.block("ParapetL", (-15.5, top_h + 0.5, ramp_len + 20), (1, 1.2, 40), color=(0.7, 0.7, 0.7),
                material="pavement"),
        b.block("ParapetR", (15.5, top_h + 0.5, ramp_len + 20), (1, 1.2, 40), color=(0.7, 0.7, 0.7),
                material="pavement"),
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


def _searchlight(b, name, pos, yaw):
    """A lamp on a post whose beam leans out of it and swings to and fro (LightMovement)."""
    return b.obj(name, pos, (0, yaw, 0), children=[
        b.mesh("Cylinder", "paint", (0.22, 0.22, 0.24), name="Post", position=(0, 1, 0), scale=(0.6, 2, 0.6)),
        b.obj("Head", (0, 2.2, 0), (25, -35, 0), components=[{"type": "LightMovement", "axis": [25, 35, 0]}],
              children=[b.mesh("Cylinder", "glow", (1.0, 0.95, 0.8), static=False, name="Lens",
                               scale=(0.9, 0.4, 0.9), shadows=False),
                        b.mesh("Cylinder", "light_pool", static=False, name="Beam", position=(0, 30, 0),
                               scale=(2.2, 60, 2.2), shadows=False)])])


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


# --- cutscenes ----------------------------------------------------------------------------------

FIGURE_COLOURS = {"crew": (0.85, 0.2, 0.15), "dockers": (1.0, 0.55, 0.1), "ranger": (0.3, 0.45, 0.25),
                  "pilot": (0.92, 0.92, 0.95), "crowd": (0.3, 0.45, 0.8), "stranded": (0.2, 0.5, 0.8),
                  "ground_crew": (1.0, 0.6, 0.1)}


def _figure(b, name, colour):
    """A person in a cutscene: no physics, moved by the cutscene's animation."""
    return b.obj(name, children=[
        b.mesh("Cylinder", "paint", colour, static=False, name="Figure", position=(0, 0.9, 0), scale=(0.5, 1.8, 0.5)),
        b.mesh("Sphere", "paint", (0.95, 0.80, 0.65), static=False, name="Head", position=(0, 1.95, 0),
               scale=(0.35, 0.35, 0.35))])


def _mover_object(b, name, kind, k):
    """What moves in a cutscene, by kind."""
    paint = [(0.2, 0.4, 0.8), (0.85, 0.85, 0.88), (0.75, 0.2, 0.18), (0.25, 0.5, 0.3)][k % 4]

    def model(*parts):
        return b.obj(name, children=[b.mesh("models/%s.gltf" % m, mat, c, static=False, name=m, position=(0, 0.45, 0))
                                     for m, mat, c in parts])
    if kind in ("van", "sedan"):
        return model(("traffic_%s_body" % kind, "paint", paint))
    if kind == "truck":
        return model(("hauler_body", "paint", (0.85, 0.55, 0.15)), ("hauler_box", "paint", (0.8, 0.8, 0.78)))
    if kind == "fire_engine":
        return model(("fire_tender_body", "paint", (0.8, 0.1, 0.08)), ("fire_tender_ladder", "paint", (0.8, 0.8, 0.8)))
    if kind == "copter":
        o = model(("copter_body", "paint", (0.9, 0.45, 0.1)), ("copter_rotor", "paint", (0.2, 0.2, 0.22)))
        o["children"][1]["components"].append({"type": "helifanrotate", "Speed": 9, "rotation": [0, 1, 0]})
        return o
    if kind == "bus":
        return b.obj(name, children=[
            b.mesh("Cube", "paint", (0.95, 0.75, 0.15), static=False, name="Body", position=(0, 1.7, 0), scale=(2.5, 2.9, 11)),
            b.mesh("Cube", "glass", static=False, name="Windows", position=(0, 2.2, 0), scale=(2.56, 1.0, 10.4),
                   shadows=False)])
    if kind == "ship":
        return _ship(b, name, (0, 0, 0), 0, (0.2, 0.3, 0.45), static=False)
    if kind == "plane":
        return b.obj(name, children=[
            b.mesh("Cylinder", "paint", (0.95, 0.95, 0.97), static=False, name="Fuselage", position=(0, 2.5, 0),
                   rotation=(90, 0, 0), scale=(3, 24, 3)),
            b.mesh("Cube", "paint", (0.85, 0.85, 0.88), static=False, name="Wings", position=(0, 2.2, 1), scale=(26, 0.4, 4)),
            b.mesh("Cube", "paint", (0.2, 0.35, 0.8), static=False, name="Tail", position=(0, 5, -10), scale=(0.4, 5, 3))])
    raise ValueError("no cutscene mover of kind %r" % kind)


def _path(road, spec, where, a, c, length, steps=6):
    """(time, (x, y, z), yaw) keys for a mover `where` from `a` to `c` over `length` seconds."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        u = a + (c - a) * i / steps
        if where in ("far", "near", "pavement", "sky"):
            side = {"far": -LANE, "near": LANE, "pavement": -(KERB + 1.9), "sky": 0}[where]
            pt, d = road.along(max(0.0, min(road.length(), u)), side)
            y = 20 if where == "sky" else 0.1
            yaw = _yaw(d) + (180 if c < a else 0)
            keys.append((t, (pt[0], y, pt[1]), yaw))
        elif where == "sea":
            (ex, ez), (ax, az), (ox, oz) = _sea_line(road, spec)[0]
            keys.append((t, (ex + ox * 60 + ax * u, 0, ez + oz * 60 + az * u), _yaw((ax, az)) + (180 if c < a else 0)))
        elif where == "runway":
            x0, z0 = road.corners[0][0] - 70, road.corners[0][1] + 200
            lift = max(0.0, (i / steps - 0.6) / 0.4) * 14  # it leaves the ground at the end
            keys.append((t, (x0, lift, z0 + u), 0 if c >= a else 180))
        else:
            raise ValueError("no cutscene place %r" % where)
    return keys


def _add_movers(b, cut, movers, length, road, spec, prefix, leave=False):
    """Adds moving things to a cutscene made by camera_cut: objects under its rig, tracks in its
    clip. With `leave` they go from the world as the clip ends: the opening's cutscene object stays
    shown after its camera is switched off, and its traffic must not stand in the road."""
    rig = cut["children"][0]
    tracks = rig["components"][0]["controller"]["states"][0]["tracks"]
    n = 0
    for kind, where, a, c in movers:
        keys = _path(road, spec, where, a, c, length)
        group = [(0, 0)] if kind != "walkers" else [(0, 0), (0.9, 1.2), (-0.8, 2.4)]
        for gx, gz in group:
            name = "%s%d" % (prefix, n)
            if kind == "walkers":
                o = _figure(b, name, [(0.3, 0.45, 0.8), (0.9, 0.3, 0.5), (0.6, 0.3, 0.9)][n % 3])
            else:
                o = _mover_object(b, name, kind, n)
            t0, p0, y0 = keys[0]
            o["position"] = [round(p0[0] + gx, 3), round(p0[1], 3), round(p0[2] + gz, 3)]
            o["rotation"] = [0, round(y0, 3), 0]
            rig["children"].append(o)
            track = {"path": name,
                     "position": [[round(t, 3), round(p[0] + gx, 3), round(p[1], 3), round(p[2] + gz, 3)]
                                  for t, p, _ in keys],
                     "rotation": [[round(t, 3), 0, round(yw, 3), 0] for t, _, yw in keys]}
            if leave:
                track["active"] = [[0, True], [round(length - 0.05, 3), False]]
            tracks.append(track)
            n += 1


def _people(b, cut, who, count, frm, to, length, prefix):
    """`count` people walking from `frm` towards `to` (x, y, z) over the shot, a step apart."""
    rig = cut["children"][0]
    tracks = rig["components"][0]["controller"]["states"][0]["tracks"]
    yaw = _yaw((to[0] - frm[0], to[2] - frm[2]))
    r = _right(_norm(to[0] - frm[0], to[2] - frm[2])[:2])
    for k in range(count):
        off = (k - (count - 1) / 2) * 1.3
        p0 = (frm[0] + r[0] * off - (to[0] - frm[0]) * 0.08 * k, frm[1], frm[2] + r[1] * off - (to[2] - frm[2]) * 0.08 * k)
        p1 = (to[0] + r[0] * off, to[1], to[2] + r[1] * off)
        name = "%s%d" % (prefix, k)
        o = _figure(b, name, FIGURE_COLOURS[who])
        o["position"] = [round(v, 3) for v in p0]
        o["rotation"] = [0, round(yaw, 3), 0]
        rig["children"].append(o)
        tracks.append({"path": name, "position": [[0] + [round(v, 3) for v in p0], [length] + [round(v, 3) for v in p1]],
                       "rotation": [[0, 0, round(yaw, 3), 0]]})


def _opening_keys(kind, road, spec, start, high):
    """The opening camera's keys, framed for the place: (time, position, Euler rotation)."""
    sx, sy, sz = start
    d0 = road.segments[0][2]
    r0 = _right(d0)
    yaw0 = _yaw(d0)
    mid, dm = road.along(road.length() * 0.5)
    end_near = (sx - d0[0] * 16 + r0[0] * 10, sy + 7, sz - d0[1] * 16 + r0[1] * 10), (18, yaw0 - 25, 0)
    if kind == "sea":
        (ex, ez), (ax, az), (ox, oz) = _sea_line(road, spec)[0]
        look = _yaw((-ox, -oz))
        return [(0, (ex + ox * 100 + ax * 40, 26, ez + oz * 100 + az * 40), (14, look - 20, 0)),
                (3, (ex + ox * 40 + ax * 10, 16, ez + oz * 40 + az * 10), (16, look + 15, 0)),
                (6,) + end_near]
    if kind == "low":
        far, df = road.along(min(road.length(), 140))
        return [(0, (far[0] - _right(df)[0] * 6, 6, far[1] - _right(df)[1] * 6), (8, _yaw(df) + 180, 0)),
                (3, (sx + d0[0] * 60 - r0[0] * 5, 4.5, sz + d0[1] * 60 - r0[1] * 5), (8, yaw0 + 170, 0)),
                (6,) + end_near]
    if kind == "canyon":
        return [(0, (sx + d0[0] * 110, 14, sz + d0[1] * 110), (14, yaw0 + 180, 0)),
                (3, (sx + d0[0] * 50 + r0[0] * 6, 8, sz + d0[1] * 50 + r0[1] * 6), (12, yaw0 + 160, 0)),
                (6,) + end_near]
    if kind == "runway":
        x0, z0 = road.corners[0][0] - 70, road.corners[0][1] + 200
        return [(0, (x0 + 35, 10, z0 - 170), (8, -20, 0)),
                (3, (x0 + 30, 8, z0 - 40), (6, -60, 0)),
                (6,) + end_near]
    return [(0, (mid[0] - r0[0] * 60, high, mid[1] - r0[1] * 60), (35, _yaw((r0[0], r0[1])), 0)),
            (3, (mid[0] - d0[0] * 80, high * 0.7, mid[1] - d0[1] * 80), (25, yaw0, 0)),
            (6,) + end_near]


def _cuts(b, road, start, finish, spec, dist):
    """The level's three cutscenes, framed for its district (designs.CUTS, with the level's own
    changes): the opening shows the place with its traffic, ships or planes moving through it, the
    station shot the people who see the vehicle off, the final shot the people waiting at the
    finish while the camera circles it."""
    plan = dict(CUTS[spec["district"]])
    plan.update(spec.get("cuts", {}))
    sx, sy, sz = start
    d0 = road.segments[0][2]
    r0 = _right(d0)
    yaw0 = _yaw(d0)
    # Over the roofs: the city centre's towers go up to 60 m.
    high = {"city": 80, "nightcity": 45, "industrial": 45}.get(spec["district"], 30)
    first = b.camera_cut("FirstCutScene", 6.0, _opening_keys(plan["opening"], road, spec, start, high))
    _add_movers(b, first, plan["movers"], 6.0, road, spec, "Mover", leave=True)

    station = b.camera_cut("StationCutScene", 5.0, [
        (0, (sx + r0[0] * 7 + d0[0] * 6, sy + 2.5, sz + r0[1] * 7 + d0[1] * 6), (8, yaw0 - 140, 0)),
        (5, (sx - d0[0] * 9 + r0[0] * 2, sy + 3, sz - d0[1] * 9 + r0[1] * 2), (10, yaw0, 0)),
    ])
    # From the right-hand pavement to the vehicle's side.
    kerb = KERB + 1.9
    frm = (sx + r0[0] * (kerb - LANE + 1) + d0[0] * 3, 0.1, sz + r0[1] * (kerb - LANE + 1) + d0[1] * 3)
    to = (sx + r0[0] * 1.8 + d0[0] * 1, 0.1, sz + r0[1] * 1.8 + d0[1] * 1)
    _people(b, station, plan["station"], 1 if plan["station"] in ("ranger", "pilot") else 2, frm, to, 5.0, "Person")
    if spec.get("traffic"):
        _add_movers(b, station, [("sedan", "far", 70, 0)], 5.0, road, spec, "Passing")

    fx, fy, fz = finish
    final = b.camera_cut("FinalCutScene", 4.0, [
        (0, (fx + 14, fy + 7, fz + 14), (20, -135, 0)),
        (2, (fx + 18, fy + 9, fz - 4), (22, -100, 0)),
        (4, (fx + 6, fy + 8, fz - 16), (22, -25, 0)),
    ], events=[{"time": 4.0, "target": "/Finish", "call": "finishpoint.Delay"}])
    # The final camera keeps the finish in frame while it circles.
    final["children"][0]["children"][0]["components"].append({"type": "LookAtCamera", "lookAtCamera": "/Finish"})
    end_d = road.segments[-1][2]
    er = _right(end_d)
    near = (fx + er[0] * 2.5, fy + 0.1, fz + er[1] * 2.5)
    away = (near[0] + er[0] * 9 + end_d[0] * 6, fy + 0.1, near[2] + er[1] * 9 + end_d[1] * 6)
    _people(b, final, plan["final"], 3, away, near, 4.0, "Person")
    return first, station, final
