#!/usr/bin/env python3
"""Benchmark: compression ratio and speed of every veltrane level against
gzip -9, bzip2 -9 and xz -9 and against the longest-match parse (at every
position the longest match anywhere in the window); expansion speed of the
stub's decoder and of the tool's fast decoder against gzip -d, bzip2 -d and
xz -d; the stub's size and its code; packing the corpus on one core and on
two; how packing and testing scale with the payload; the README's release
build against the preset's; and at the end which of the performance targets
hold in this run.

Every codec runs as a process that reads a file and writes a file, so each
figure includes the same start-up and file costs. A codec's time is the CPU
time (user + system) the kernel accounts to its process, which the load of
other programs on the machine disturbs far less than the wall clock; the
commands compared on one file run in turns, run after run, and each figure
is the median of --runs. Packing on one and two cores is timed by the wall
clock, which is what parallel work shortens.
--baseline BENCH_CODEC adds an older build of bench_codec (the same command,
built from an earlier commit; bench/run.sh builds it) to compare the
decoders and level 9 with. --release-bin DIR times the veltrane of the
README's build (cmake -S . -B build/release, no build type given; bench/run.sh
builds it) against the preset's.

    python3 bench/run.py [--bin build/bin] [--corpus DIR] [--runs N] [--quick]
                         [--baseline PATH] [--baseline-name NAME] [--release-bin DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_timed(argv, stdin=None, stdout=None):
    """Runs argv once; returns (wall seconds, CPU seconds of the process, max
    RSS in KiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench: {' '.join(argv)} failed: {err.strip()}")
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def run_sampled(argv):
    """Runs argv once, sampling its anonymous memory (heap and stack, not the
    pages of files it maps, which the kernel can drop at any time); returns
    (seconds, peak RSS in KiB, peak anonymous RSS in KiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak_anon = 0
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid != 0:
            break
        try:
            with open(f"/proc/{proc.pid}/status") as f:
                for line in f:
                    if line.startswith("RssAnon:"):
                        peak_anon = max(peak_anon, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench: {' '.join(argv)} failed: {err.strip()}")
    return elapsed, usage.ru_maxrss, peak_anon


def cpu_time(command):
    """One run of command = (argv, stdin path or None, stdout path or None):
    the CPU seconds of its process."""
    argv, stdin_path, stdout_path = command
    with open(stdin_path or os.devnull, "rb") as fin, open(stdout_path or os.devnull, "wb") as fout:
        return run_timed(argv, stdin=fin, stdout=fout)[1]


def median_times(commands, runs):
    """Runs the commands (a dict name -> command) in turns, `runs` rounds, so
    that a change in the machine's load falls on all of them alike; returns
    name -> median CPU seconds."""
    samples = {name: [] for name in commands}
    for _ in range(max(1, runs)):
        for name, command in commands.items():
            samples[name].append(cpu_time(command))
    return {name: statistics.median(v) for name, v in samples.items()}


def load_average():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def mbps(size, seconds):
    return size / seconds / 1e6 if seconds > 0 else float("inf")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--corpus", default=None, help="corpus folder (made when missing)")
    ap.add_argument("--runs", type=int, default=5, help="runs per timing (median)")
    ap.add_argument("--quick", action="store_true", help="levels 1, default and 9 only; scaling up to 10 MB")
    ap.add_argument("--baseline", default=None, help="an older bench_codec to compare with")
    ap.add_argument("--baseline-name", default="before", help="what the report calls the baseline")
    ap.add_argument("--release-bin", default=None, help="the README's build's bin folder, to time against --bin")
    args = ap.parse_args()

    codec = os.path.join(args.bin, "bench_codec")
    veltrane = os.path.join(args.bin, "veltrane")
    stub = os.path.join(args.bin, "veltrane-stub.exe")
    for path in (codec, veltrane, stub):
        if not os.path.exists(path):
            sys.exit(f"bench: {path} is missing: build first (cmake --preset host && cmake --build --preset host)")

    work = tempfile.mkdtemp(prefix="veltrane-bench-")
    try:
        corpus = args.corpus or os.path.join(work, "corpus")
        if not os.path.isdir(corpus) or not os.listdir(corpus):
            saver = os.path.join(args.bin, "veltrane-sample.scr")
            subprocess.run(["bash", os.path.join(ROOT, "bench", "make_corpus.sh"), corpus]
                           + ([saver] if os.path.exists(saver) else []), check=True)
        report(args, codec, veltrane, stub, corpus, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def corpus_files(corpus):
    sources = {}
    table = os.path.join(corpus, "SOURCES")
    if os.path.exists(table):
        for line in open(table):
            name, _, origin = line.rstrip("\n").partition("\t")
            sources[name] = origin
    names = sorted(n for n in os.listdir(corpus) if n != "SOURCES")
    return [(n, os.path.join(corpus, n), sources.get(n, "")) for n in names]


def print_speed_table(title, files, columns, times):
    """A table of MB/s: a row per file and the total, a column per tool (times[column][file])."""
    print(title)
    print(f"  {'file':26}" + "".join(f"{c:>11}" for c in columns))
    for name, path, _ in files:
        size = os.path.getsize(path)
        print(f"  {name:26}" + "".join(f"{mbps(size, times[c][name]):>11.1f}" for c in columns))
    total_in = sum(os.path.getsize(p) for _, p, _ in files)
    print(f"  {'total':26}" + "".join(f"{mbps(total_in, sum(times[c].values())):>11.1f}" for c in columns))


def report(args, codec, veltrane, stub, corpus, work):
    levels = [1, int(subprocess.check_output([codec, "default-level"]).decode())] if args.quick else list(range(1, 10))
    if args.quick:
        levels = sorted(set(levels + [9]))
    files = corpus_files(corpus)

    args.load_at_start = load_average()
    print(f"machine: {os.uname().machine}, {os.cpu_count()} cores, {os.uname().sysname} {os.uname().release};"
          f" load average {args.load_at_start} (1, 5, 15 minutes; other programs' load slows every figure)")
    text = pe_section(stub, b".text")
    print(f"stub: {os.path.getsize(stub)} bytes, .text {text} bytes of code ({stub})\n")
    print("corpus:")
    for name, path, origin in files:
        print(f"  {name:26} {os.path.getsize(path):>10}  {origin}")

    externals = [("gzip -9", ["gzip", "-9", "-c"], ["gzip", "-d", "-c"]),
                 ("bzip2 -9", ["bzip2", "-9", "-c"], ["bzip2", "-d", "-c"]),
                 ("xz -9", ["xz", "-9", "-c"], ["xz", "-d", "-c"])]
    columns = [f"L{l}" for l in levels] + [e[0] for e in externals]
    sizes = {c: {} for c in columns}
    ctime = {c: {} for c in columns}
    dtime = {c: {} for c in columns}

    best = f"L{levels[-1]}"
    longest_size, longest_time = {}, {}
    fast_dtime, base_dtime, base_ctime, base_size = {}, {}, {}, {}
    for name, path, _ in files:
        size = os.path.getsize(path)
        out = {c: os.path.join(work, f"{name}.{c.split()[0]}") for c in columns}
        ref = os.path.join(work, f"{name}.longest")
        old = os.path.join(work, f"{name}.baseline")
        # Compression, every codec in turn.
        commands = {f"L{l}": ([codec, "compress", str(l), path, out[f"L{l}"]], None, None) for l in levels}
        commands["longest"] = ([codec, "longest", path, ref], None, None)
        if args.baseline:
            commands["baseline"] = ([args.baseline, "compress", str(levels[-1]), path, old], None, None)
        for col, comp, _ in externals:
            commands[col] = (comp, path, out[col])
        times = median_times(commands, args.runs)
        for col in columns:
            ctime[col][name] = times[col]
            sizes[col][name] = os.path.getsize(out[col])
        longest_time[name] = times["longest"]
        longest_size[name] = os.path.getsize(ref)
        if args.baseline:
            base_ctime[name] = times["baseline"]
            base_size[name] = os.path.getsize(old)
        # Expansion, every decoder in turn.
        commands = {f"L{l}": ([codec, "expand", out[f"L{l}"], os.devnull, str(size)], None, None) for l in levels}
        commands["fast"] = ([codec, "expand-fast", out[best], os.devnull, str(size)], None, None)
        if args.baseline:
            commands["baseline"] = ([args.baseline, "expand", out[best], os.devnull, str(size)], None, None)
        for col, _, decomp in externals:
            commands[col] = (decomp, out[col], None)
        times = median_times(commands, args.runs)
        for col in columns:
            dtime[col][name] = times[col]
        fast_dtime[name] = times["fast"]
        if args.baseline:
            base_dtime[name] = times["baseline"]
        print(f"  measured {name}", file=sys.stderr)

    total_in = sum(os.path.getsize(p) for _, p, _ in files)
    print("\ncompressed size in bytes (ratio = compressed / original):")
    print(f"  {'file':26}" + "".join(f"{c:>11}" for c in columns))
    for name, path, _ in files:
        print(f"  {name:26}" + "".join(f"{sizes[c][name]:>11}" for c in columns))
    print(f"  {'total':26}" + "".join(f"{sum(sizes[c].values()):>11}" for c in columns))
    print(f"  {'ratio':26}" + "".join(f"{sum(sizes[c].values()) / total_in:>11.3f}" for c in columns))

    print_speed_table("\ncompression speed, MB/s of input (processes, CPU time, medians):",
                      files, columns, ctime)
    print_speed_table("\nexpansion speed, MB/s of output (veltrane: the stub's decoder; processes, CPU time,"
                      " medians):", files, columns, dtime)

    base = args.baseline_name
    targets = []  # (holds: True, False or None when not checked, what)

    non_audio = [n for n, _, _ in files if not n.endswith(".wav")]
    greedy = sum(sizes["L1"][n] for n in non_audio)
    reference = sum(longest_size[n] for n in non_audio)
    smallest = sum(sizes[best][n] for n in non_audio)
    worse = [n for n, _, _ in files if sizes[best][n] > sizes["L1"][n]]
    print(f"\n{best} against L1 (greedy) over the files other than audio: {100 * (1 - smallest / greedy):.2f}% smaller;"
          f" files where {best} is larger: {', '.join(worse) or 'none'}")

    print(f"\n{best} against the longest-match parse (the longest match anywhere in the window at every position):")
    print(f"  {'file':26}{'longest':>11}{best:>11}{'ratio':>8}" + (f"{base:>11}" if args.baseline else ""))
    for name, _, _ in files:
        print(f"  {name:26}{longest_size[name]:>11}{sizes[best][name]:>11}{sizes[best][name] / longest_size[name]:>8.4f}"
              + (f"{base_size[name]:>11}" if args.baseline else ""))
    larger = [n for n, _, _ in files if sizes[best][n] > longest_size[n]]
    print(f"  over the files other than audio: {smallest / reference:.4f} of the longest-match parse;"
          f" files where {best} is larger: {', '.join(larger) or 'none'}")
    if args.baseline:
        before = sum(base_size[n] for n in non_audio)
        print(f"  {base}'s {best} over the same files: {before / reference:.4f} of the longest-match parse;"
              f" ours is {smallest / before:.4f} of {base}'s")
    ours_c = sum(ctime[best].values())
    print(f"  {best} compresses the corpus in {ours_c:.2f} s (the longest-match parse: {sum(longest_time.values()):.2f} s)"
          + (f"; {base}'s {best}: {sum(base_ctime.values()):.2f} s, {sum(base_ctime.values()) / ours_c:.2f} x our speed"
             if args.baseline else ""))
    targets.append((not larger, f"{best} never larger than the longest-match parse: larger on "
                                f"{', '.join(larger) or 'no file'}"))
    targets.append((smallest / reference <= 0.962, f"{best} within 0.962 of the longest-match parse over the files"
                                                   f" other than audio: {smallest / reference:.4f}"))
    if args.baseline:
        targets.append((sum(base_ctime.values()) >= ours_c,
                        f"{best} no slower than {base}'s: {ours_c:.2f} s against {sum(base_ctime.values()):.2f} s"
                        f" ({sum(base_ctime.values()) / ours_c:.2f} x its speed)"))
    else:
        targets.append((None, f"{best} no slower than before: no baseline (--baseline)"))

    gz = sum(dtime["gzip -9"].values())
    for col in [f"L{l}" for l in levels]:
        ours = sum(dtime[col].values())
        slower = [n for n, _, _ in files if dtime[col][n] > dtime["bzip2 -9"][n]]
        print(f"{col} expansion, stub's decoder: {gz / ours:.2f} x the speed of gzip -d over the corpus;"
              f" slower than bzip2 -d on: {', '.join(slower) or 'none'}")

    print(f"\nthe tool's fast decoder on the {best} streams, MB/s of output, and its speed as a multiple of each"
          f" other decoder's (x: the other's time / the fast decoder's; processes, CPU time, medians):")
    print(f"  {'file':26}{'fast':>9}{'stub':>9}" + (f"{base:>9}" if args.baseline else "")
          + f"{'gzip -d':>9}{'bzip2 -d':>9}" + (f"{'x ' + base:>11}" if args.baseline else "")
          + f"{'x gzip':>9}{'x bzip2':>9}")
    for name, path, _ in files:
        size = os.path.getsize(path)
        f = fast_dtime[name]
        print(f"  {name:26}{mbps(size, f):>9.1f}{mbps(size, dtime[best][name]):>9.1f}"
              + (f"{mbps(size, base_dtime[name]):>9.1f}" if args.baseline else "")
              + f"{mbps(size, dtime['gzip -9'][name]):>9.1f}{mbps(size, dtime['bzip2 -9'][name]):>9.1f}"
              + (f"{base_dtime[name] / f:>11.2f}" if args.baseline else "")
              + f"{dtime['gzip -9'][name] / f:>9.2f}{dtime['bzip2 -9'][name] / f:>9.2f}")
    fast = sum(fast_dtime.values())
    slower = [n for n, _, _ in files if fast_dtime[n] >= dtime["bzip2 -9"][n]]
    closest = min(files, key=lambda nf: dtime["bzip2 -9"][nf[0]] / fast_dtime[nf[0]])[0]
    print(f"  over the corpus: {sum(dtime[best].values()) / fast:.2f} x the stub's decoder, "
          + (f"{sum(base_dtime.values()) / fast:.2f} x {base}'s decoder, " if args.baseline else "")
          + f"{gz / fast:.2f} x gzip -d; not faster than bzip2 -d on: {', '.join(slower) or 'none'}")
    if args.baseline:
        targets.append((sum(base_dtime.values()) / fast >= 1.45,
                        f"the tool's decoder at least 1.45 x {base}'s over the corpus: "
                        f"{sum(base_dtime.values()) / fast:.2f} x"))
    else:
        targets.append((None, "the tool's decoder at least 1.45 x the decoder before: no baseline (--baseline)"))
    targets.append((gz / fast >= 0.42, f"the tool's decoder at least 0.42 x gzip -d over the corpus: {gz / fast:.2f} x"))
    targets.append((not slower, f"the tool's decoder faster than bzip2 -d on every file: not faster on "
                                f"{', '.join(slower) or 'no file'} (closest: {closest}, "
                                f"{dtime['bzip2 -9'][closest] / fast_dtime[closest]:.2f} x)"))

    if shutil.which("valgrind"):
        print(f"\ninstructions executed to expand the {best} streams (valgrind; free of the machine's noise):")
        print(f"  {'file':26}{'fast':>13}{'stub':>13}" + (f"{base:>13}" if args.baseline else ""))
        counts = {"fast": 0, "stub": 0, "before": 0}
        for name, path, _ in files:
            size = str(os.path.getsize(path))
            out = os.path.join(work, f"{name}.{best}")
            row = {"fast": instructions([codec, "expand-fast", out, os.devnull, size]),
                   "stub": instructions([codec, "expand", out, os.devnull, size])}
            if args.baseline:
                row["before"] = instructions([args.baseline, "expand", out, os.devnull, size])
            for k, v in row.items():
                counts[k] += v
            print(f"  {name:26}" + "".join(f"{row[k]:>13,}" for k in row))
        print(f"  over the corpus: the fast decoder executes {counts['stub'] / counts['fast']:.2f} x fewer instructions"
              f" than the stub's" + (f", {counts['before'] / counts['fast']:.2f} x fewer than {base}'s"
                                     if args.baseline else ""))

    stub_size = os.path.getsize(stub)
    targets.append((stub_size <= 16384, f"the stub no larger than 16,384 bytes: {stub_size:,}"))
    targets.append((text < 12184, f"the stub's code (.text) smaller than 12,184 bytes: {text:,}"))
    ratio, same = parallel(args, veltrane, stub, files, levels[-1], work)
    targets.append((ratio >= 1.8 and same, f"packing the corpus at level {levels[-1]} at least 1.8 x faster with 2 jobs"
                                           f" than with 1, the same bytes: {ratio:.2f} x, "
                                           + ("the same bytes" if same else "DIFFERENT BYTES")))
    scaling(args, veltrane, stub, work)
    if args.release_bin:
        targets.append(release_build(args, veltrane, stub, files, work))
    else:
        targets.append((None, "the README's build as fast as the preset's: not measured (--release-bin)"))

    print(f"\nload average at the end: {load_average()} (at the start: {args.load_at_start})")
    print("targets in this run:")
    verdicts = {True: "holds ", False: "MISSED", None: "n/a   "}
    for holds, what in targets:
        print(f"  {verdicts[holds]}  {what}")


def instructions(argv):
    """Instructions the process executes, counted by valgrind."""
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    for line in proc.stderr.decode(errors="replace").splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1].strip())
    return 0


def pe_section(path, name):
    """Size of a PE section's contents (its virtual size), or 0."""
    import struct
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(count):
        entry = table + 40 * i
        if data[entry:entry + 8].rstrip(b"\0") == name:
            return struct.unpack_from("<I", data, entry + 8)[0]
    return 0


def parallel(args, veltrane, stub, files, level, work):
    """Packs the whole corpus as one installer with 1 and with 2 jobs; returns
    the median ratio of the times and whether the bytes are the same."""
    # The saver first: pack installs the first file as the screen saver and
    # refuses one that is no Windows program.
    paths = sorted((p for _, p, _ in files), key=lambda p: not p.endswith(".scr"))
    force = [] if paths and paths[0].endswith(".scr") else ["--force"]
    outs = {}
    samples = {1: [], 2: []}
    # In turns, so that a change in the machine's load hits both alike.
    for _ in range(max(1, args.runs)):
        for jobs in (1, 2):
            out = os.path.join(work, f"corpus-{jobs}.exe")
            argv = [veltrane, "pack", "-q", "--stub", stub, "--name", "Korpus", "--level", str(level),
                    "--jobs", str(jobs), "-o", out] + force + paths
            t = run_timed(argv)[0]
            samples[jobs].append(t)
            outs[jobs] = open(out, "rb").read()
    times = {j: statistics.median(v) for j, v in samples.items()}
    ratio = statistics.median(a / b for a, b in zip(samples[1], samples[2]))
    same = "identical bytes" if outs[1] == outs[2] else "DIFFERENT BYTES"
    print(f"\npacking the corpus as one installer at level {level} (processes, wall clock, medians):"
          f" 1 job {times[1]:.2f} s, 2 jobs {times[2]:.2f} s: {ratio:.2f} x faster (median of the"
          f" pairs); {same}")
    return ratio, outs[1] == outs[2]


def release_build(args, veltrane, stub, files, work):
    """Packs the corpus at level 9 on one core with the preset's veltrane and
    with the README's (--release-bin), in turns; returns the target: the
    README's build takes at most 1.15 x the preset's CPU time."""
    release = os.path.join(args.release_bin, "veltrane")
    if not os.path.exists(release):
        return (False, f"the README's build as fast as the preset's: {release} is missing")
    paths = sorted((p for _, p, _ in files), key=lambda p: not p.endswith(".scr"))
    force = [] if paths and paths[0].endswith(".scr") else ["--force"]

    def pack(tool, name):
        out = os.path.join(work, f"release-{name}.exe")
        return ([tool, "pack", "-q", "--stub", stub, "--name", "Korpus", "--level", "9", "--jobs", "1",
                 "-o", out] + force + paths, None, None)

    times = median_times({"preset": pack(veltrane, "preset"), "readme": pack(release, "readme")}, args.runs)
    ratio = times["readme"] / times["preset"]
    print(f"\npack --level 9 of the corpus on one core (processes, CPU time, medians): the preset's build"
          f" {times['preset']:.2f} s, the README's ({release}) {times['readme']:.2f} s: {ratio:.2f} x")
    return (ratio <= 1.15, f"the README's build packs at level 9 within 1.15 x the preset's CPU time: {ratio:.2f} x")


def scaling(args, veltrane, stub, work):
    print("\npacking and testing a payload of N MB (time; peak RSS, of it mapped file pages"
          " excluded: peak anonymous memory):")
    sizes = [1, 10] if args.quick else [1, 10, 100]
    import random
    r = random.Random(7)
    block = bytes(r.getrandbits(8) for _ in range(1 << 16))
    text = (b"Ein Bildschirmschoner zeigt Bilder, solange niemand arbeitet. " * 1100)[: 1 << 16]
    for mb in sizes:
        saver = os.path.join(work, f"scale-{mb}.scr")
        with open(saver, "wb") as f:
            for i in range(mb * 16):  # 64 KiB pieces, half random, half text
                f.write(block if i % 2 else text)
        out = os.path.join(work, f"scale-{mb}.exe")
        # --force: the payload is data, not a Windows program.
        t_pack, rss_pack, anon_pack = run_sampled([veltrane, "pack", "-q", "--force", "--stub", stub,
                                                   "--name", "Skalierung", "-o", out, saver])
        t_test, rss_test, anon_test = run_sampled([veltrane, "test", "-q", out])
        print(f"  {mb:>4} MB   pack {t_pack:7.2f} s {rss_pack / 1024:7.1f} MiB {anon_pack / 1024:7.1f} MiB   "
              f"test {t_test:7.2f} s {rss_test / 1024:7.1f} MiB {anon_test / 1024:7.1f} MiB")
        os.remove(out)
        os.remove(saver)


if __name__ == "__main__":
    main()
