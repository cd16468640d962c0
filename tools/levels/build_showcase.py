#!/usr/bin/env python3
"""Writes the 3D part of content/scenes/vehicle_selection.json: the camera, the light and the
showcase (the stand and the turntable with the twelve vehicles, drawn from vehicles.py as the
mission draws them). The canvas and everything after it are kept byte for byte.

    python3 tools/levels/build_showcase.py

The camera looks at the turntable's axis from the side, so that the vehicle sits in the free
space left of the Details panel, between the Previous and Next buttons; as the camera circles
the axis the vehicle stays where it is on screen.
"""

import json
import math
import os
import sys

import vehicles

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCENE = os.path.join(ROOT, "content", "scenes", "vehicle_selection.json")
CONTENT = os.path.join(ROOT, "content")

STAND_TOP = 0.3
FIT = 5.4            # metres: a longer vehicle is shown scaled down to this length,
FIT_HEIGHT = 3.5     # and a taller one to this height
YAW = 145            # degrees: each vehicle shows its front three-quarter at first
FOV = 34
# Where on the 1280 x 720 reference screen the turntable's axis appears, and from how far.
SCREEN = (426, 380)
DISTANCE = 19.0
PITCH = 11           # degrees down
AIM_HEIGHT = 1.25    # metres above the floor


def model_bounds(path):
    """(min, max) corners of a generated model, from its position accessor."""
    with open(os.path.join(CONTENT, path)) as f:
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
    wheels = [{"name": "Wheel%d" % i, "position": rounded([x, 0, z]), "children": wheel_meshes(v["radius"])}
              for i, (x, z) in enumerate(v["wheels"])]
    o = {"name": v["name"]}
    if not first:
        o["active"] = False
    o.update({"tag": "Untagged", "position": rounded(position), "rotation": [0, YAW, 0],
              "scale": rounded([scale] * 3), "children": [body] + wheels})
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
                {"type": "MenuCamRotate", "vehicleRoot": "Showcase/Turntable", "cameraRotateSpeed": 20}],
            "children": [key]}


def lights():
    return [
        {"name": "Look", "components": [
            {"type": "RenderSettings", "ambientSkyColor": [0.6, 0.64, 0.74, 1],
             "ambientGroundColor": [0.3, 0.29, 0.31, 1]}]},
    ]


def object_spans(text):
    """(name, start, end) of each top-level object in the scene's "objects" list."""
    start = text.index('"objects"')
    i = text.index("[", start) + 1
    spans = []
    depth = 0
    in_str = False
    begin = None
    while i < len(text):
        c = text[i]
        if in_str:
            if c == "\\":
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
        elif c in "{[":
            if depth == 0:
                begin = i
            depth += 1
        elif c in "}]":
            if depth == 0:
                break  # the end of the list
            depth -= 1
            if depth == 0:
                spans.append((json.loads(text[begin:i + 1])["name"], begin, i + 1))
        i += 1
    return spans


def dump(o, indent, lead=0, width=118):
    """JSON in the file's own style: whatever fits on its line stays on one line. `lead` is how
    much of the line is taken before the value (a key)."""
    flat = json.dumps(o)
    if indent + lead + len(flat) <= width or not isinstance(o, (dict, list)) or not o:
        return flat
    pad = " " * (indent + 2)
    if isinstance(o, dict):
        items = ["%s%s: %s" % (pad, json.dumps(k), dump(v, indent + 2, len(json.dumps(k)) + 2, width))
                 for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(v, indent + 2, 0, width) for v in o]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def check_bars(scene):
    """The vehicles' handling follows the bars on their Details panels: they must agree."""
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    details = next(c for c in canvas["children"] if c["name"] == "Details")
    for v, d in zip(vehicles.VEHICLES, details["children"]):
        panel = d["children"][0]
        name = next(c for c in panel["children"] if c["name"] == "Name")["components"][1]["text"]
        bars = []
        for stat in ("Speed", "Handling", "Strength"):
            fill = next(c for c in panel["children"] if c["name"] == stat)["children"][1]["children"][0]
            bars.append(next(c for c in fill["components"] if c["type"] == "specbaranimator")["fillAmount"])
        if name != v["name"].upper() or tuple(bars) != tuple(v["bars"]):
            sys.exit("vehicle %s: the hub shows %s %s" % (v["name"], name, bars))


def main():
    with open(SCENE) as f:
        text = f.read()
    scene = json.loads(text)
    check_bars(scene)
    spans = object_spans(text)
    names = [n for n, _, _ in spans]
    ours = ("Main Camera", "Directional Light", "Look", "Showcase")
    # Our objects come first, before the canvas; the rest are kept as they are.
    first_other = next(i for i, n in enumerate(names) if n not in ours)
    if any(n in ours for n in names[first_other:]):
        sys.exit("build_showcase: the camera, light and showcase must come before %s" % names[first_other])
    head = text[:spans[0][1]]
    rest = text[spans[first_other][1]:]
    new = [camera()] + lights() + [showcase()]
    body = (",\n    ").join(dump(o, 4) for o in new)
    out = head + body + ",\n    " + rest
    json.loads(out)  # still a scene
    tmp = SCENE + ".tmp"
    with open(tmp, "w") as f:
        f.write(out)
    os.replace(tmp, SCENE)
    print("wrote", os.path.relpath(SCENE, ROOT))


if __name__ == "__main__":
    sys.exit(main())
