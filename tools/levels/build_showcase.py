#!/usr/bin/env python3
"""Writes the 3D part of the hub, content/scenes/vehicle_selection.json: the camera, the light
and the showcase (the stand and the turntable with the twelve vehicles, drawn from vehicles.py as
the mission draws them), as the templates ShowcaseCamera, ShowcaseLook and Showcase in
content/templates/. The scene is written by hand and names each of them in one line.

    python3 tools/levels/build_showcase.py [CONTENT_DIR]

The camera looks at the turntable's axis from the side, so that the vehicle sits in the free
space left of the Details panel, between the Previous and Next buttons; as the camera circles
the axis the vehicle stays where it is on screen.
"""

import json
import math
import os
import sys

import layout
import vehicles

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CONTENT = os.path.join(ROOT, "content")

STAND_TOP = 0.3
FIT = 5.4            # metres: a longer vehicle is shown scaled down to this length,
FIT_HEIGHT = 3.5     # and a taller one to this height
YAW = 145            # degrees: each vehicle shows its front three-quarter at first
FOV = 60             # where the drag-to-turn camera (CamRotate) rests; a drag narrows it to 50
# Where on the 1280 x 720 reference screen the turntable's axis appears, and from how far.
SCREEN = (426, 380)
DISTANCE = 10.1      # the vehicle as big on screen as from 19 m at 34 degrees
PITCH = 11           # degrees down
AIM_HEIGHT = 1.25    # metres above the floor


# Where the models are read from: the folder being written (so a fresh run measures fresh models).
models_from = CONTENT


def model_bounds(path):
    """(min, max) corners of a generated model, from its position accessor."""
    with open(os.path.join(models_from, path)) as f:
        acc = json.load(f)["accessors"][0]
    return acc["min"], acc["max"]


def vehicle_bounds(v):
    lo, hi = model_bounds("models/%s_body.gltf" % v["model"])
    lo, hi = list(lo), list(hi)
    for _, path, _ in vehicles.models(v):
        a, b = model_bounds(path)
        lo = [min(x, y) for x, y in zip(lo, a)]
        hi = [max(x, y) for x, y in zip(hi, b)]
    r = v["radius"]
    zs = [z for _, z in v["wheels"]]
    lo[1] = min(lo[1], -r)
    lo[2] = min(lo[2], min(zs) - r)
    hi[2] = max(hi[2], max(zs) + r)
    return lo, hi


def rounded(values, digits=3):
    return [round(x, digits) + 0.0 for x in values]


def wheel_meshes(radius):
    return [
        {"name": "Tyre", "rotation": [0, 0, 90], "scale": rounded([radius * 2, vehicles.TYRE_WIDTH, radius * 2]),
         "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": "materials/tyre.json"}]},
        {"name": "Rim", "rotation": [0, 0, 90],
         "scale": rounded([radius * 1.1, vehicles.TYRE_WIDTH + 0.02, radius * 1.1]),
         "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": "materials/paint.json",
                         "color": list(vehicles.RIM_COLOR) + [1], "castShadows": False}]},
    ]


def show_vehicle(v, first):
    lo, hi = vehicle_bounds(v)
    length = hi[2] - lo[2]
    height = hi[1] - lo[1]
    scale = min(1.0, FIT / length, FIT_HEIGHT / height)
    # Centre the vehicle's length on the axis and stand its tyres on the turntable.
    zc = (lo[2] + hi[2]) / 2 * scale
    yaw = math.radians(YAW)
    position = [-math.sin(yaw) * zc, v["radius"] * scale, -math.cos(yaw) * zc]
    parts = []
    for name, path, color in vehicles.models(v):
        r = {"type": "MeshRenderer", "mesh": path,
             "material": "materials/%s.json" % ("glass" if color is None else "paint")}
        if color is not None:
            r["color"] = list(color) + [1]
        part = {"name": name, "components": [r]}
        if v["rotor"] and path.endswith("/%s.gltf" % v["rotor"]):
            part["components"].append({"type": "helifanrotate", "Speed": 4, "rotation": [0, 1, 0]})
        parts.append(part)
    body = {"name": "Body", "components": [
        {"type": "VehicleModel", "model": v["model"]},
        {"type": "MeshRenderer", "mesh": "models/%s_body.gltf" % v["model"], "material": "materials/paint.json",
         "color": list(v["paint"]) + [1]}]}
    if parts:
        body["children"] = parts
    # A vehicle with a rotor flies on its skids (copter.py takes its wheels off in the mission too).
    wheels = [] if v["rotor"] else [
        {"name": "Wheel%d" % i, "position": rounded([x, 0, z]), "children": wheel_meshes(v["radius"])}
        for i, (x, z) in enumerate(v["wheels"])]
    o = {"name": v["name"]}
    if not first:
        o["active"] = False
    # Browsing hides one vehicle and shows the next: each one shown again stands on its mark.
    o.update({"tag": "Untagged", "position": rounded(position), "rotation": [0, YAW, 0],
              "scale": rounded([scale] * 3), "components": [{"type": "jeeponenabled"}],
              "children": [body] + wheels})
    return o


def showcase():
    stand = {"name": "Stand", "position": [0, STAND_TOP / 2, 0], "scale": [5.6, STAND_TOP, 5.6], "components": [
        {"type": "MeshRenderer", "mesh": "Cylinder", "material": "materials/showcase_stand.json", "isStatic": True}],
        "children": [
            # A light rim round the top edge.
            {"name": "Rim", "position": [0, 0.3, 0], "scale": [1.02, 0.12, 1.02], "components": [
                {"type": "MeshRenderer", "mesh": "Cylinder", "material": "materials/showcase_rim.json",
                 "isStatic": True, "castShadows": False}]}]}
    turntable = {"name": "Turntable", "position": [0, STAND_TOP, 0],
                 "children": [show_vehicle(v, i == 0) for i, v in enumerate(vehicles.VEHICLES)]}
    return {"name": "Showcase", "children": [stand, turntable]}


def camera():
    """A camera that sees the point AIM_HEIGHT above the axis at SCREEN, from DISTANCE away. It
    carries the key light, from above its left shoulder, so that the side on show is lit all the
    way round."""
    aspect = 1280 / 720
    t = math.tan(math.radians(FOV / 2))
    u = (SCREEN[0] - 640) / 640 * aspect * t
    w = (360 - SCREEN[1]) / 360 * t
    n = math.sqrt(u * u + w * w + 1)
    dx, dy, dz = u / n, w / n, 1 / n
    p = math.radians(PITCH)
    # The view ray through that point, in the world (pitch about x only).
    wx, wy, wz = dx, dy * math.cos(p) - dz * math.sin(p), dy * math.sin(p) + dz * math.cos(p)
    pos = [-wx * DISTANCE, AIM_HEIGHT - wy * DISTANCE, -wz * DISTANCE]
    key = {"name": "Key Light", "rotation": [34, 28, 0],
           "components": [{"type": "Light", "intensity": 0.9, "shadows": True, "shadowStrength": 0.5}]}
    return {"name": "Main Camera", "tag": "MainCamera", "position": rounded(pos), "rotation": [PITCH, 0, 0],
            "components": [
                {"type": "Camera", "fieldOfView": FOV, "nearClipPlane": 0.5, "farClipPlane": 120,
                 "clearFlags": "SolidColor", "backgroundColor": [0.07, 0.085, 0.12, 1]},
                # It circles by itself; a finger (or the mouse) dragged across the screen turns it faster.
                {"type": "CamRotate", "vehicleRoot": "/Showcase/Turntable", "cameraRotateSpeed": 10}],
            "children": [key]}


def lights():
    return [
        {"name": "Look", "components": [
            {"type": "RenderSettings", "ambientSkyColor": [0.6, 0.64, 0.74, 1],
             "ambientGroundColor": [0.3, 0.29, 0.31, 1]}]},
    ]


def outputs():
    return [("templates/ShowcaseCamera.json", camera()), ("templates/ShowcaseLook.json", lights()[0]),
            ("templates/Showcase.json", showcase())]


def main(argv):
    """With a folder argument, writes there instead of content/ (to compare with what is in)."""
    global models_from
    content = argv[1] if len(argv) > 1 else CONTENT
    models_from = content
    changed = sum(layout.write(os.path.join(content, rel), o) for rel, o in outputs())
    print("build_showcase: %d files changed" % changed)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
