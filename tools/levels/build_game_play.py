#!/usr/bin/env python3
"""Writes the mission's generated layouts: the twenty levels (content/levels/LevelN.json), the
vehicle, wreck, traffic, coin and stone templates, the on-screen driving controls and the
mission set-up (content/templates/). content/scenes/game_play.json is written by hand and names
each of them in one line; run this again after changing a level or a vehicle here.

    python3 tools/levels/build_game_play.py [CONTENT_DIR]

Coordinates are metres; +z is north, +x east, y up. A level object's first child is the start
point of the vehicle and its second child the finish marker. Inside a level a reference is
relative to the level ("FirstCutScene"); one to the scene's objects starts with "/".
"""

import copy
import json
import math
import os
import sys

import copter
import layout
import missions
import vehicles

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# One level per row of the level table (names, time limits and earnings are there).
with open(os.path.join(ROOT, "content", "tables", "levels.json")) as _f:
    LEVEL_COUNT = len(json.load(_f))


def obj(name, position=None, rotation=None, scale=None, tag=None, active=True, components=None,
        children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 3) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def box(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": [round(v, 3) for v in size]}
    if any(center):
        c["center"] = list(center)
    if trigger:
        c["isTrigger"] = True
    return c


def mesh(mesh_name, material, color=None, static=True, name="Mesh", position=None, rotation=None,
         scale=None, shadows=True):
    r = {"type": "MeshRenderer", "mesh": mesh_name, "material": "materials/%s.json" % material}
    if color:
        r["color"] = list(color) + ([1] if len(color) == 3 else [])
    if static:
        r["isStatic"] = True
    if not shadows:
        r["castShadows"] = False
    return obj(name, position, rotation, scale, components=[r])


def ground(name, position, size, rotation=None, material="asphalt", color=None):
    return obj(name, position, rotation, tag="Ground", components=[box(size)],
               children=[mesh("Cube", material, color, scale=size, shadows=False)])


def block(name, position, size, rotation=None, color=None, material="building"):
    """A building or a wall (or a rock face, with material "rock"): solid, not ground. "building"
    walls have windows."""
    return obj(name, position, rotation, components=[box(size)],
               children=[mesh("Cube", material, color, scale=size)])


BUILDING_COLORS = [(0.93, 0.80, 0.62), (0.72, 0.80, 0.88), (0.88, 0.64, 0.56), (0.80, 0.86, 0.72),
                   (0.95, 0.92, 0.85), (0.66, 0.70, 0.78)]


def building(name, position, size, i):
    return block(name, position, size, color=BUILDING_COLORS[i % len(BUILDING_COLORS)])


def ramp(name, z0, y0, z1, y1, width=14.0, thickness=2.0, x=0.0):
    """A sloping road piece whose top runs from (z0, y0) to (z1, y1)."""
    length = math.hypot(z1 - z0, y1 - y0)
    theta = math.atan2(y1 - y0, z1 - z0)
    nx, ny = math.cos(theta), -math.sin(theta)  # top normal is (0, ny', nz') = (0, cos, -sin)
    mid_z, mid_y = (z0 + z1) / 2, (y0 + y1) / 2
    cz = mid_z - (-math.sin(theta)) * thickness / 2
    cy = mid_y - math.cos(theta) * thickness / 2
    del nx, ny
    return ground(name, (x, cy, cz), (width, thickness, length + 0.2), rotation=(-math.degrees(theta), 0, 0))


def coin(name, position):
    return {"template": "Coin", "name": name, "position": list(position)}


def fire_zone(name, position, size, rotation=None, steam=(0, 1, 20), crew_view=True):
    """Where the fire-fighter's crew gets to work. A road vehicle's drive ends there
    (CutSceneFinishPoint): the driving camera looks down on the scene, steam rises from the fire
    (`steam`, in the zone's frame) and the camera circles while the crew puts the fire out."""
    comps = [box(size, trigger=True), {"type": "firefightertrigger"}]
    children = None
    if crew_view:
        # Only as high as a vehicle on the road: a copter hovering over the fire keeps flying
        # (its engine stops once it has set down).
        children = [
            obj("CrewView", (0, -position[1], 0), components=[
                box((size[0], 3, size[2]), (0, 1.5, 0), trigger=True),
                {"type": "CutSceneFinishPoint", "partical": name + "/Steam", "VehicleCamera": "/VehicleCameraRig"}]),
            obj("Steam", steam, (-90, 0, 0), active=False, components=[
                {"type": "ParticleSystem", "preset": "Smoke", "emissionRate": 24, "startLifetime": 3.5,
                 "startSpeed": 2.5, "startSize": 3, "spread": 25, "maxParticles": 90}])]
    return obj(name, position, rotation, components=comps, children=children)


def lane_marks(name, points, y=0.02):
    """Dashed centre-line marks along a polyline of (x, z) points."""
    marks = []
    for a, b in zip(points, points[1:]):
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        k = 0
        d = 3.0
        while d < length - 3:
            marks.append(mesh("Cube", "marking", name="Mark%d_%d" % (len(marks), k),
                              position=(a[0] + dx * d / length, y, a[1] + dz * d / length),
                              rotation=(0, yaw, 0), scale=(0.25, 0.02, 3), shadows=False))
            d += 9
            k += 1
    return obj(name, children=marks)


def checkpoint(name, position, yaw=0):
    # A gate: the glowing bar stands on two posts, so from afar it reads as a thing on the road
    # and not as a bar drawn over the view.
    posts = [mesh("Cube", "paint", (0.85, 0.88, 0.92), static=False, name=post,
                  position=(x, 2.7, 0), scale=(0.3, 5.4, 0.3))
             for post, x in (("PostLeft", -7.15), ("PostRight", 7.15))]
    return obj(name, position, (0, yaw, 0),
               components=[box((14, 5, 1.5), (0, 2.5, 0), trigger=True), {"type": "TrackCheckPoints"}],
               children=[mesh("Cube", "glow", (0.2, 0.9, 1.0), static=False, name="Arch",
                              position=(0, 5.2, 0), scale=(14.6, 0.4, 0.4))] + posts)


def pedestrian(name, tag, points, speed=1.3):
    return obj(name, points[0], tag=tag, components=[
        {"type": "Rigidbody", "mass": 70, "freezeRotation": True, "angularDrag": 1},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Pedestrian", "points": [list(p) for p in points], "speed": speed},
    ], children=[mesh("Cylinder", "paint", {"ItsGirl": (0.9, 0.3, 0.5), "ItsGirl1": (0.6, 0.3, 0.9),
                                            "ItsMan": (0.2, 0.5, 0.8)}[tag], static=False, name="Figure",
                      position=(0, 0.9, 0), scale=(0.5, 1.8, 0.5)),
                 mesh("Sphere", "paint", (0.95, 0.80, 0.65), static=False, name="Head",
                      position=(0, 1.95, 0), scale=(0.35, 0.35, 0.35))])


def camera_cut(name, length, keys, active=False, events=None):
    """A cutscene: the object carries the cutscene, its first child the animation controller that
    flies the child camera along `keys` ([time, position, Euler rotation])."""
    state = {"name": "Play", "length": length,
             "tracks": [{"path": "Camera",
                         "position": [[t] + list(p) for t, p, _ in keys],
                         "rotation": [[t] + list(r) for t, _, r in keys]}]}
    if events:
        state["events"] = events
    return obj(name, active=active, children=[
        obj("Rig", components=[{"type": "Animator", "controller": {"states": [state]}}],
            children=[obj("Camera", keys[0][1], keys[0][2],
                          components=[{"type": "Camera", "depth": 1, "fieldOfView": 55}])])])


def level_object(number, start, start_yaw, finish, finish_yaw, pieces, route, speeds=None,
                 stop_at_end=False, extra_script=None, cuts=None, fire_level=False,
                 car_or_heli=True):
    name = "Level%d" % number
    script = {
        "type": "levelscript",
        "firstCutScene": "FirstCutScene",
        "StationCutScene": "StationCutScene",
        "FinalCutScene": "FinalCutScene",
        "firstCutCamera": "FirstCutScene/Rig/Camera",
        "extraCanvas": "/Canvas/StationOverlay",
        "fade2": "/Canvas/Fade2",
        "map": "/Canvas/Minimap",
        "barriers": "Barriers",
        "carorheliLevel": car_or_heli,
    }
    if extra_script:
        script.update(extra_script)
    sx, sy, sz = start
    fx, fy, fz = finish
    first, station, final = cuts or default_cuts(start, start_yaw, finish)
    route_c = {"type": "DrivingRoute", "points": [list(pt) for pt in route], "cruiseSpeed": 45}
    if speeds:
        route_c["speeds"] = speeds
    if stop_at_end:
        route_c["stopAtEnd"] = True
    children = [
        obj("Start", start, (0, start_yaw, 0)),
        obj("FinishMarker", finish, (0, finish_yaw, 0)),
        first, station, final,
        obj("Barriers", active=False, children=[
            block("BarrierA", (sx - 9, sy + 0.6, sz - 6), (1, 1.2, 1), color=(0.85, 0.82, 0.76), material="paint"),
            block("BarrierB", (sx + 9, sy + 0.6, sz - 6), (1, 1.2, 1), color=(0.85, 0.82, 0.76), material="paint"),
        ]),
        obj("Route", components=[route_c]),
    ] + pieces
    return obj(name, tag="Level", active=False, components=[script], children=children)


def place_cuts(corners, start, finish, **spec):
    """The three cutscenes of a level laid out here, framed like the designed ones (missions.py):
    `corners` is the road's centre line, `spec` the district and what the level's cutscenes change."""
    return missions._cuts(sys.modules[__name__], missions.Road(corners), start, finish, spec, None)


def default_cuts(start, start_yaw, finish):
    sx, sy, sz = start
    fx, fy, fz = finish
    yaw = math.radians(start_yaw)
    fwd = (math.sin(yaw), 0, math.cos(yaw))
    first = camera_cut("FirstCutScene", 6.0, [
        (0, (sx + 40, sy + 30, sz - 40), (30, -45, 0)),
        (6, (sx + 12, sy + 8, sz - 14), (20, -40, 0)),
    ])
    station = camera_cut("StationCutScene", 5.0, [
        (0, (sx - fwd[0] * 14 + 6, sy + 4, sz - fwd[2] * 14), (12, start_yaw - 20, 0)),
        (5, (sx - fwd[0] * 8, sy + 3, sz - fwd[2] * 8), (10, start_yaw, 0)),
    ])
    final = camera_cut("FinalCutScene", 4.0, [
        (0, (fx + 12, fy + 6, fz + 12), (20, -135, 0)),
        (4, (fx - 12, fy + 6, fz + 12), (20, 135, 0)),
    ], events=[{"time": 4.0, "target": "/Finish", "call": "finishpoint.Delay"}])
    return first, station, final


# --- the three complete levels -----------------------------------------------------------------

def city_level():
    """Level 1: a run round a city block through oncoming traffic, past pedestrians."""
    pieces = [ground("Ground", (80, -0.5, 80), (420, 1, 420)),
              lane_marks("Marks", [(0, -10), (0, 160), (160, 160), (160, 30)])]
    # Buildings: the inner block and rows outside the ring road, 12 m clear of the lane centres.
    inner = [(30, 30), (30, 75), (30, 120), (75, 30), (75, 120), (120, 30), (120, 75), (120, 120)]
    for i, (x, z) in enumerate(inner):
        h = 10 + (i * 7) % 16
        pieces.append(building("Inner%d" % i, (x, h / 2, z), (26, h, 26), i))
    outer = [(-30, 20), (-30, 70), (-30, 120), (-30, 170), (20, 200), (80, 200), (140, 200),
             (195, 150), (195, 95), (195, 40)]
    for i, (x, z) in enumerate(outer):
        h = 12 + (i * 5) % 14
        pieces.append(building("Outer%d" % i, (x, h / 2, z), (30, h, 30), i + 3))
    # Pedestrians on the pavements, well off the lanes.
    pieces += [
        pedestrian("Girl", "ItsGirl", [(-10, 0, 20), (-10, 0, 90)]),
        pedestrian("Girl1", "ItsGirl1", [(40, 0, 171), (120, 0, 171)]),
        pedestrian("Man", "ItsMan", [(171, 0, 150), (171, 0, 70)]),
        pedestrian("Man1", "ItsMan", [(10, 0, 60), (10, 0, 140)], speed=1.1),
    ]
    # Oncoming traffic on the far side of the ring road.
    pieces.append(obj("Traffic", components=[{"type": "TrafficLane", "loop": False, "speed": 38,
        "points": [[163.5, 0, 10], [163.5, 0, 163.5], [-3.5, 0, 163.5], [-3.5, 0, -20]]}]))
    pieces += [coin("Coin%d" % i, p) for i, p in enumerate(
        [(3.5, 1.2, 40), (3.5, 1.2, 80), (3.5, 1.2, 120), (40, 1.2, 156.5), (90, 1.2, 156.5),
         (156.5, 1.2, 130), (156.5, 1.2, 90)])]
    pieces += [checkpoint("CheckPoint1", (0, 0, 100)), checkpoint("CheckPoint2", (80, 0, 160), 90)]
    route = [(3.5, 0, 0), (3.5, 0, 140), (6, 0, 150), (16, 0, 156.5), (140, 0, 156.5),
             (150, 0, 154), (156.5, 0, 146), (156.5, 0, 20)]
    speeds = [45, 45, 22, 24, 45, 22, 24, 45]
    cuts = place_cuts([(0, 0), (0, 160), (160, 160), (160, 40)], (3.5, 0.6, 0), (156.5, 0, 40), district="city",
                      traffic=38, cuts=dict(opening="low", movers=[("bus", "far", 150, 20), ("van", "near", 10, 80)]))
    return level_object(1, (3.5, 0.6, 0), 0, (156.5, 0, 40), 180, pieces, route, speeds, cuts=cuts)


def fire_level():
    """Level 2: the fire-fighter's run to a burning warehouse; the crew puts the fire out."""
    pieces = [ground("Ground", (0, -0.5, 120), (220, 1, 320))]
    for i, z in enumerate(range(20, 200, 45)):
        pieces.append(building("West%d" % i, (-26, 7, z), (22, 14, 30), i))
        pieces.append(building("East%d" % i, (26, 6, z + 20), (22, 12, 30), i + 2))
    pieces.append(block("Warehouse", (0, 8, 236), (40, 16, 24), color=(0.62, 0.36, 0.30)))
    pieces += [
        obj("Fire1", (-8, 2.5, 222), components=[{"type": "AxisRotator", "Axis": [0, 90, 0]}],
            children=[mesh("Cube", "flame", static=False, name="Flames", scale=(4, 5, 1), shadows=False),
                      mesh("Cube", "flame", static=False, name="Flames2", rotation=(0, 90, 0),
                           scale=(4, 5, 1), shadows=False)]),
        obj("Fire2", (8, 2.5, 222), components=[{"type": "AxisRotator", "Axis": [0, -90, 0]}],
            children=[mesh("Cube", "flame", static=False, name="Flames", scale=(4, 5, 1), shadows=False),
                      mesh("Cube", "flame", static=False, name="Flames2", rotation=(0, 90, 0),
                           scale=(4, 5, 1), shadows=False)]),
        obj("Water", (0, 3, 214), active=False, children=[
            mesh("Cylinder", "water", static=False, name="Jet", rotation=(80, 0, 0), scale=(0.4, 10, 0.4),
                 shadows=False)]),
        fire_zone("FireZone", (0, 1.5, 205), (16, 4, 8), steam=(0, 1, 17)),
    ]
    pieces += [coin("Coin%d" % i, (3.5, 1.2, z)) for i, z in enumerate(range(30, 200, 35))]
    route = [(3.5, 0, 0), (3.5, 0, 120), (1.5, 0, 160), (0, 0, 204)]
    cuts = place_cuts([(0, 0), (0, 210)], (3.5, 0.6, 0), (0, 0, 280), district="industrial",
                      cuts=dict(movers=[("fire_engine", "near", 0, 90), ("truck", "far", 120, 20)], final="crew"))
    return level_object(2, (3.5, 0.6, 0), 0, (0, 0, 280), 0, pieces, route, [50, 50, 40, 20],
                        stop_at_end=True, car_or_heli=False, cuts=cuts,
                        extra_script={"fire": ["Fire1", "Fire2"], "water": "Water"})


def hill_level():
    """Level 3: over a hill with stones falling at the roadside and cargo that may slide off."""
    pieces = [
        ground("Flat1", (0, -1, 30), (14, 2, 70)),
        ramp("Climb", 64.9, 0, 150, 15),
        ground("Top", (0, 14, 180), (14, 2, 60.2)),
        ramp("Descent", 210, 15, 290, 4),
        ground("Flat2", (0, 3, 330), (14, 2, 80.2)),
        ground("Valley", (0, -6, 170), (240, 1, 420), material="grass"),  # well below the road: where a fall ends
    ]
    for i, z in enumerate(range(75, 150, 25)):
        y = (z - 65) * 15 / 85
        pieces.append(obj("StoneDrop%d" % i, (0, y + 2, z), components=[
            box((14, 4, 3), trigger=True),
            {"type": "stonefalltrigger", "stonePrefab": ["Stone1", "Stone2", "Stone3"],
             "stoneInstPos": "StoneDrop%d/Cliff" % i}],
            children=[obj("Cliff", (-10, 8, 10))]))
    # Three sets of loose cargo, shown in turn and carried on the player's vehicle.
    sets = []
    for s in range(3):
        crates = []
        for c in range(2 + s):
            crates.append(obj("Crate%d" % c, (-0.45 + 0.9 * (c % 2), 2.05 + 0.6 * (c // 2), -1.4 + 0.3 * c),
                              components=[{"type": "Rigidbody", "mass": 40},
                                          box((0.55, 0.55, 0.55)),
                                          {"type": "propsscript"}],
                              children=[mesh("Cube", "paint", (0.62, 0.42, 0.22), static=False,
                                             scale=(0.55, 0.55, 0.55))]))
        sets.append(obj("PropSet%d" % s, (0, 0.6, 0), active=False, children=crates))
    pieces.append(obj("Props", (0, 0, 0), components=[{"type": "randomprops", "attachToPlayer": True,
        "props": ["Props/PropSet%d" % s for s in range(3)]}], children=sets))
    pieces += [coin("Coin%d" % i, pt) for i, pt in enumerate(
        [(3, 1.2, 40), (3, 9, 110), (3, 16.2, 180), (3, 11, 250), (3, 5.2, 320)])]
    route = [(3, 0, 0), (3, 0, 60), (3, 15, 150), (3, 15, 210), (3, 4, 290), (3, 4, 360)]
    # The pieces' own start sits at the foot of the hill; the start marker is the level's child 0.
    # Move the start marker onto the child positions used by the level object below.
    # The opening's van keeps to the flat before the climb.
    cuts = place_cuts([(-0.5, 0), (-0.5, 360)], (3, 0.6, 0), (3, 4, 350), district="hills",
                      cuts=dict(opening="over", movers=[("van", "far", 60, 0)]))
    lvl = level_object(3, (3, 0.6, 0), 0, (3, 4, 350), 0, pieces, route, [40, 35, 30, 35, 30, 45], cuts=cuts)
    return lvl


def stand_in_level(number):
    """Levels waiting for their content: a straight road to the finish, with traffic."""
    x0 = 0
    pieces = [ground("Ground", (x0, -0.5, 150), (60, 1, 360)), lane_marks("Marks", [(x0, -10), (x0, 300)])]
    for i, z in enumerate(range(30, 300, 60)):
        pieces.append(building("House%d" % i, (x0 - 22, 5, z), (16, 10, 20), i + number))
        pieces.append(building("Shop%d" % i, (x0 + 22, 4, z + 30), (16, 8, 20), i + number + 3))
    pieces.append(obj("Traffic", components=[{"type": "TrafficLane", "loop": False, "speed": 35,
        "points": [[x0 - 3.5, 0, 320], [x0 - 3.5, 0, -20]]}]))
    pieces += [coin("Coin%d" % i, (x0 + 3.5, 1.2, z)) for i, z in enumerate(range(40, 240, 50))]
    route = [(x0 + 3.5, 0, 0), (x0 + 3.5, 0, 280)]
    return level_object(number, (x0 + 3.5, 0.6, 0), 0, (x0 + 3.5, 0, 250), 0, pieces, route)


# --- vehicles and other templates --------------------------------------------------------------

def vehicle(name, model, mass, chassis, cabin, wheels, radius, drive, torque, max_speed, paint,
            tuning=None, parts=(), rotor=None, siren=False):
    """A player vehicle: the body, its wheels, the wreck sensor on the roof, the fire crew, the
    probe that opens checkpoints, and on an emergency vehicle (`siren`) the light set. `parts`
    are the body's further models (glass, trim) as vehicles.models gives them; `rotor` names the
    one that spins."""
    roof = cabin[0][1] + cabin[1][1] / 2
    # The roof sensor also picks up the coins, which float up to 2.4 m above the road: on a tall
    # vehicle it reaches down from the roof to 1.4 m (the body rides r - 0.07 above the road).
    reach = round(max(0.0, roof + radius - 0.07 - 1.4), 3)
    wheel_objs = [obj("Wheel%d" % i, w, children=wheel_meshes(radius)) for i, w in enumerate(wheels)]
    controller = {"type": "VehicleController", "wheels": [w["name"] for w in wheel_objs],
                  "frontWheels": 2, "drive": drive, "wheelRadius": radius, "engineTorque": torque,
                  "maxSpeed": max_speed}
    controller.update(tuning or {})
    light_set = [obj("SirenLight", (0, roof + 0.1, cabin[0][2] + 0.3), tag="SirenLight",
                     components=[{"type": "AudioSource", "clip": "audio/siren.wav", "loop": True,
                                  "volume": 0.3, "playOnAwake": True, "enabled": False}],
                     children=[siren_bar()])] if siren else []
    return obj(name, tag="Player", components=[
        {"type": "Rigidbody", "mass": mass, "centerOfMass": [0, 0.05, 0.1], "angularDrag": 0.1,
         "ccdRadius": 0.6},
        box(chassis[1], chassis[0]),
        box(cabin[1], cabin[0]),
        controller,
        {"type": "vehicleanglecheck", "MaxAngle": 300},
        {"type": "HitSensor", "girl": "GirlDown", "girl1": "Girl1Down", "man": "ManDown"},
        # Heavier vehicles sound deeper.
        {"type": "EngineSound", "clip": "audio/engine.wav", "idlePitch": round(0.95 - mass / 8000, 2),
         "maxPitch": round(3 * (0.95 - mass / 8000), 2)},
    ], children=[
        obj("Body", components=[{"type": "VehicleModel", "model": model},
                                {"type": "MeshRenderer", "mesh": "models/%s_body.gltf" % model,
                                 "material": "materials/paint.json", "color": list(paint) + [1]}],
            children=body_parts(parts, rotor)),
    ] + wheel_objs + [
        obj("Sensor", (0, roof + 0.15, cabin[0][2]), components=[
            box((cabin[1][0] * 0.8, 0.3 + reach, cabin[1][2] * 0.8), (0, -reach / 2, 0), trigger=True),
            {"type": "trigger", "vehicleRagdollPrefab": name + "Wreck", "coinParticle": "CoinSparkle"}]),
        obj("Crew", (0, 1.0, chassis[1][2] / 2 - 0.4), tag="FireFighter", components=[
            box((1.0, 1.0, 1.0), trigger=True),
            {"type": "Animator", "controller": {"states": [
                {"name": "Ride", "length": 1, "loop": True},
                {"name": "Spray", "length": 1, "loop": True,
                 "tracks": [{"path": "Hose", "rotation": [[0, -20, 0, 0]]}]},
                {"name": "Empty", "length": 1,
                 "tracks": [{"path": "Hose", "rotation": [[0, 0, 0, 0]]}]}],
                "transitions": [{"from": "Ride", "to": "Spray", "trigger": "nextanim"},
                                {"from": "Spray", "to": "Empty", "trigger": "epmt"}]}}],
            children=[obj("Hose")]),
        obj("Probe", (0, 0.8, 0), tag="player", components=[box((0.5, 0.5, 0.5), trigger=True)]),
        night_lights(chassis, radius),
    ] + light_set)


def siren_bar():
    """The siren's light bar: a blue and a red lamp flashing in turn (trucklightsonoff and
    imageonoff start in opposite phase), the bar swaying from side to side (LightMovement)."""
    def lamp(name, blink, x, color):
        return obj(name, components=[{"type": blink}], children=[
            mesh("Cube", "glow", color, static=False, name="Lamp", position=(x, 0, 0), scale=(0.44, 0.15, 0.25),
                 shadows=False)])
    return obj("Bar", rotation=(0, -15, 0), components=[{"type": "LightMovement", "axis": [0, 15, 0]}], children=[
        lamp("Beacon", "trucklightsonoff", -0.23, (0.2, 0.4, 1.0)),
        lamp("BeaconRed", "imageonoff", 0.23, (1.0, 0.2, 0.15))])


def night_lights(chassis, radius):
    """Headlamps and the beams they throw down the road, shown only at night (jeeplightscript)."""
    front = chassis[0][2] + chassis[1][2] / 2
    y = chassis[0][1] + chassis[1][1] * 0.2
    half = chassis[1][0] / 2 - 0.3
    kids = []
    for side, nm in ((-1, "L"), (1, "R")):
        kids.append(mesh("Cube", "glow", (1.0, 0.97, 0.85), static=False, name="Lamp" + nm,
                         position=(side * half, y, front + 0.02), scale=(0.35, 0.18, 0.05), shadows=False))
        # A flat beam on the road ahead. The body rides lower than the wheel centres at rest (the
        # springs settle), so the beam sits 15 cm over their ground line to stay above the road.
        kids.append(mesh("Cylinder", "beam", static=False, name="Beam" + nm,
                         position=(side * half * 0.6, 0.15 - radius, front + 9), scale=(3.2, 0.01, 18), shadows=False))
    return obj("NightLights", components=[{"type": "jeeplightscript"}], children=kids)


def wheel_meshes(radius):
    """A tyre with the rim standing just proud of it on both sides."""
    return [mesh("Cylinder", "tyre", static=False, name="Tyre", rotation=(0, 0, 90),
                 scale=(radius * 2, vehicles.TYRE_WIDTH, radius * 2)),
            mesh("Cylinder", "paint", vehicles.RIM_COLOR, static=False, name="Rim", rotation=(0, 0, 90),
                 scale=(radius * 1.1, vehicles.TYRE_WIDTH + 0.02, radius * 1.1), shadows=False)]


def body_parts(parts, rotor=None, burnt=False):
    """The body's child meshes: glass, trim and the like; a wreck's are burnt dark."""
    out = []
    for part_name, path, color in parts:
        if color is None:
            m = mesh(path, "glass", (0.12, 0.12, 0.13) if burnt else None, static=False, name=part_name)
        else:
            m = mesh(path, "paint", (0.2, 0.19, 0.18) if burnt else color, static=False, name=part_name)
        if rotor and path.endswith("/%s.gltf" % rotor) and not burnt:
            m["components"].append({"type": "helifanrotate", "Speed": 9, "rotation": [0, 1, 0]})
        out.append(m)
    return out


def wreck(name, model, chassis, cabin, mass, parts=()):
    return obj(name, components=[
        {"type": "Rigidbody", "mass": mass},
        box(chassis[1], chassis[0]), box(cabin[1], cabin[0]), {"type": "WreckView"}],
        children=[obj("Body", components=[{"type": "MeshRenderer", "mesh": "models/%s_body.gltf" % model,
                                           "material": "materials/paint.json", "color": [0.25, 0.23, 0.22, 1]}],
                      children=body_parts(parts, burnt=True))])


# Vehicle number n plays template VEHICLE_FOR_NUMBER[n - 1]; the vehicles themselves are in
# vehicles.py, shared with the hub's showcase.
VEHICLE_FOR_NUMBER = [v["template"] for v in vehicles.VEHICLES]


def traffic_car(name, model, length, height, color):
    wheels = [mesh("Cylinder", "tyre", static=False, name="Wheel%d" % i, position=(x, 0.35, z),
                   rotation=(0, 0, 90), scale=(0.7, 0.3, 0.7))
              for i, (x, z) in enumerate([(-0.85, length / 2 - 0.9), (0.85, length / 2 - 0.9),
                                          (-0.85, -length / 2 + 0.9), (0.85, -length / 2 + 0.9)])]
    return obj(name, tag="TrafficCar", components=[
        {"type": "Rigidbody", "isKinematic": True, "mass": 1400},
        box((1.9, height, length), (0, height / 2 + 0.2, 0)),
        {"type": "TrafficCar", "halfLength": length / 2},
    ], children=[obj("Body", (0, 0.1, 0), components=[
        {"type": "VehicleModel", "model": model},
        {"type": "MeshRenderer", "mesh": "models/%s_body.gltf" % model, "material": "materials/paint.json",
         "color": list(color) + [1]}])] + wheels + [traffic_lamps(length)])


def traffic_lamps(length):
    """Head and tail lamps of a traffic car, lit at night only (jeeplightscript)."""
    kids = []
    for side, nm in ((-1, "L"), (1, "R")):
        kids.append(mesh("Cube", "glow", (1.0, 0.97, 0.85), static=False, name="Head" + nm,
                         position=(side * 0.65, 0.75, length / 2 + 0.03), scale=(0.35, 0.16, 0.05), shadows=False))
        kids.append(mesh("Cube", "glow", (0.95, 0.08, 0.06), static=False, name="Tail" + nm,
                         position=(side * 0.7, 0.85, -length / 2 - 0.03), scale=(0.3, 0.14, 0.05), shadows=False))
    return obj("NightLights", components=[{"type": "jeeplightscript"}], children=kids)


def templates():
    t = {}
    for v in vehicles.VEHICLES:
        name = v["template"]
        tuning = vehicles.handling(v)
        mass = tuning.pop("mass")
        max_speed = tuning.pop("maxSpeed")
        parts = vehicles.models(v)
        wheels = [(x, 0, z) for x, z in v["wheels"]]
        t[name] = vehicle(name, v["model"], mass, v["chassis"], v["cabin"], wheels, v["radius"], v["drive"],
                          4000, max_speed, v["paint"], tuning=tuning, parts=parts, rotor=v["rotor"],
                          siren=v["emergency"])
        if v["rotor"]:
            copter.copterize(t[name], v)
        t[name + "Wreck"] = wreck(name + "Wreck", v["model"], v["chassis"], v["cabin"], mass, parts)
    for c in vehicles.TRAFFIC:
        t[c["template"]] = traffic_car(c["template"], c["model"], c["length"], c["height"], c["paint"])
    t["Coin"] = obj("Coin", tag="Coin", components=[
        {"type": "SphereCollider", "radius": 1.2, "isTrigger": True},
        {"type": "AxisRotator", "Axis": [0, 180, 0]}], children=[
            mesh("Cylinder", "coin", static=False, name="Disc", rotation=(90, 0, 0), scale=(0.9, 0.15, 0.9))])
    t["CoinSparkle"] = obj("CoinSparkle", components=[{"type": "ObjectOff"}])
    for i, (size, mass) in enumerate([(1.6, 600), (1.2, 350), (2.2, 900)]):
        t["Stone%d" % (i + 1)] = obj("Stone%d" % (i + 1), components=[
            {"type": "Rigidbody", "mass": mass, "angularDrag": 0.3},
            {"type": "SphereCollider", "radius": size / 2}],
            children=[mesh("Sphere", "rock", static=False, scale=(size, size * 0.85, size))])
    return t


# --- the on-screen controls ------------------------------------------------------------------

def control_button(name, anchor, pos, size, label, pivot=None, icon=None):
    rect = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "sizeDelta": size,
            "anchoredPosition": pos}
    if pivot:
        rect["pivot"] = pivot
    text = {"type": "Text", "text": label, "fontSize": 28, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}
    label_rect = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    children = []
    if icon:
        # The picture carries the button; the name stays underneath (or beside it on a flat button).
        wide = size[0] > size[1] * 1.5
        side = size[1] - 40 if wide else min(size[0], size[1]) - 84
        children.append(obj("Icon", components=[
            {"type": "RectTransform", "anchorMin": [0, 0.5] if wide else [0.5, 1],
             "anchorMax": [0, 0.5] if wide else [0.5, 1], "pivot": [0, 0.5] if wide else [0.5, 1],
             "sizeDelta": [side, side], "anchoredPosition": [12, 0] if wide else [0, -18]},
            {"type": "Image", "sprite": icon, "color": [1, 1, 1, 0.9], "raycastTarget": False}]))
        text["fontSize"] = 20 if wide else 22
        text["wrap"] = False
        if wide:
            label_rect = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                          "sizeDelta": [-(side + 12), 0], "anchoredPosition": [(side + 12) / 2, 0]}
        else:
            label_rect = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                          "sizeDelta": [0, 40], "anchoredPosition": [0, 12]}
    children.append(obj("Label", components=[label_rect, text]))
    return obj(name, components=[rect, {"type": "Image", "color": [1, 1, 1, 0.25]},
                                 {"type": "Button", "onClick": []}], children=children)


def spare(name):
    return obj(name, components=[{"type": "RectTransform", "sizeDelta": [0, 0]}])


def control_group(name, right_hand, active):
    """Children by position: 2 gas, 3 handbrake, 4 brake, 5 right, 6 left, 11 wheel."""
    # The pedals sit on the side of the driving hand, the steering on the other.
    pedal_anchor = [1, 0] if right_hand else [0, 0]
    steer_anchor = [0, 0] if right_hand else [1, 0]
    ps = -1 if right_hand else 1
    ss = 1 if right_hand else -1
    pp = [1, 0] if right_hand else [0, 0]
    sp = [0, 0] if right_hand else [1, 0]
    children = [
        spare("Spare0"), spare("Spare1"),
        control_button("Gas", pedal_anchor, [ps * 32, 32], [200, 220], "GAS", pp, "icon_gas"),
        control_button("Handbrake", pedal_anchor, [ps * 256, 256], [200, 96], "HANDBRAKE", pp, "icon_handbrake"),
        control_button("Brake", pedal_anchor, [ps * 256, 32], [200, 200], "BRAKE", pp, "icon_brake"),
        control_button("SteerRight", steer_anchor, [ss * 256 if right_hand else -32, 32], [200, 200], "RIGHT", sp,
                       "icon_steer_right"),
        control_button("SteerLeft", steer_anchor, [32 if right_hand else ss * 256, 32], [200, 200], "LEFT", sp,
                       "icon_steer_left"),
        spare("Spare7"), spare("Spare8"), spare("Spare9"), spare("Spare10"),
        # The wheel sits low in its corner, clear of the VIEW and LIGHTS buttons above it.
        obj("Wheel", active=False, components=[
            {"type": "RectTransform", "anchorMin": steer_anchor, "anchorMax": steer_anchor,
             "sizeDelta": [250, 250], "anchoredPosition": [ss * 165, 165]},
            {"type": "Image", "sprite": "icon_wheel", "color": [1, 1, 1, 0.6]},
            {"type": "Button", "onClick": []}]),
        # Where the brake goes when the steering wheel or the buttons are shown.
        obj("BrakePos", components=[{"type": "RectTransform", "anchorMin": pedal_anchor,
                                     "anchorMax": pedal_anchor, "sizeDelta": [200, 200],
                                     "anchoredPosition": [ps * 256, 32], "pivot": pp}]),
    ]
    return obj(name, active=active, components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
        children=children)


def copter_group():
    """The copter's buttons: climb and descend in the right corner, forward, back and the turns in
    the left one (the HUD's panels keep the space above them)."""
    g = "CopterHand/"
    children = [
        control_button("Climb", [1, 0], [-32, 32], [200, 200], "UP", [1, 0]),
        control_button("Descend", [1, 0], [-256, 32], [200, 200], "DOWN", [1, 0]),
        control_button("Forward", [0, 0], [256, 256], [200, 200], "FORWARD", [0, 0]),
        control_button("Back", [0, 0], [256, 32], [200, 200], "BACK", [0, 0]),
        control_button("TurnLeft", [0, 0], [32, 32], [200, 200], "LEFT", [0, 0], "icon_steer_left"),
        control_button("TurnRight", [0, 0], [480, 32], [200, 200], "RIGHT", [0, 0], "icon_steer_right"),
    ]
    comp = {"type": "MobileCopterControls", "copterControl": g[:-1], "drivingControls": ["RightHand", "LeftHand"],
            "climbButton": g + "Climb", "descendButton": g + "Descend", "forwardButton": g + "Forward",
            "backButton": g + "Back", "turnLeftButton": g + "TurnLeft", "turnRightButton": g + "TurnRight"}
    group = obj("CopterHand", active=False, components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
        children=children)
    return group, comp


def controls():
    group, flight = copter_group()
    return obj("Controls", components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "MobileVehicleControls", "rightControl": "RightHand", "leftControl": "LeftHand",
         "RightPos": "RightHand/BrakePos", "LeftPos": "LeftHand/BrakePos"},
        flight,
    ], children=[control_group("RightHand", True, True), control_group("LeftHand", False, False),
                 group, view_button()])


def view_button():
    # Beside the free-coin button: the wheel and the pedals of either hand stay clear of it.
    b = control_button("TopDown", [0, 1], [256, -152], [200, 96], "VIEW", [0, 1], "icon_camera")
    b["components"][2]["onClick"] = [{"target": "/VehicleCameraRig", "call": "DrivingViews.NextView"},
                                     {"target": "/SoundManager", "call": "SoundManager.PlayClickSound"}]
    return b


# --- the scene ---------------------------------------------------------------------------------

def set_up():
    """The mission's set-up: the levels in order and the vehicles by number."""
    return obj("GamePlay", components=[{
        "type": "GamePlayManager", "levels": ["/Levels/Level%d" % n for n in range(1, LEVEL_COUNT + 1)],
        "players_Array": VEHICLE_FOR_NUMBER, "vehicleCanvas": "/Canvas/Controls",
        "vehicleCamera": "/VehicleCameraRig", "TraficSpaw": "/TraficSpaw", "finishPoint": "/Finish"}])


STAND_IN = "StandInLevel"


def stand_in_template():
    """The stand-in levels are copies of one, painted differently."""
    t = stand_in_level(4)
    t["name"] = STAND_IN
    return t


def stand_in(number):
    lvl = stand_in_level(number)
    base = stand_in_level(4)
    o = {"template": STAND_IN, "name": lvl["name"]}
    changes = layout.overrides(dict(base, name=lvl["name"]), lvl)
    if changes:
        o["overrides"] = changes
    return o


def _by_hand(build):
    """Levels 1-3 are laid out here; they are day levels, with the arrow to the finish."""
    def level():
        lvl = build()
        lvl["children"].append(obj("DayNight", components=[{"type": "DayNightSetting"}]))
        lvl["children"].append(missions.nav_arrow(sys.modules[__name__]))
        return lvl
    return level


# The designed levels by number; every other number is a stand-in. Levels 1-3 are functions here
# (see city_level); the others are built from their designs in designs.py by missions.py.
DESIGNED = {1: _by_hand(city_level), 2: _by_hand(fire_level), 3: _by_hand(hill_level)}
DESIGNED.update({n: (lambda n=n: missions.build(sys.modules[__name__], n)) for n in missions.LEVELS})


def levels():
    return [DESIGNED[n]() if n in DESIGNED else stand_in(n) for n in range(1, LEVEL_COUNT + 1)]


def outputs():
    """Every file this script writes: (path under content/, layout object)."""
    out = [("levels/%s.json" % lvl["name"], lvl) for lvl in levels()]
    out += [("templates/%s.json" % name, t) for name, t in templates().items()]
    out += [("templates/DrivingControls.json", controls()), ("templates/GamePlay.json", set_up())]
    if any(n not in DESIGNED for n in range(1, LEVEL_COUNT + 1)):
        out.append(("templates/%s.json" % STAND_IN, stand_in_template()))
    return out


def main(argv):
    """With a folder argument, writes there instead of content/ (to compare with what is in)."""
    content = argv[1] if len(argv) > 1 else os.path.join(ROOT, "content")
    changed = 0
    for rel, o in outputs():
        changed += layout.write(os.path.join(content, rel), o)
    print("build_game_play: %d files changed" % changed)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
