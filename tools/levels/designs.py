"""The designs of levels 4 to 20: the district, the road's corners, what happens on the way.
missions.py turns a design into a level; levels 1-3 are laid out by hand in build_game_play.py.
Names, descriptions, time limits, earnings and the vehicle each level suits are the level table's
(content/tables/levels.json).
"""

# --- districts ---------------------------------------------------------------------------------
# Colours of the ground and the things a district is dressed with.

DISTRICTS = {
    "city": dict(ground="asphalt", ground_color=(0.36, 0.37, 0.39), walls=[
        (0.93, 0.80, 0.62), (0.72, 0.80, 0.88), (0.88, 0.64, 0.56), (0.80, 0.86, 0.72), (0.95, 0.92, 0.85)]),
    "harbour": dict(ground="asphalt", ground_color=(0.45, 0.44, 0.42), walls=[
        (0.62, 0.36, 0.30), (0.55, 0.58, 0.62), (0.75, 0.70, 0.60)]),
    "industrial": dict(ground="asphalt", ground_color=(0.42, 0.41, 0.38), walls=[
        (0.55, 0.58, 0.62), (0.66, 0.62, 0.52), (0.48, 0.50, 0.46)]),
    "hills": dict(ground="grass", ground_color=None, walls=[(0.85, 0.82, 0.76)]),
    "desert": dict(ground="grass", ground_color=(0.86, 0.74, 0.52), walls=[(0.88, 0.76, 0.58)]),
    "forest": dict(ground="grass", ground_color=(0.30, 0.48, 0.24), walls=[(0.55, 0.40, 0.28)]),
    "airport": dict(ground="grass", ground_color=(0.48, 0.62, 0.36), walls=[
        (0.85, 0.86, 0.88), (0.70, 0.74, 0.80)]),
}


# --- the levels ------------------------------------------------------------------------------
# corners: the road's centre line; district; hazards: "stones" (fractions along the road),
# "fire" (at the end), "cargo", "checkpoints" (fractions); traffic: km/h of the oncoming lane
# or None; walkers: pedestrians on the pavements; cruise: the autopilot's speed on straights.

LEVELS = {
    4: dict(district="harbour", corners=[(0, 0), (0, 170), (110, 170), (110, 330)],
            water="west", traffic=34, walkers=2, cruise=48, corner=24),
    5: dict(district="forest", corners=[(0, 0), (0, 120), (-90, 120), (-90, 250)],
            fire=True, traffic=None, walkers=0, cruise=46, corner=22, river=True),
    6: dict(district="desert", corners=[(0, 0), (0, 110), (70, 180), (70, 300), (0, 370)],
            traffic=36, walkers=0, cruise=52, corner=26, dunes=True),
    7: dict(district="city", corners=[(0, 0), (0, 140), (120, 140), (120, 20), (240, 20)],
            night=True, checkpoints=(0.3, 0.6), traffic=32, walkers=3, cruise=44, corner=22),
    8: dict(district="city", corners=[(0, 0), (0, 120), (-100, 120), (-100, 200)],
            heli=True, rooftop=True, traffic=30, walkers=2, cruise=44, corner=22),
    9: dict(district="hills", corners=[(0, 0), (0, 90), (60, 150), (60, 230), (-20, 300), (-20, 380)],
            stones=(0.25, 0.5, 0.72), traffic=None, walkers=0, cruise=42, corner=20, mounds=True),
    10: dict(district="forest", corners=[(0, 0), (0, 150), (80, 230), (80, 330)],
             fire=True, traffic=30, walkers=0, cruise=46, corner=22),
    11: dict(district="industrial", corners=[(0, 0), (0, 130), (100, 130), (100, 260), (20, 260), (20, 360)],
             cargo=True, traffic=30, walkers=1, cruise=40, corner=20),
    12: dict(district="harbour", corners=[(0, 0), (0, 120), (-120, 120), (-120, 260), (-30, 260)],
             night=True, water="south", traffic=32, walkers=1, cruise=44, corner=22),
    13: dict(district="airport", corners=[(0, 0), (0, 220), (140, 220), (140, 400)],
             traffic=40, walkers=1, cruise=56, corner=26, checkpoints=(0.5,)),
    14: dict(district="desert", corners=[(0, 0), (0, 100), (-60, 160), (-60, 260), (20, 340), (20, 420)],
             stones=(0.2, 0.4, 0.6, 0.8), traffic=None, walkers=0, cruise=46, corner=22, canyon=True),
    15: dict(district="hills", corners=[(0, 0), (0, 160), (120, 160), (120, 300)],
             heli=True, fire=True, lake=True, traffic=None, walkers=0, cruise=48, corner=24, mounds=True),
    16: dict(district="desert", corners=[(0, 0), (0, 260), (40, 300), (40, 560)],
             traffic=52, walkers=0, cruise=64, corner=30, highway=True, checkpoints=(0.35, 0.7)),
    17: dict(district="industrial", corners=[(0, 0), (0, 110), (90, 110), (90, 230), (10, 230), (10, 300)],
             night=True, fire=True, traffic=34, walkers=1, cruise=40, corner=20),
    18: dict(district="forest", corners=[(0, 0), (0, 100), (-70, 170), (-70, 270), (30, 350), (30, 450)],
             checkpoints=(0.25, 0.5, 0.75), traffic=30, walkers=0, cruise=44, corner=22),
    19: dict(district="city", corners=[(0, 0), (0, 110), (110, 110), (110, 220), (0, 220), (0, 330), (120, 330)],
             traffic=38, walkers=4, cruise=44, corner=17, checkpoints=(0.4, 0.8)),
    20: dict(district="city", corners=[(0, 0), (0, 130), (130, 130), (130, 260), (260, 260), (260, 400)],
             night=True, checkpoints=(0.25, 0.5, 0.75), stones=(0.6,), traffic=40, walkers=3, cruise=46,
             corner=22),
}
