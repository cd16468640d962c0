#!/usr/bin/env python3
"""Renders the hub with each of the twelve vehicles on the turntable (headless) and puts the
turntable part of the shots side by side in docs/screenshots/hub_vehicles.png, each under its
name. Composing the sheet needs Pillow (Debian: python3-pil); without it the single shots are
left in the shot folder.

    python3 tools/levels/hub_shots.py [path to missiondrive] [shot folder]
"""

import json
import os
import subprocess
import sys
import tempfile

import vehicles

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SHEET = os.path.join(ROOT, "docs", "screenshots", "hub_vehicles.png")
FONT = os.path.join(ROOT, "content", "fonts", "DejaVuSans-Bold.ttf")
CROP = (236, 215, 620, 525)  # the turntable, between the browse buttons, on a 1280 x 720 shot


def shoot(game, number, out):
    with tempfile.TemporaryDirectory() as data:
        seed = os.path.join(data, "seed.json")
        with open(seed, "w") as f:
            # "activecheck" is the vehicle the hub opens on.
            json.dump({"int": {"PrivacyPanel": 1, "Vehicle": number, "activecheck": number - 1,
                               "Vehicle%d" % number: 1}}, f)
        subprocess.run([game, "--headless", "--data-dir", data, "--scene", "Vehicle Selection",
                        "--seed-prefs", seed, "--screenshot", out, "--after", "2"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "debug", "app", "missiondrive")
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="hub_shots_")
    os.makedirs(folder, exist_ok=True)
    shots = []
    for n, v in enumerate(vehicles.VEHICLES, start=1):
        path = os.path.join(folder, "vehicle%02d.png" % n)
        shoot(game, n, path)
        shots.append((v["name"].upper(), path))
    try:
        from PIL import Image, ImageDraw, ImageFont
    except ImportError:
        print("shots in", folder, "(no Pillow: no sheet)")
        return 0
    w, h = CROP[2] - CROP[0], CROP[3] - CROP[1]
    cols, label = 4, 40
    rows = (len(shots) + cols - 1) // cols
    font = ImageFont.truetype(FONT, 22)
    sheet = Image.new("RGB", (w * cols, (h + label) * rows), (18, 22, 31))
    draw = ImageDraw.Draw(sheet)
    for i, (name, path) in enumerate(shots):
        x, y = (i % cols) * w, (i // cols) * (h + label)
        sheet.paste(Image.open(path).convert("RGB").crop(CROP), (x, y + label))
        text = "%d  %s" % (i + 1, name)
        draw.text((x + (w - draw.textlength(text, font=font)) / 2, y + 10), text, font=font,
                  fill=(235, 238, 245))
    sheet = sheet.resize((sheet.width * 3 // 4, sheet.height * 3 // 4), Image.LANCZOS)
    sheet.save(SHEET, optimize=True)
    print("wrote", os.path.relpath(SHEET, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
