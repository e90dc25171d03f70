#!/usr/bin/env python3
"""Benchmark of the slide-show saver: its size (the file, and what it costs
an installer once compressed) and the time from its start with /s to the
first picture on the screen, under Wine on a headless X server.

    python3 bench/slideshow.py [--bin build/bin] [--state DIR] [--runs N]

The time is measured from the start of the Wine process to the first
screenshot that shows the picture at its fitted place, so it includes
Wine's own start-up (the same for every program) and is precise to the
time one screenshot takes (some tenths of a second).
"""
import argparse
import json
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "harness"))

import slideshow_cases as show  # noqa: E402
from wine_env import Display, Prefix, make_template  # noqa: E402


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


class Ctx:
    def __init__(self, display):
        self.display = display


def first_picture_seconds(state: Path, display: str, bin_dir: Path, work: Path):
    prefix = Prefix(state, display)
    try:
        folder = prefix.windows / "PELLIVAR" / "VELTRANE" / "Bench"
        folder.mkdir(parents=True)
        (folder / "Bench.DAT").write_text("veltrane-slideshow 1\nbackground = #203040\n")
        shutil.copyfile(show.FIRST.write(work), folder / "FILE0000.PNG")
        shutil.copyfile(bin_dir / "veltrane-slideshow.scr", prefix.windows / "BENCH.SCR")
        started = time.monotonic()
        saver = subprocess.Popen(["wine", "C:\\windows\\BENCH.SCR", "/s"], env=prefix.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        show.wait_for(Ctx(display), "the first picture",
                      show.shows(show.FIRST, show.fitted("fit", show.FIRST, show.SCREEN),
                                 show.SCREEN))
        seconds = time.monotonic() - started
        prefix.stop()
        saver.wait(timeout=120)
        return seconds
    finally:
        prefix.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=str(ROOT / "build" / "bin"))
    parser.add_argument("--state", default=str(ROOT / "build" / "bench-wine"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    bin_dir = Path(args.bin).resolve()
    state = Path(args.state).resolve()
    state.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        sizes(bin_dir, Path(work))
        display = Display(state)
        display.start()
        try:
            make_template(state, display.name())
            times = [first_picture_seconds(state, display.name(), bin_dir, Path(work))
                     for _ in range(args.runs)]
        finally:
            display.stop()
    print(f"start to first picture (/s, Wine): median {statistics.median(times):.2f} s "
          f"of {len(times)} runs ({', '.join(f'{t:.2f}' for t in times)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
