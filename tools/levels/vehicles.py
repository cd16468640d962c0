"""The twelve player vehicles, in vehicle-number order, read from their data files,
content/tables/vehicles/NN_<name>.json (one file per vehicle: the hub's name, kind, description,
price and bars, its paint and models, its colliders, wheels and drive). The mission's templates
(build_game_play.py) and the hub's showcase (build_showcase.py) are both written from them, and
the hub's screen reads the same files, and so does tools/modelgen.cpp for each file's "shape" (its
models' side profiles), so a vehicle is the same everywhere.

Frame: x right, y up, z forward, metres; y 0 at the wheel centres (as tools/modelgen.cpp draws
the models).

A file's fields:
    speed, handling, strength   the hub's bars (0..1); the handling below follows them
    emergency                   a police, fire or rescue vehicle: only these carry the siren's
                                light bar and sound
    chassis, cabin              the two collider boxes {"center", "size"}; the wreck sensor and
                                the light set sit on the cabin's roof
    wheels                      (x, z) of Wheel0..3, the steered pair first; wheelRadius
    extras                      further models drawn with the body, each [part name, colour]
    rotor                       the part name of a model that spins about the vertical axis
    roll                        how much the wheels' side forces tip the body (lower keeps tall
                                vehicles upright)
"""

import glob
import json
import os

TYRE_WIDTH = 0.35
RIM_COLOR = (0.72, 0.73, 0.76)
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "tables", "vehicles")


def _read(path):
    with open(path) as f:
        d = json.load(f)
    return dict(name=d["name"], template=d["template"], model=d["model"], paint=tuple(d["paint"]),
                emergency=d["emergency"],
                bars=(d["speed"], d["handling"], d["strength"]),
                chassis=(tuple(d["chassis"]["center"]), tuple(d["chassis"]["size"])),
                cabin=(tuple(d["cabin"]["center"]), tuple(d["cabin"]["size"])),
                wheels=[tuple(w) for w in d["wheels"]], radius=d["wheelRadius"], drive=d["drive"],
                extras=[(part, tuple(color)) for part, color in d["extras"]], rotor=d["rotor"],
                glass=d["glass"], roll=d["roll"])


# Vehicle number n is the n-th file by name.
VEHICLES = [_read(p) for p in sorted(glob.glob(os.path.join(FOLDER, "*.json")))]


def _read_traffic(path):
    with open(path) as f:
        return json.load(f)


# The traffic's cars: template and model names, length and height of the body, paint.
TRAFFIC = [_read_traffic(p) for p in sorted(glob.glob(os.path.join(FOLDER, "..", "traffic", "*.json")))]


def handling(v):
    """The VehicleController fields that follow the hub's bars. Engine torque is not among them:
    the torque switch (vehicleanglecheck) sets it every frame, the same for every vehicle, so
    strength shows as mass and a heavier vehicle pulls away more slowly."""
    speed, grip, strength = v["bars"]
    return {
        "maxSpeed": round(75 + 55 * speed),
        "maxSteerAngle": round(28 + 12 * grip, 1),
        "highSpeedSteerAngle": round(7 + 6 * grip, 1),
        "steerSpeed": round(1.6 + 2 * grip, 2),
        "frictionSlip": round(2.1 + 0.6 * grip, 2),
        "rollInfluence": v["roll"],
        "mass": round(1100 + 1700 * strength, -1),
    }


def models(v):
    """The model files of a vehicle's body: (object name, model path, colour or None for glass)."""
    out = [("Glass", "models/%s_glass.gltf" % v["model"], None)] if v["glass"] else []
    for part, color in v["extras"]:
        out.append((_part_object(part), "models/%s.gltf" % part, color))
    return out


def _part_object(part):
    # "fire_tender_ladder" -> "Ladder", "copter_rotor" -> "Rotor"
    return part.rsplit("_", 1)[1].capitalize()
