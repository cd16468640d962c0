"""The Rescue Copter's mission template: the wheeled vehicle template the roster gives every
vehicle, turned into one that flies. The wheels go; two skids carry it on the ground (their
bottoms on the wheels' ground line, y = -radius); the CopterController flies it and spins the
main rotor as fast as the rotor is spooled up; the VehicleController stays for the finish and the
HUD (engine and control switches, speed), with no wheels to drive. The skids' model is one of the
vehicle's extras.

Works on the plain object dicts of the scene writer, so it does not care how they are written.
"""

# Flight handling, the same for every copter of the roster.
FLIGHT = {"rotorSpeed": 1080, "spoolTime": 2.0, "climbPower": 0.6, "descentPower": 0.5,
          "maxPitch": 24, "maxRoll": 20, "yawRate": 75, "maxSpeed": 120, "cruiseHeight": 7,
          "sideDamping": 0.8, "hoverBrake": 0.8, "hoverFlare": 0.5}


def _walk(o):
    yield o
    for c in o.get("children", []):
        yield from _walk(c)


def copterize(template, v):
    """`template`: the vehicle's template object; `v`: its row of vehicles.VEHICLES."""
    radius = v["radius"]
    wheel_names = {"Wheel%d" % i for i in range(len(v["wheels"]))}
    template["children"] = [c for c in template.get("children", []) if c["name"] not in wheel_names]
    comps = template["components"]
    for c in comps:
        if c["type"] == "VehicleController":
            c["wheels"] = []
        if c["type"] == "Rigidbody":
            # Held higher than a car's: the body hangs under the rotor.
            c["centerOfMass"] = [0, 0.6, 0.2]
            c["angularDrag"] = 0.5
    # The skids: long thin boxes under the sponsons.
    x = round(v["chassis"][1][0] / 2, 3)
    for side in (-1, 1):
        comps.append({"type": "BoxCollider", "size": [0.1, 0.1, 2.9],
                      "center": [side * x, round(0.05 - radius, 3), 0.1]})
    rotor_path = None
    body = next(c for c in template["children"] if c["name"] == "Body")
    for o in _walk(body):
        for c in list(o.get("components", [])):
            if c["type"] == "helifanrotate":
                o["components"].remove(c)
                rotor_path = o["name"]
    flight = {"type": "CopterController"}
    if rotor_path:
        flight["rotor"] = "Body/" + rotor_path
    flight.update(FLIGHT)
    comps.append(flight)
    return template
