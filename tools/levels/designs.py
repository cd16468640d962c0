"""The designs of levels 4 to 20: the district, the road's corners, what happens on the way.
missions.py turns a design into a level; levels 1-3 are laid out by hand in build_game_play.py.
Names, descriptions, time limits, earnings and the vehicle each level suits are the level table's
(content/tables/levels.json).
"""

# --- districts ---------------------------------------------------------------------------------
# Colours of the ground and the things a district is dressed with. Out of town the road has
# shoulders of the ground's own earth instead of kerbs and pavements (shoulder).

DISTRICTS = {
    # City centre: glass towers, trees and bus shelters on wide pavements.
    "city": dict(ground="asphalt", ground_color=(0.36, 0.37, 0.39), heights=(24, 58), walls=[
        (0.62, 0.74, 0.86), (0.82, 0.84, 0.86), (0.93, 0.80, 0.62), (0.55, 0.62, 0.70), (0.95, 0.92, 0.85)],
        street_trees=True, shelters=True),
    # The night city: brick blocks of four to six floors, shop signs lit along the pavements.
    "nightcity": dict(ground="asphalt", ground_color=(0.30, 0.30, 0.33), heights=(10, 22), walls=[
        (0.62, 0.36, 0.30), (0.72, 0.56, 0.42), (0.50, 0.44, 0.48), (0.80, 0.70, 0.55)], signs=True),
    "harbour": dict(ground="asphalt", ground_color=(0.45, 0.44, 0.42), heights=(6, 12), walls=[
        (0.62, 0.36, 0.30), (0.55, 0.58, 0.62), (0.75, 0.70, 0.60)], containers=True, ships=True, bollards=True),
    "industrial": dict(ground="asphalt", ground_color=(0.42, 0.41, 0.38), heights=(7, 14), walls=[
        (0.55, 0.58, 0.62), (0.66, 0.62, 0.52), (0.48, 0.50, 0.46)], tanks=True, chimneys=True),
    "hills": dict(ground="grass", ground_color=None, walls=[(0.85, 0.82, 0.76)], crags=True,
                  shoulder=(0.50, 0.44, 0.34)),
    # Sand in the sun: a shade deeper than it looks, or the lit ground washes out to white.
    "desert": dict(ground="terrain", ground_color=(0.76, 0.58, 0.37), walls=[(0.88, 0.76, 0.58)], mesas=True,
                   shoulder=(0.66, 0.51, 0.35), dune_color=(0.80, 0.63, 0.42)),
    "forest": dict(ground="terrain", ground_color=(0.30, 0.48, 0.24), walls=[(0.55, 0.40, 0.28)], logs=True,
                   shoulder=(0.42, 0.36, 0.27)),
    "airport": dict(ground="terrain", ground_color=(0.48, 0.62, 0.36), walls=[
        (0.85, 0.86, 0.88), (0.70, 0.74, 0.80)]),
}

# --- cutscenes ---------------------------------------------------------------------------------
# What each district's three cutscenes frame and what moves in them. The opening's camera:
# "over" flies high over the middle of the level down to the start, "sea" comes in from over
# the water, "low" runs down the road at roof height, "canyon" comes along between the walls,
# "runway" follows the runway. Movers: (kind, where, from, to): kinds "van", "sedan", "bus",
# "truck", "fire_engine", "copter", "ship", "plane", "walkers"; where "far" / "near" (the two
# lanes, metres along the road), "pavement" (metres along the left pavement), "sea" and
# "runway" (metres along them), "sky" (metres along the road, 20 m up).
# The station shot: who comes to the vehicle before it sets off ("crew", "dockers", "ranger",
# "pilot"). The final shot: who waits at the finish ("crowd", "crew", "stranded", "ground_crew").

CUTS = {
    "city": dict(opening="over", movers=[("bus", "far", 120, 10), ("sedan", "near", 10, 90),
                                         ("walkers", "pavement", 20, 34)],
                 station="crew", final="crowd"),
    "nightcity": dict(opening="low", movers=[("sedan", "far", 110, 0), ("van", "near", 0, 70),
                                             ("walkers", "pavement", 30, 40)],
                      station="crew", final="crowd"),
    "harbour": dict(opening="sea", movers=[("ship", "sea", -40, 60), ("truck", "far", 110, 10)],
                    station="dockers", final="crowd"),
    "industrial": dict(opening="over", movers=[("truck", "far", 100, 0), ("truck", "near", 0, 60)],
                       station="crew", final="crew"),
    "hills": dict(opening="low", movers=[("van", "far", 100, 10), ("walkers", "pavement", 10, 20)],
                  station="ranger", final="crowd"),
    "desert": dict(opening="low", movers=[("truck", "far", 140, 20)], station="crew", final="crowd"),
    "forest": dict(opening="low", movers=[("truck", "far", 90, 0), ("walkers", "pavement", 15, 24)],
                   station="ranger", final="crew"),
    "airport": dict(opening="runway", movers=[("plane", "runway", -150, 120), ("van", "far", 120, 10)],
                    station="pilot", final="ground_crew"),
}


# --- the levels ------------------------------------------------------------------------------
# corners: the road's centre line; district; hazards: "stones" (fractions along the road),
# "fire" (at the end), "cargo", "checkpoints" (fractions); traffic: km/h of the oncoming lane
# or None; walkers: pedestrians on the pavements; cruise: the autopilot's speed on straights;
# cuts: the level's own changes to its district's cutscenes (CUTS); setback: the nearest building
# face from the road's centre line, where it is not missions.SETBACK.

LEVELS = {
    4: dict(district="harbour", corners=[(0, 0), (0, 170), (110, 170), (110, 330)],
            water="west", traffic=34, walkers=2, cruise=48, corner=24),
    5: dict(district="forest", corners=[(0, 0), (0, 120), (-90, 120), (-90, 250)],
            fire=True, traffic=None, walkers=0, cruise=46, corner=22, river=True,
            cuts=dict(movers=[("fire_engine", "near", 0, 70), ("walkers", "pavement", 15, 24)], final="crew")),
    6: dict(district="desert", corners=[(0, 0), (0, 110), (70, 180), (70, 300), (0, 370)],
            traffic=36, walkers=0, cruise=52, corner=26, dunes=True),
    7: dict(district="nightcity", corners=[(0, 0), (0, 140), (120, 140), (120, 20), (240, 20)],
            night=True, checkpoints=(0.3, 0.6), traffic=32, walkers=3, cruise=44, corner=22),
    8: dict(district="city", corners=[(0, 0), (0, 120), (-100, 120), (-100, 200)],
            heli=True, rooftop=True, traffic=30, walkers=2, cruise=44, corner=22,
            # Room for a first flight: the towers stand further back from the streets.
            setback=26,
            cuts=dict(movers=[("copter", "sky", 150, 0), ("bus", "far", 110, 10), ("walkers", "pavement", 20, 34)],
                      final="stranded")),
    9: dict(district="hills", corners=[(0, 0), (0, 90), (60, 150), (60, 230), (-20, 300), (-20, 380)],
            stones=(0.25, 0.5, 0.72), traffic=None, walkers=0, cruise=42, corner=20, mounds=True),
    10: dict(district="forest", corners=[(0, 0), (0, 150), (80, 230), (80, 330)],
             fire=True, traffic=30, walkers=0, cruise=46, corner=22,
             cuts=dict(movers=[("fire_engine", "near", 0, 80), ("truck", "far", 90, 0)], final="crew")),
    11: dict(district="industrial", corners=[(0, 0), (0, 130), (100, 130), (100, 260), (20, 260), (20, 360)],
             cargo=True, traffic=30, walkers=1, cruise=40, corner=20),
    12: dict(district="harbour", corners=[(0, 0), (0, 120), (-120, 120), (-120, 260), (-30, 260)],
             night=True, water="south", traffic=32, walkers=1, cruise=44, corner=22),
    13: dict(district="airport", corners=[(0, 0), (0, 220), (140, 220), (140, 400)],
             traffic=40, walkers=1, cruise=56, corner=26, checkpoints=(0.5,)),
    14: dict(district="desert", corners=[(0, 0), (0, 100), (-60, 160), (-60, 260), (20, 340), (20, 420)],
             stones=(0.2, 0.4, 0.6, 0.8), traffic=None, walkers=0, cruise=46, corner=22, canyon=True,
             cuts=dict(opening="canyon")),
    15: dict(district="hills", corners=[(0, 0), (0, 160), (120, 160), (120, 300)],
             heli=True, fire=True, lake=True, traffic=None, walkers=0, cruise=48, corner=24, mounds=True,
             cuts=dict(opening="over", movers=[("copter", "sky", 0, 160)], station="pilot", final="crew")),
    16: dict(district="desert", corners=[(0, 0), (0, 260), (40, 300), (40, 560)],
             traffic=52, walkers=0, cruise=64, corner=30, highway=True, checkpoints=(0.35, 0.7),
             cuts=dict(opening="over", movers=[("truck", "far", 220, 40), ("sedan", "far", 170, 10), ("van", "near", 0, 120)])),
    17: dict(district="industrial", corners=[(0, 0), (0, 110), (90, 110), (90, 230), (10, 230), (10, 300)],
             night=True, fire=True, traffic=34, walkers=1, cruise=40, corner=20,
             cuts=dict(movers=[("fire_engine", "far", 100, 0), ("truck", "near", 0, 60)])),
    18: dict(district="forest", corners=[(0, 0), (0, 100), (-70, 170), (-70, 270), (30, 350), (30, 450)],
             checkpoints=(0.25, 0.5, 0.75), traffic=30, walkers=0, cruise=44, corner=22),
    19: dict(district="city", corners=[(0, 0), (0, 110), (110, 110), (110, 220), (0, 220), (0, 330), (120, 330)],
             traffic=38, walkers=4, cruise=44, corner=17, checkpoints=(0.4, 0.8),
             cuts=dict(movers=[("bus", "far", 110, 0), ("sedan", "near", 0, 80), ("van", "far", 80, 0),
                               ("walkers", "pavement", 10, 25)])),
    20: dict(district="nightcity", corners=[(0, 0), (0, 130), (130, 130), (130, 260), (260, 260), (260, 400)],
             night=True, checkpoints=(0.25, 0.5, 0.75), stones=(0.6,), traffic=40, walkers=3, cruise=46,
             corner=22, cuts=dict(opening="over", movers=[("copter", "sky", 0, 150), ("sedan", "far", 110, 0)])),
}
