#!/usr/bin/env python3
"""Start-up and peak memory of the game in its window, against a reference build.

    bench/startup_memory.py [--ref OTHER_BINARY] [--rounds 5] [BINARY]

BINARY (default build/release/app/missiondrive) and the reference are run in turn, round after
round, each run on a fresh data folder with the privacy notice accepted (a second start), on the
display in $DISPLAY at 1280 x 720:

  start-up  the "First frame drawn ... after start" the game logs (from the process's start);
            each binary is started once first, unmeasured, so Mesa's shader cache is warm
  menu      peak resident set (the kernel's high-water mark) of 6 s from the start: the start-up
            screen, then the main menu from 3 s on
  mission   peak resident set of level 1 driven by the autopilot for 20 s of game time (a
            scripted run: fixed 1/60 s steps, drawn as fast as the machine can)
  headless  the same menu (400 frames) and mission without a window or OpenGL: the game's own
            memory, so that the window's figure less this one is what drawing costs (Mesa's
            libraries and buffers, the window system's)

It prints medians with min-max, the ratio to the reference, the machine's core count and load,
and where the menu's memory goes (by mapping, from /proc/<pid>/smaps at the end of a menu run).
Run it on the benchmark cores with two renderer threads, e.g.
    LP_NUM_THREADS=2 taskset -c 13,14 bench/startup_memory.py --ref /tmp/ref/missiondrive
"""

import argparse
import atexit
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MISSION_PREFS = {"int": {"PrivacyPanel": 1, "CurrentLevel": 1, "UnLockLevel": 1, "TotalEarning": 0, "Vehicle": 1}}
MISSION_SCRIPT = {"steps": [{"autopilot": True}, {"wait": 20}]}
MESA = ("libLLVM", "swrast_dri", "libgallium", "libglapi", "libGLX_mesa", "libEGL_mesa", "libdrm", "libgbm")


def run(binary, work, args, seconds=None, smaps=None, content=None):
    """Runs the game once; returns (peak KiB, log text, the wall clock's time of the start)."""
    data = tempfile.mkdtemp(dir=work)
    prefs = os.path.join(work, "prefs.json")
    log = os.path.join(data, "logs", "missiondrive.log")
    cmd = [binary, "--data-dir", data, "--width", "1280", "--height", "720"] + args
    if "--seed-prefs" not in args:
        cmd += ["--seed-prefs", prefs]
    env = dict(os.environ)
    # Both builds on the same content, unless the reference needs its own (--ref-content).
    env["MISSIONDRIVE_CONTENT_DIR"] = content or env.get("MISSIONDRIVE_CONTENT_DIR", os.path.join(ROOT, "content"))
    spawned = time.time()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    # Reaped by wait4 alone: its usage carries the child's peak resident set.
    end = None if seconds is None else time.monotonic() + seconds
    while True:
        pid, _, usage = os.wait4(p.pid, 0 if end is None else os.WNOHANG)
        if pid:
            break
        if time.monotonic() < end:
            time.sleep(0.05)
            continue
        if smaps:
            try:
                with open(f"/proc/{p.pid}/smaps") as f, open(smaps, "w") as out:
                    out.write(f.read())
            except OSError:
                pass
        p.send_signal(signal.SIGTERM)
        end = None
    p.returncode = 0  # reaped here; Popen must not wait for it again
    text = open(log).read() if os.path.exists(log) else ""
    return usage.ru_maxrss, text, spawned


def first_frame(text, spawned):
    """Seconds from starting the process to its first frame: the log line's time stamp (ms) against
    the moment it was started (the game's own figure counts in the kernel's 10 ms ticks)."""
    m = re.search(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+) \[info\] First frame drawn", text, re.M)
    if not m:
        return None
    day, clock = m.group(1).split(" ")
    whole, frac = clock.split(".")
    at = time.mktime(time.strptime(f"{day} {whole}", "%Y-%m-%d %H:%M:%S")) + float("0." + frac)
    return at - spawned


def stages(text):
    m = re.search(r"Start-up: (.*)$", text, re.M)
    if not m:
        return {}
    return {k: float(v) for k, v in re.findall(r"\s*([a-z ]+?) (\d+) ms", m.group(1))}


def by_mapping(path):
    """Resident KiB by what is mapped: Mesa's libraries, other libraries, the heap and the rest."""
    groups = {"Mesa and LLVM (code and data)": 0, "other libraries": 0, "heap and anonymous": 0}
    libs = {}
    name = None
    for line in open(path):
        m = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
        if m:
            name = m.group(1).strip()
            continue
        if not line.startswith("Rss:"):
            continue
        kb = int(line.split()[1])
        base = os.path.basename(name)
        if any(base.startswith(k) for k in MESA):
            groups["Mesa and LLVM (code and data)"] += kb
        elif name.startswith("/") and ".so" in base:
            groups["other libraries"] += kb
        else:
            groups["heap and anonymous"] += kb
        libs[base or "[anonymous]"] = libs.get(base or "[anonymous]", 0) + kb
    return groups, sorted(libs.items(), key=lambda kv: -kv[1])[:8]


def fmt(values, unit, scale=1.0, digits=1):
    v = [x * scale for x in values if x is not None]
    if not v:
        return "(none)"
    return f"{statistics.median(v):.{digits}f} {unit} ({min(v):.{digits}f}-{max(v):.{digits}f})"


def start_xvfb():
    for n in range(150, 250):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                os.environ["DISPLAY"] = f":{n}"
                atexit.register(xvfb.terminate)
                return
            if xvfb.poll() is not None:
                break
            time.sleep(0.05)
        xvfb.terminate()
    sys.exit("startup_memory.py: cannot start Xvfb")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build/release/app/missiondrive"))
    ap.add_argument("--ref", help="a reference build of the game, run in turn with BINARY")
    ap.add_argument("--ref-content", help="the reference's own content folder, where its build reads "
                    "layouts this checkout's content no longer matches (default: this checkout's)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--skip-mission", action="store_true")
    ap.add_argument("--xvfb", action="store_true",
                    help="start a virtual display of its own, on the same cores as the game (a display "
                         "server starved by the rest of the machine would stretch every start)")
    o = ap.parse_args()
    if o.xvfb:
        start_xvfb()
    if not os.environ.get("DISPLAY"):
        sys.exit("startup_memory.py: needs a display (DISPLAY, or --xvfb)")
    binaries = [("this build", o.binary)] + ([("reference", o.ref)] if o.ref else [])
    contents = {"reference": o.ref_content}
    work = tempfile.mkdtemp(prefix="md-startup-")
    json.dump({"int": {"PrivacyPanel": 1}}, open(os.path.join(work, "prefs.json"), "w"))
    mission_prefs = os.path.join(work, "mission.prefs")
    mission_script = os.path.join(work, "mission.json")
    json.dump(MISSION_PREFS, open(mission_prefs, "w"))
    json.dump(MISSION_SCRIPT, open(mission_script, "w"))
    mission_args = ["--scene", "Game Play", "--seed-prefs", mission_prefs, "--script", mission_script]

    results = {label: {"start": [], "menu": [], "mission": [], "stages": [], "menu_headless": [],
                       "mission_headless": []} for label, _ in binaries}
    for label, binary in binaries:  # Mesa's shader cache warm for both
        run(binary, work, ["--screenshot", os.path.join(work, "warm.png"), "--after", "0.5"],
            content=contents.get(label))
    smaps = {label: os.path.join(work, f"smaps-{k}") for k, (label, _) in enumerate(binaries)}
    for r in range(o.rounds):
        order = binaries if r % 2 == 0 else binaries[::-1]
        for label, binary in order:
            c = contents.get(label)
            _, text, spawned = run(binary, work, ["--screenshot", os.path.join(work, "start.png"), "--after", "0.5"],
                                   content=c)
            results[label]["start"].append(first_frame(text, spawned))
            results[label]["stages"].append(stages(text))
            peak, _, _ = run(binary, work, [], seconds=6.0, smaps=smaps[label], content=c)
            results[label]["menu"].append(peak)
            peak, _, _ = run(binary, work, ["--headless", "--frames", "400"], content=c)
            results[label]["menu_headless"].append(peak)
            if not o.skip_mission:
                peak, _, _ = run(binary, work, mission_args, content=c)
                results[label]["mission"].append(peak)
                peak, _, _ = run(binary, work, ["--headless"] + mission_args, content=c)
                results[label]["mission_headless"].append(peak)

    load = open("/proc/loadavg").read().split()[:3]
    cores = len(os.sched_getaffinity(0))
    print(f"{cores} core(s) allowed of {os.cpu_count()}, LP_NUM_THREADS={os.environ.get('LP_NUM_THREADS', '(unset)')}, "
          f"load average {' '.join(load)}, {o.rounds} rounds, {time.strftime('%Y-%m-%d %H:%M', time.gmtime())} UTC")
    print("| figure | " + " | ".join(label for label, _ in binaries) + (" | ratio |" if o.ref else " |"))
    print("|---|" + "---|" * len(binaries) + ("---|" if o.ref else ""))
    rows = [("first frame after start", "start", "s", 1.0, 3), ("menu peak", "menu", "MiB", 1 / 1024, 1),
            ("menu peak, headless", "menu_headless", "MiB", 1 / 1024, 1)]
    if not o.skip_mission:
        rows.append(("mission peak (level 1)", "mission", "MiB", 1 / 1024, 1))
        rows.append(("mission peak, headless", "mission_headless", "MiB", 1 / 1024, 1))
    for title, key, unit, scale, digits in rows:
        cells = [fmt(results[label][key], unit, scale, digits) for label, _ in binaries]
        line = f"| {title} | " + " | ".join(cells)
        if o.ref:
            a = [x for x in results[binaries[0][0]][key] if x is not None]
            b = [x for x in results[binaries[1][0]][key] if x is not None]
            line += f" | {statistics.median(a) / statistics.median(b):.2f}" if a and b else " | "
        print(line + " |")
    for label, _ in binaries:
        runs = [st for st in results[label]["stages"] if st]
        if runs:
            print(f"\nstart-up, {label}, median ms by stage: " +
                  ", ".join(f"{k} {statistics.median(st.get(k, 0) for st in runs):.0f}" for k in runs[0]))
    for label, _ in binaries:
        if not os.path.exists(smaps[label]):
            continue
        groups, top = by_mapping(smaps[label])
        print(f"\nmenu, {label}, resident at 6 s by mapping: " +
              ", ".join(f"{k} {v / 1024:.1f} MiB" for k, v in groups.items()))
        print("  largest: " + ", ".join(f"{k} {v / 1024:.1f}" for k, v in top))


if __name__ == "__main__":
    main()
