"""The twelve player vehicles, in vehicle-number order: how each looks (its generated models and
paint) and how it is built and handles. The mission's templates (build_game_play.py) and the
hub's showcase (build_showcase.py) are both written from this table, so a vehicle looks the
same on the turntable as on the road.

Frame: x right, y up, z forward, metres; y 0 at the wheel centres (as tools/modelgen.cpp draws
the models).
"""

TYRE_WIDTH = 0.35
RIM_COLOR = (0.72, 0.73, 0.76)


def _v(name, template, model, paint, bars, chassis, cabin, wheels, radius, drive, extras=(),
       rotor=None, glass=True, roll=0.06):
    """bars: the hub's SPEED, HANDLING and STRENGTH bars (0..1).
    chassis, cabin: the two collider boxes ((centre), (size)); the wreck sensor and the light
    set sit on the cabin's roof. wheels: (x, z) of Wheel0..3, the steered pair first.
    extras: further models drawn with the body, each (part name, colour).
    rotor: the part name of a model that spins about the vertical axis.
    roll: how much the wheels' side forces tip the body (lower keeps tall vehicles upright)."""
    return dict(name=name, template=template, model=model, paint=paint, bars=bars, chassis=chassis,
                cabin=cabin, wheels=wheels, radius=radius, drive=drive, extras=list(extras),
                rotor=rotor, glass=glass, roll=roll)


VEHICLES = [
    _v("Rookie Hatch", "RookieHatch", "hatch", (0.98, 0.76, 0.15), (0.4, 0.55, 0.3),
       ((0, 0.42, 0), (1.72, 0.74, 4.0)), ((0, 1.1, -0.3), (1.6, 0.62, 2.6)),
       [(-0.76, 1.22), (0.76, 1.22), (-0.76, -1.22), (0.76, -1.22)], 0.34, "Front"),
    _v("Trail Jeep", "TrailJeep", "jeep", (0.35, 0.52, 0.28), (0.5, 0.6, 0.55),
       ((0, 0.55, 0), (1.9, 0.7, 4.2)), ((0, 1.2, -0.3), (1.8, 0.6, 2.2)),
       [(-0.85, 1.35), (0.85, 1.35), (-0.85, -1.35), (0.85, -1.35)], 0.42, "All",
       extras=[("jeep_trim", (0.15, 0.15, 0.15))]),
    _v("Tow Truck", "TowTruck", "truck", (0.95, 0.62, 0.12), (0.45, 0.45, 0.75),
       ((0, 0.8, 0), (2.3, 1.0, 7.0)), ((0, 1.9, 2.4), (2.2, 1.2, 2.0)),
       [(-1.0, 2.4), (1.0, 2.4), (-1.0, -2.3), (1.0, -2.3)], 0.52, "Rear",
       extras=[("tow_boom", (0.22, 0.22, 0.25))], roll=0.04),
    _v("Patrol Buggy", "PatrolBuggy", "buggy", (0.93, 0.94, 0.96), (0.65, 0.8, 0.35),
       ((0, 0.32, 0), (1.3, 0.64, 3.4)), ((0, 1.0, -0.2), (1.28, 0.9, 1.3)),
       [(-0.86, 1.1), (0.86, 1.1), (-0.86, -1.1), (0.86, -1.1)], 0.42, "Rear",
       extras=[("buggy_cage", (0.1, 0.14, 0.36))]),
    _v("Desert Raider", "DesertRaider", "raider", (0.86, 0.67, 0.38), (0.7, 0.65, 0.6),
       ((0, 0.51, 0), (1.96, 0.78, 4.4)), ((0, 1.18, -0.45), (1.8, 0.62, 2.8)),
       [(-0.9, 1.45), (0.9, 1.45), (-0.9, -1.45), (0.9, -1.45)], 0.46, "All",
       extras=[("raider_trim", (0.16, 0.15, 0.14))]),
    _v("Cargo Hauler", "CargoHauler", "hauler", (0.1, 0.55, 0.58), (0.5, 0.4, 0.85),
       ((0, 0.6, 0), (2.3, 0.9, 7.6)), ((0, 1.95, -0.95), (2.5, 2.8, 5.7)),
       [(-1.02, 2.75), (1.02, 2.75), (-1.02, -2.5), (1.02, -2.5)], 0.55, "Rear",
       extras=[("hauler_box", (0.93, 0.93, 0.9))], roll=0.03),
    _v("Fire Tender", "FireTender", "fire_tender", (0.82, 0.12, 0.10), (0.55, 0.45, 0.9),
       ((0, 0.75, 0), (2.2, 1.1, 6.4)), ((0, 1.75, 2.0), (2.1, 0.9, 1.8)),
       [(-0.95, 2.1), (0.95, 2.1), (-0.95, -2.0), (0.95, -2.0)], 0.5, "Rear",
       extras=[("fire_tender_ladder", (0.92, 0.92, 0.92)), ("fire_tender_lockers", (0.78, 0.79, 0.82))],
       roll=0.04),
    _v("Rescue Copter", "RescueCopter", "copter", (0.93, 0.93, 0.95), (0.85, 0.7, 0.5),
       ((0, 0.6, 0.4), (1.9, 0.8, 4.0)), ((0, 1.55, 0.3), (1.9, 1.1, 3.2)),
       [(-1.0, 1.25), (1.0, 1.25), (-1.0, -0.95), (1.0, -0.95)], 0.32, "Rear",
       extras=[("copter_trim", (0.86, 0.16, 0.12)), ("copter_rotor", (0.2, 0.2, 0.22))],
       rotor="copter_rotor", roll=0.03),
    _v("Rock Crawler", "RockCrawler", "crawler", (0.55, 0.78, 0.15), (0.55, 0.7, 0.85),
       ((0, 0.66, 0), (1.6, 0.72, 4.1)), ((0, 1.34, 0.1), (1.55, 0.74, 1.7)),
       [(-1.0, 1.45), (1.0, 1.45), (-1.0, -1.45), (1.0, -1.45)], 0.6, "All",
       extras=[("crawler_trim", (0.12, 0.12, 0.13))], roll=0.04),
    _v("Titan Mech", "TitanMech", "mech", (0.36, 0.41, 0.5), (0.6, 0.55, 0.95),
       ((0, 0.42, 0), (1.6, 0.7, 3.8)), ((0, 2.7, -0.2), (1.8, 2.0, 1.9)),
       [(-1.02, 1.25), (1.02, 1.25), (-1.02, -1.25), (1.02, -1.25)], 0.55, "All",
       extras=[("mech_trim", (0.96, 0.74, 0.12))], roll=0.03),
    _v("Interceptor", "Interceptor", "interceptor", (0.13, 0.13, 0.15), (0.95, 0.8, 0.45),
       ((0, 0.35, 0), (1.95, 0.7, 4.8)), ((0, 0.88, -0.45), (1.62, 0.5, 2.4)),
       [(-0.88, 1.5), (0.88, 1.5), (-0.88, -1.42), (0.88, -1.42)], 0.36, "Rear",
       extras=[("interceptor_trim", (0.95, 0.45, 0.1))]),
    _v("Apex Robot", "ApexRobot", "robot", (0.16, 0.34, 0.86), (0.9, 0.85, 0.95),
       ((0, 0.38, 0), (1.9, 0.66, 4.4)), ((0, 1.78, -0.15), (1.7, 2.3, 1.7)),
       [(-0.9, 1.4), (0.9, 1.4), (-0.9, -1.4), (0.9, -1.4)], 0.42, "All",
       extras=[("robot_trim", (0.86, 0.14, 0.14))], roll=0.03),
]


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
