#!/usr/bin/env python3
"""Benchmark of the slide-show saver under Wine on a headless X server of
1920 x 1080, with 12-megapixel JPEGs: its size, then for a show with a fade
and one with pan and zoom, from the saver's own timing record
(VELTRANE_SLIDESHOW_TRACE, saver/win32/show_trace.h):

  - the time from the process's start to the first black frame and to the
    first picture wholly on the screen;
  - each picture's time on the screen (from wholly shown to the start of
    the next change) against the seconds set;
  - the longest gap between two steps of a fade and of the pan and zoom,
    and the steps a second of the pan and zoom;
  - how long the show takes to end after a mouse move (measured inside Wine
    by the saver probe: from the move to the window gone);
  - the process's CPU time and its peak memory (Wine's count and the Linux
    process's peak resident size), and its peak resident size in each round
    of the show (every picture once).

    python3 bench/slideshow.py [--bin build/bin] [--state DIR] [--pictures N]
                               [--seconds S] [--rounds R]

At the end it says which of the targets hold: first black frame within
200 ms, first picture within 1.5 s (both from the saver's own start, after
Wine's start-up), time on the screen within 100 ms of
the setting, no gap over 50 ms in a transition or the motion, ending
within 100 ms, memory flat (the last round's peak within 10% of the second's:
the first round is the one in which Wine loads its code and the heaps find
their size).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "harness"))

import cases  # noqa: E402,F401  (first: it imports slideshow_cases itself)
import slideshow_cases as show  # noqa: E402
from wine_env import Display, Prefix, make_template  # noqa: E402

SCREEN = (1920, 1080)
PROBE = "veltrane-saver-probe.exe"


def sizes(bin_dir: Path, work: Path):
    saver = bin_dir / "veltrane-slideshow.scr"
    picture = show.FIRST.write(work)
    installer = work / "size.exe"
    subprocess.run([str(bin_dir / "veltrane"), "pack", "-q", "-o", str(installer), "--name", "Bench",
                    "--stub", str(bin_dir / "veltrane-stub.exe"), str(saver),
                    str(ROOT / "bench" / "slideshow.py"), str(picture)], check=True)
    listing = subprocess.run([str(bin_dir / "veltrane"), "list", "--json", str(installer)],
                             capture_output=True, text=True, check=True).stdout
    entry = json.loads(listing)["installers"][0]["entries"][0]
    print(f"slide-show saver: {saver.stat().st_size} bytes, "
          f"{entry['storedSize']} bytes in an installer ({entry['method']})")


def photos(folder: Path, count: int):
    """12-megapixel JPEGs (4000 x 3000) of seeded clouds and grain, made once
    and kept in the state folder."""
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for n in range(count):
        path = folder / f"photo{n}.jpg"
        if not path.exists():
            subprocess.run(["convert", "-size", "800x600", "-seed", str(n + 1), "plasma:fractal",
                            "-resize", "4000x3000!", "-seed", str(n + 1), "-attenuate", "0.3",
                            "+noise", "Uniform", "-quality", "90", str(path)], check=True)
        paths.append(path)
    return paths


def resident_kib(pid):
    """VmRSS and VmHWM of a Linux process, in KiB."""
    values = {}
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    except OSError:
        pass
    return values.get("VmRSS"), values.get("VmHWM")


def saver_pid():
    """The Linux process that runs BENCH.SCR."""
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                command = (entry / "cmdline").read_bytes()
            except OSError:
                continue
            if b"BENCH.SCR" in command and b"wine" in command.split(b"\0")[0]:
                return int(entry.name)
    return None


def run_show(state, display, bin_dir, pictures, seconds, transition, motion, run_seconds):
    """Runs one show for about run_seconds, ends it with a mouse move and
    returns what it measured."""
    prefix = Prefix(state, display)
    try:
        folder = prefix.windows / "PELLIVAR" / "VELTRANE" / "Bench"
        folder.mkdir(parents=True)
        (folder / "Bench.DAT").write_text(
            f"veltrane-slideshow 1\nseconds = {seconds}\ntransition = {transition}\n"
            f"motion = {motion}\n")
        for n, picture in enumerate(pictures):
            shutil.copyfile(picture, folder / f"FILE{n:04d}.JPG")
        shutil.copyfile(bin_dir / "veltrane-slideshow.scr", prefix.windows / "BENCH.SCR")
        tools = prefix.drive_c / "e2e"
        tools.mkdir()
        shutil.copyfile(bin_dir / PROBE, tools / PROBE)
        env = dict(prefix.env, VELTRANE_SLIDESHOW_TRACE="C:\\trace.txt")
        saver = subprocess.Popen(["wine", "C:\\windows\\BENCH.SCR", "/s"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = time.monotonic()
        resident = []
        pid = None
        while time.monotonic() - started < run_seconds:
            pid = pid or saver_pid()
            if pid:
                rss, _ = resident_kib(pid)
                if rss:
                    resident.append((time.monotonic() - started, rss))
            time.sleep(0.25)
        peak = resident_kib(pid)[1] if pid else None
        ended = subprocess.run(["wine", "C:\\e2e\\" + PROBE, "end-latency"], env=prefix.env,
                               capture_output=True, text=True, timeout=300)
        saver.wait(timeout=120)
        trace = (prefix.drive_c / "trace.txt").read_text().splitlines()
        prefix.stop()
        end_ms = float(ended.stdout.strip()) if ended.returncode == 0 else None
        return analyse(trace, seconds, resident, peak, end_ms)
    finally:
        prefix.remove()


def analyse(trace, seconds, resident, peak_kib, end_ms):
    events, totals = [], {}
    for line in trace:
        fields = line.split()
        if len(fields) == 3:
            events.append((float(fields[0]), fields[1], int(fields[2])))
        elif len(fields) == 2:
            totals[fields[0]] = float(fields[1])
    result = {"main": None, "black": None, "first": None, "first_change": None, "on_screen": [], "fade_gap": 0.0, "motion_gap": 0.0,
              "motion_rate": None, "end_ms": end_ms, "cpu_ms": totals.get("cpu-ms"),
              "steps_cpu_ms": totals.get("steps-cpu-ms"), "steps": 0,
              "peak_private": totals.get("peak-private"), "peak_resident_kib": peak_kib,
              "resident": resident, "rounds": [], "decode_ms": [], "draw_ms": []}
    shown_at = None
    first_number = None
    last_step = {1: None, 2: None}
    motion_steps = []
    prepared = decoded = None
    for at, name, value in events:
        # The worker's own work on each picture: decoding it, then scaling
        # and drawing it into its frame.
        if name == "prepare":
            prepared = at
        elif name == "decoded" and prepared is not None:
            result["decode_ms"].append(at - prepared)
            decoded = at
        elif name == "drawn" and decoded is not None:
            result["draw_ms"].append(at - decoded)
            decoded = None
        if name == "main":
            result["main"] = at
        elif name == "black" and result["black"] is None:
            result["black"] = at
        elif name == "shown":
            if result["first"] is None:
                result["first"] = at
                first_number = value
            if value == first_number:
                result["rounds"].append(at / 1000.0)
            shown_at = at
            last_step[1] = None
        elif name == "change":
            if result["first_change"] is None:
                result["first_change"] = at
            if shown_at is not None:
                result["on_screen"].append((at - shown_at) / 1000.0)
            last_step[1] = at
        elif name == "step":
            result["steps"] += 1
            if last_step[value] is not None:
                gap = at - last_step[value]
                key = "fade_gap" if value == 1 else "motion_gap"
                result[key] = max(result[key], gap)
            last_step[value] = at
            # Once the motion has begun every step moves the picture, those
            # of a transition too.
            if value == 2 or motion_steps:
                motion_steps.append(at)
        elif name == "end":
            break
    if len(motion_steps) > 1:
        span = (motion_steps[-1] - motion_steps[0]) / 1000
        result["motion_rate"] = (len(motion_steps) - 1) / span
        result["motion_gap"] = max(b - a for a, b in zip(motion_steps, motion_steps[1:]))
    return result


def report(name, r, seconds):
    print(f"{name}:")
    print(f"  Wine started the saver's code after {r['main']:.0f} ms; then:")
    print(f"  first black frame {r['black']:.0f} ms, first picture begins to fade in "
          f"{r['first_change']:.0f} ms and is wholly on the screen {r['first']:.0f} ms after "
          "the process began")
    if r["on_screen"]:
        off = [t - seconds for t in r["on_screen"]]
        print(f"  time on the screen ({seconds} s set): "
              + ", ".join(f"{t:.3f}" for t in r["on_screen"])
              + f" s; off by {min(off) * 1000:+.0f} to {max(off) * 1000:+.0f} ms")
    print(f"  longest gap between steps: fade {r['fade_gap']:.0f} ms"
          + (f", pan and zoom {r['motion_gap']:.0f} ms ({r['motion_rate']:.0f} steps a second)"
             if r["motion_rate"] else ""))
    if r["decode_ms"] and r["draw_ms"]:
        print(f"  the worker, a picture: decoding {span(r['decode_ms'])} ms, scaling and drawing "
              f"{span(r['draw_ms'])} ms (wall clock)")
    print(f"  ended {r['end_ms']:.0f} ms after a mouse move" if r["end_ms"] is not None
          else "  the mouse move did not end it")
    if r["steps"] and r["steps_cpu_ms"] is not None:
        per_step = r["steps_cpu_ms"] / r["steps"]
        print(f"  the thread that draws the steps: {r['steps_cpu_ms'] / 1000:.1f} s of CPU for "
              f"{r['steps']} steps, {per_step:.1f} ms a step (at most {1000 / per_step:.0f} steps a second "
              "on a core of its own)")
    peaks = round_peaks(r)
    print(f"  CPU {r['cpu_ms'] / 1000:.1f} s; peak memory {r['peak_private'] / 2**20:.0f} MB "
          f"(Wine), {r['peak_resident_kib'] / 1024:.0f} MB resident (Linux); peak resident "
          "by round: " + " / ".join(f"{kib / 1024:.0f}" for kib in peaks) + " MB")


def span(values):
    return f"{min(values):.0f}" if min(values) == max(values) else \
        f"{min(values):.0f} to {max(values):.0f}"


def round_peaks(r):
    """The peak resident size (KiB) in each round of the show: from the
    start, then from each time the first picture is wholly shown again, to
    the end of the run. The samples' clock starts with the process, as the
    record's does."""
    starts = [0.0] + r["rounds"][1:]
    peaks = []
    for n, start in enumerate(starts):
        end = starts[n + 1] if n + 1 < len(starts) else float("inf")
        peaks.append(max((kib for at, kib in r["resident"] if start <= at < end), default=0))
    return peaks


def targets(results, seconds):
    checks = []
    for name, r in results:
        peaks = round_peaks(r)
        checks += [
            # From the saver's own start: Wine's start-up before it is no
            # part of the saver.
            (f"{name}: first black frame within 200 ms of the saver's start",
             r["black"] - r["main"] <= 200),
            (f"{name}: first picture begins within 1.5 s of the saver's start",
             r["first_change"] - r["main"] <= 1500),
            (f"{name}: time on the screen within 100 ms",
             all(abs(t - seconds) <= 0.1 for t in r["on_screen"]) and bool(r["on_screen"])),
            (f"{name}: no gap over 50 ms in a transition", r["fade_gap"] <= 50),
            (f"{name}: ends within 100 ms of a mouse move",
             r["end_ms"] is not None and r["end_ms"] <= 100),
            (f"{name}: memory flat (the last round's peak within 10% of the second's)",
             len(peaks) >= 3 and 0 < peaks[-1] <= 1.1 * peaks[1]),
        ]
        if r["motion_rate"]:
            checks.append((f"{name}: no gap over 50 ms in the pan and zoom",
                           r["motion_gap"] <= 50))
            checks.append((f"{name}: at least 30 steps a second", r["motion_rate"] >= 30))
    print("targets:")
    for what, held in checks:
        print(f"  {'ok  ' if held else 'MISS'} {what}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=str(ROOT / "build" / "bin"))
    parser.add_argument("--state", default=str(ROOT / "build" / "bench-wine"))
    parser.add_argument("--pictures", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=3,
                        help="how many times the show goes through its pictures (at least 3)")
    args = parser.parse_args()
    bin_dir = Path(args.bin).resolve()
    state = Path(args.state).resolve()
    state.mkdir(parents=True, exist_ok=True)
    work = state / "work"
    work.mkdir(exist_ok=True)
    sizes(bin_dir, work)
    print("load average at the start: " + " ".join(Path("/proc/loadavg").read_text().split()[:3])
          + f" on {os.cpu_count()} cores")
    pictures = photos(state / "photos", args.pictures)
    # Each picture once a round and a little more, fades included.
    run_seconds = args.rounds * args.pictures * (args.seconds + 1.5) + 3
    display = Display(state, SCREEN)
    display.start()
    try:
        make_template(state, display.name(), SCREEN)
        results = []
        for name, transition, motion in (("fade", "fade", "none"),
                                         ("pan and zoom", "fade", "pan-zoom")):
            r = run_show(state, display.name(), bin_dir, pictures, args.seconds, transition,
                         motion, run_seconds)
            report(f"{name} at {SCREEN[0]}x{SCREEN[1]}, {len(pictures)} JPEGs of 12 MP", r,
                   args.seconds)
            results.append((name, r))
    finally:
        display.stop()
    targets(results, args.seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
