"""The end-to-end cases: real installers, packed by `veltrane pack`, run
under Wine while the UI driver plays the user. Each case checks what the
user saw (exact German texts, buttons, icons, placement), what was written
(files byte for byte, system.ini, the registry) and the exit code.
"""
import os
import re
import shutil
import subprocess
from pathlib import Path

from installer_run import InstallerRun, make_inputs, pack, small_filesystem

WINDOWS = "C:\\windows"  # what Wine reports as the Windows directory
DESKTOP_KEY = "Control Panel\\Desktop"
SAVER_CAPTION = "Veltrane-Beispielschoner"
ORDER_CAPTION = "Bestellinformation f\u00fcr Veltrane"
ORDER_TEXTS = ["*** VELTRANE ***", "TM", "Dieses Programm wurde erzeugt mit:",
               "Keine Programmierkenntnisse n\u00f6tig!",
               "Kostenlose Bildschirmschoner gibt's bei:"]
DAMAGED_CAPTION = "Installationsdatei besch\u00e4digt"
DAMAGED_TEXT = ("Die Installationsdatei ist besch\u00e4digt oder unvollst\u00e4ndig. "
                "Bitte laden Sie sie erneut herunter.")


def not_written_text(path):
    return (f"Die Datei {path} konnte nicht geschrieben werden. Die Installation wurde "
            "abgebrochen, es wurde nichts ver\u00e4ndert.")


class CaseFailed(AssertionError):
    pass


class Checks:
    """Collects every failed check of a case, so one run reports them all."""

    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}:\n    expected {expected!r}\n    actual   {actual!r}")

    def true(self, what, condition, detail=""):
        if not condition:
            self.failures.append(what + (f": {detail}" if detail else ""))


# Expected texts --------------------------------------------------------------

def thousands(number):
    return f"{number:,}"


def caption(name):
    return f"Installation des Bildschirmschoners {name}"


def confirm_text(saver_file, name, required):
    return (f"Dieses Programm installiert {saver_file} ({name} Bildschirmschoner) nach "
            f"{WINDOWS.upper()} und macht diesen zu Ihrem Standard-Bildschirmschoner. "
            f"Die Installation ben\u00f6tigt {thousands(required)} Byte.")


def finish_text(folder_base):
    return ("Installation beendet!\r\n\r\nDie Datendateien wurden in das Verzeichnis "
            f"{WINDOWS}\\PELLIVAR\\VELTRANE\\{upper_ascii(folder_base)} kopiert.")


def overwrite_text(candidate):
    return (f"Auf Ihrem Computer ist bereits ein Bildschirmschoner mit dem Namen {candidate} "
            "vorhanden. Soll dieser ersetzt werden?")


def rename_text(installer_name):
    return ("Wenn Sie den Namen der .SCR-Datei \u00e4ndern m\u00f6chten, m\u00fcssen Sie nur die "
            f"Installationsdatei {installer_name} umbenennen und diese dann erneut ausf\u00fchren.")


def upper_ascii(text):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in text)


def saver_base(installer):
    return upper_ascii(installer.split(".")[0])


def folder_base(installer):
    return installer.rsplit(".", 1)[0]


# Transcript helpers ----------------------------------------------------------

def answered(transcript):
    """The windows that wanted an answer, in order."""
    return [w for w in transcript["windows"] if w["buttons"]]


def button_ids(window):
    return [b["id"] for b in window["buttons"]]


def expect_box(checks, label, window, caption_, text, icon, buttons):
    """A message box: caption, its one text, icon and button ids."""
    if window is None:
        checks.true(f"{label}: the window was not shown", False)
        return
    checks.equal(f"{label}: caption", window["caption"], caption_)
    checks.equal(f"{label}: text", window["texts"], [text])
    checks.equal(f"{label}: icon", window["icon"], icon)
    checks.equal(f"{label}: buttons", button_ids(window), buttons)
    checks.true(f"{label}: the answer was taken", window["answerTaken"])


def expect_window_count(checks, transcript, count):
    windows = answered(transcript)
    checks.equal("windows that asked the user", len(windows), count)
    return windows + [None] * (count - len(windows))


# Files -------------------------------------------------------------------------

def find_ci(root: Path, relative: str):
    """The path under root whose parts match `relative` (backslashes)
    without regard to case, as Windows finds it; None when missing."""
    path = root
    for part in relative.split("\\"):
        if not path.is_dir():
            return None
        matches = [child for child in path.iterdir() if child.name.lower() == part.lower()]
        if not matches:
            return None
        path = matches[0]
    return path


def installed_targets(installer, inputs, first_number):
    """(input path, target path relative to the Windows folder) per entry."""
    base = folder_base(installer)
    folder = f"PELLIVAR\\VELTRANE\\{base}"
    targets = [(inputs.saver, saver_base(installer) + ".SCR"),
               (inputs.data, f"{folder}\\{base}.DAT")]
    for index, (path, extension) in enumerate(inputs.numbered):
        extension = extension if extension else path.suffix
        targets.append((path, f"{folder}\\FILE{first_number + index:04d}{extension}"))
    return targets


def expect_installed(checks, run, installer, inputs, first_number):
    for source, target in installed_targets(installer, inputs, first_number):
        found = find_ci(run.windows_dir, target)
        if found is None:
            checks.true(f"installed {target}", False, "missing")
            continue
        checks.true(f"{target} holds exactly {source.name}", found.read_bytes() == source.read_bytes(),
                    f"{found.stat().st_size} bytes, input {source.stat().st_size} bytes")
    # Names exactly as the installer makes them (the file system keeps case).
    saver = find_ci(run.windows_dir, saver_base(installer) + ".SCR")
    if saver is not None:
        checks.equal("saver file name", saver.name, saver_base(installer) + ".SCR")


def expect_nothing_written(checks, run):
    checks.equal("files changed under C:\\windows", run.changes(), [])
    checks.equal("system.ini", run.system_ini(), run.system_ini_before)


def expect_registered(checks, run, installer):
    boot = run.system_ini().get("boot", {})
    registered = boot.get("scrnsave.exe")
    long_path = f"{WINDOWS}\\{saver_base(installer)}.SCR"
    if saver_base(installer).isascii():
        checks.equal("system.ini [boot] SCRNSAVE.EXE", registered, long_path)
    else:
        # The short form of a name with other than ASCII letters is one the
        # file system makes up (C:\windows\GR__~QOP.SCR under Wine).
        checks.true("system.ini [boot] SCRNSAVE.EXE is the saver's short path",
                    registered is not None and re.fullmatch(
                        r"C:\\windows\\[!-~]{1,8}\.SCR", registered) is not None and
                    "~" in registered, repr(registered))
    checks.equal("screen saving switched on (ScreenSaveActive)",
                 run.user_registry(DESKTOP_KEY, "ScreenSaveActive"), "1")


def expect_stopped_part_way(checks, transcript, name, candidate, saver_file, inputs, failed):
    """An installation over an older saver that stopped part way: the
    overwrite question (answered Yes), the confirmation (OK), then the
    message that `failed` (relative to the Windows folder) could not be
    written and nothing was changed, in place of the finish text; no order
    panel, no saver started, exit code 1."""
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 1)
    question, confirm, incomplete = expect_window_count(checks, transcript, 3)
    expect_box(checks, "overwrite question", question, "Bildschirmschoner \u00fcberschreiben?",
               overwrite_text(candidate), "question", [6, 7])
    expect_box(checks, "confirmation", confirm, caption(name),
               confirm_text(saver_file, name, inputs.required_bytes()), "information", [1, 2])
    expect_box(checks, "not-written message", incomplete, caption(name),
               not_written_text(f"{WINDOWS}\\{failed}"), "exclamation", [1])


# Scenarios ---------------------------------------------------------------------

def full_install(ctx, run, installer, name, order_answer, first_number=9, big=False, decoy=False,
                 packer=None):
    """Confirm, install, close the order panel with `order_answer`, then
    the installed saver shows its settings window. With `decoy`, another
    program of the saver's file name lies beside the installer, where a
    search by bare file name would find it first. `packer` makes the
    installer in place of `veltrane pack`."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs", big=big)
    packed = (packer or pack)(ctx.bin_dir, inputs, run.case_dir / "installer.exe", name, first_number)
    entries = ctx.list_entries(packed)
    checks.true("the installer holds stored and compressed entries",
                {"stored", "compressed"} <= set(entries), f"entries: {entries}")
    program = run.place_installer(packed, installer)
    if decoy:
        run.place_installer(ctx.bin_dir / "veltrane-msgbox-probe.exe", saver_base(installer) + ".SCR")
    transcript = run.drive(program, ["ok", "ok", order_answer, "ok"])
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 0)

    confirm, finish, order, settings = expect_window_count(checks, transcript, 4)
    saver_file = saver_base(installer) + ".SCR"
    expect_box(checks, "confirmation", confirm, caption(name),
               confirm_text(saver_file, name, inputs.required_bytes()), "information", [1, 2])
    expect_box(checks, "finish message", finish, caption(name), finish_text(folder_base(installer)),
               "exclamation", [1])
    if order:
        checks.equal("order panel: caption", order["caption"], ORDER_CAPTION)
        checks.equal("order panel: fixed texts", [t for t in order["texts"] if t in ORDER_TEXTS],
                     ORDER_TEXTS)
        checks.equal("order panel: buttons", button_ids(order), [1])
        # The five fixed lines, the web address and the postal address.
        checks.equal("order panel: number of texts", len(order["texts"]), 7)
        checks.true("order panel: centred on the screen", order["centred"], str(order["rect"]))
        checks.true("order panel: closed by " + order_answer, order["answerTaken"])
    for window in (confirm, finish, order):
        if window:
            checks.true(f"\"{window['caption']}\" belongs to the installer", window["ownProgram"])
    if settings:
        checks.equal("saver settings: caption", settings["caption"], SAVER_CAPTION)
        checks.equal("the started saver", settings["process"].lower(),
                     f"{WINDOWS}\\{saver_file}".lower())
        base = folder_base(installer)
        text = settings["texts"][0] if settings["texts"] else ""
        checks.true("the saver found its data file", (
            f"Daten: {WINDOWS}\\PELLIVAR\\VELTRANE\\{base}\\{base}.DAT").lower() in text.lower(), text)
        checks.true("the saver read its numbered text file", "Willkommen" in text, text)

    # The driver catches a dialog from the moment it is complete, so even the
    # shortest extraction shows in the transcript.
    extraction = [w for w in transcript["windows"] if not w["buttons"] and w["ownProgram"]]
    checks.true("the extraction dialog was seen", bool(extraction))
    for window in extraction:
        checks.equal("extraction dialog: caption", window["caption"], caption(name))
        checks.equal("extraction dialog: texts", window["texts"],
                     ["Installation", "Bitte warten...", f"{name} Bildschirmschoner"])
        checks.true("extraction dialog: centred on the screen", window["centred"], str(window["rect"]))
        hidden = [(c["id"], c["visible"]) for c in window["controls"] if c["class"].lower() == "button"]
        checks.equal("extraction dialog: its OK and Cancel buttons are hidden", hidden,
                     [(1, False), (2, False)])

    expect_installed(checks, run, installer, inputs, first_number)
    expect_registered(checks, run, installer)
    return checks


def cancel_at_confirmation(ctx, run, answer):
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Abendrot", 1)
    transcript = run.drive(run.place_installer(packed, "Abendrot.exe"), [answer])
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 0)
    (confirm,) = expect_window_count(checks, transcript, 1)
    expect_box(checks, "confirmation", confirm, caption("Abendrot"),
               confirm_text("ABENDROT.SCR", "Abendrot", inputs.required_bytes()), "information", [1, 2])
    expect_nothing_written(checks, run)
    return checks


def existing_saver(ctx, run, replace):
    """A saver of the same name is there already: Yes replaces it, No shows
    the rename hint and writes nothing."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Sternschnuppe", 0)
    old = b"an older screen saver\r\n" * 100
    (run.windows_dir / "SETUP.SCR").write_bytes(old)
    program = run.place_installer(packed, "setup.exe")
    answers = ["yes", "ok", "ok", "ok", "ok"] if replace else ["no", "ok"]
    transcript = run.drive(program, answers)
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 0)
    windows = expect_window_count(checks, transcript, len(answers))
    # The check names the installer's base in its own case.
    expect_box(checks, "overwrite question", windows[0], "Bildschirmschoner \u00fcberschreiben?",
               overwrite_text("setup.SCR"), "question", [6, 7])
    if replace:
        expect_box(checks, "confirmation", windows[1], caption("Sternschnuppe"),
                   confirm_text("SETUP.SCR", "Sternschnuppe", inputs.required_bytes()),
                   "information", [1, 2])
        expect_box(checks, "finish message", windows[2], caption("Sternschnuppe"),
                   finish_text("setup"), "exclamation", [1])
        expect_installed(checks, run, "setup.exe", inputs, 0)
        expect_registered(checks, run, "setup.exe")
    else:
        expect_box(checks, "rename hint", windows[1], "Installationsdatei umbenennen",
                   rename_text("setup.EXE"), "information", [1])
        checks.equal("the old saver is untouched", (run.windows_dir / "SETUP.SCR").read_bytes(), old)
        expect_nothing_written(checks, run)
    return checks


def damaged_installer(ctx, run, damage):
    """A damaged installer shows one message, writes nothing and ends with
    exit code 1."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Korallen", 1)
    data = bytearray(packed.read_bytes())
    damaged = run.case_dir / "damaged.exe"
    damaged.write_bytes(damage(data, inputs))
    transcript = run.drive(run.place_installer(damaged, "Korallen.exe"), ["ok"])
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 1)
    (message,) = expect_window_count(checks, transcript, 1)
    expect_box(checks, "damage message", message, DAMAGED_CAPTION, DAMAGED_TEXT, "exclamation", [1])
    expect_nothing_written(checks, run)
    return checks


def cut_last_entry(data, inputs):
    """The download broke off inside the last entry's data."""
    return bytes(data[:len(data) - 1000])


def cut_after_catalogue_start(data, inputs):
    """Only the stub and the start of the payload arrived: the file ends
    inside the payload's data."""
    return bytes(data[:len(data) - inputs.required_bytes() // 2])


def signed_installer(ctx, run):
    """An installer signed with Authenticode after packing still installs
    and still passes `veltrane test`."""
    checks = Checks()
    if not shutil.which("osslsigncode") or not shutil.which("openssl"):
        raise CaseFailed("osslsigncode and openssl are needed: run scripts/setup.sh")
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Leuchtturm", 3)
    key, cert = run.case_dir / "signer.key", run.case_dir / "signer.crt"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=Veltrane e2e throwaway signer", "-keyout", str(key),
                    "-out", str(cert)], check=True, capture_output=True)
    signed = run.case_dir / "signed.exe"
    signed.unlink(missing_ok=True)
    sign = subprocess.run(["osslsigncode", "sign", "-certs", str(cert), "-key", str(key),
                           "-n", "Leuchtturm", "-in", str(packed), "-out", str(signed)],
                          capture_output=True, text=True)
    if sign.returncode != 0:
        raise CaseFailed("osslsigncode sign failed:\n" + sign.stdout + sign.stderr)
    checks.true("the signature was appended", signed.stat().st_size > packed.stat().st_size)
    tested = subprocess.run([str(ctx.bin_dir / "veltrane"), "test", str(signed)],
                            capture_output=True, text=True)
    checks.equal("veltrane test of the signed installer: exit code", tested.returncode, 0)
    if tested.returncode != 0:
        checks.failures.append("veltrane test said:\n" + tested.stdout + tested.stderr)

    transcript = run.drive(run.place_installer(signed, "Leuchtturm.exe"), ["ok", "ok", "ok", "ok"])
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 0)
    confirm, finish, _, _ = expect_window_count(checks, transcript, 4)
    expect_box(checks, "confirmation", confirm, caption("Leuchtturm"),
               confirm_text("LEUCHTTURM.SCR", "Leuchtturm", inputs.required_bytes()),
               "information", [1, 2])
    expect_box(checks, "finish message", finish, caption("Leuchtturm"), finish_text("Leuchtturm"),
               "exclamation", [1])
    expect_installed(checks, run, "Leuchtturm.exe", inputs, 3)
    return checks


def blocked_target(ctx, run):
    """A target that cannot be written (a folder stands where the data file
    goes) while an older saver of the same name is installed: the user is
    told the installation is incomplete instead of the finish text, no order
    panel, no saver started, exit code 1; the old saver, system.ini and the
    rest of the Windows folder stay exactly as they were."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Ebbe", 1)
    blocker = run.windows_dir / "PELLIVAR" / "VELTRANE" / "Ebbe" / "Ebbe.DAT"
    blocker.mkdir(parents=True)
    old = b"an older screen saver\r\n" * 100
    (run.windows_dir / "EBBE.SCR").write_bytes(old)
    transcript = run.drive(run.place_installer(packed, "Ebbe.exe"), ["yes", "ok", "ok"])
    expect_stopped_part_way(checks, transcript, "Ebbe", "Ebbe.SCR", "EBBE.SCR", inputs,
                            "PELLIVAR\\VELTRANE\\Ebbe\\Ebbe.DAT")
    checks.equal("the old saver is untouched", (run.windows_dir / "EBBE.SCR").read_bytes(), old)
    expect_nothing_written(checks, run)
    return checks


def put_back(ctx, run):
    """Old files at the saver, the data file and the first numbered file, a
    folder where the last numbered file goes: the data file and the first
    numbered file are replaced before the folder stops the run, and are put
    back byte for byte; no new, temporary or set-aside file stays, the old
    saver and system.ini stay as they were, exit code 1."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Flut", 1)
    targets = [target for _, target in installed_targets("Flut.exe", inputs, 1)]
    for number, target in enumerate(targets[:-1]):
        path = run.windows_dir / target.replace("\\", "/")
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(f"old file {number}\r\n".encode() * 50)
    (run.windows_dir / targets[-1].replace("\\", "/")).mkdir()
    transcript = run.drive(run.place_installer(packed, "Flut.exe"), ["yes", "ok", "ok"])
    expect_stopped_part_way(checks, transcript, "Flut", "Flut.SCR", "FLUT.SCR", inputs, targets[-1])
    expect_nothing_written(checks, run)
    return checks


def whole_pages(size):
    return -(-size // 4096) * 4096


def disk_full(ctx, run):
    """The data folder lies on a small filesystem that fills up while the
    last (large) numbered file is written; an older SEA.SCR is installed and
    system.ini names another saver. The free-space check, which measures
    drive C:, lets the run go on; the user is told the installation is
    incomplete, naming that file, exit code 1; the old saver, system.ini and
    the Windows folder stay as they were, and the small filesystem is left
    empty: no data or numbered file, no temporary file, no folder."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs", big=True)
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Sea World", 9)
    targets = [target for _, target in installed_targets("Sea.World.exe", inputs, 9)]
    data_files = inputs.paths()[1:]
    last = data_files[-1].stat().st_size
    checks.true("the last data file is large enough to fill the filesystem part-way", last > 65536)
    # Room for every data file but the last, and for half of the last.
    size = sum(whole_pages(path.stat().st_size) for path in data_files[:-1]) + whole_pages(last // 2)
    old = b"the user's own saver\r\n" * 100
    (run.windows_dir / "SEA.SCR").write_bytes(old)
    ini = run.windows_dir / "system.ini"
    text = ini.read_bytes().decode("cp1252") if ini.exists() else ""
    ini.write_bytes((text.rstrip("\r\n") + "\r\n[boot]\r\nSCRNSAVE.EXE=C:\\windows\\OTHER.SCR\r\n")
                    .lstrip("\r\n").encode("cp1252"))
    program = run.place_installer(packed, "Sea.World.exe")
    with small_filesystem(run.prefix.tmp / "small-disk", size) as disk:
        (run.windows_dir / "PELLIVAR").symlink_to(disk, target_is_directory=True)
        transcript = run.drive(program, ["yes", "ok", "ok"])
        left = sorted(str(path.relative_to(disk)) for path in disk.rglob("*"))
    expect_stopped_part_way(checks, transcript, "Sea World", "SEA.SCR", "SEA.SCR", inputs,
                            targets[-1])
    checks.equal("the old saver is untouched", (run.windows_dir / "SEA.SCR").read_bytes(), old)
    checks.equal("system.ini still names the other saver",
                 run.system_ini().get("boot", {}).get("scrnsave.exe"), "C:\\windows\\OTHER.SCR")
    checks.equal("left on the small filesystem", left, [])
    expect_nothing_written(checks, run)
    return checks


def other_saver_name(ctx, run):
    """Sea.World.exe installs SEA.SCR: an existing SEA.SCR is asked about by
    that name, and No keeps it and writes nothing."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Sea World", 9)
    old = b"the user's own saver\r\n" * 100
    (run.windows_dir / "SEA.SCR").write_bytes(old)
    transcript = run.drive(run.place_installer(packed, "Sea.World.exe"), ["no", "ok"])
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 0)
    question, hint = expect_window_count(checks, transcript, 2)
    expect_box(checks, "overwrite question", question, "Bildschirmschoner \u00fcberschreiben?",
               overwrite_text("SEA.SCR"), "question", [6, 7])
    expect_box(checks, "rename hint", hint, "Installationsdatei umbenennen",
               rename_text("Sea.World.EXE"), "information", [1])
    checks.equal("the old saver is untouched", (run.windows_dir / "SEA.SCR").read_bytes(), old)
    expect_nothing_written(checks, run)
    return checks


def two_at_once(ctx, run):
    """Two copies of Sea.World.exe, in two folders, run at the same time over
    an old SEA.SCR: each writes its own temporary files, so both finish and
    every installed file is whole; the second to replace SEA.SCR, which the
    first replaced meanwhile, asks again. Enter answers whatever box comes next
    (Yes to the question, OK to the others), in whichever order the two
    installers show them."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs", big=True)
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Sea World", 9)
    (run.windows_dir / "SEA.SCR").write_bytes(b"old" * 1000)
    first = run.place_installer(packed, "Sea.World.exe")
    other = run.prefix.drive_c / "Inst2"
    other.mkdir()
    shutil.copyfile(packed, other / "Sea.World.exe")
    # Each installer asks about the old SEA.SCR; the one whose saver moves in
    # second finds SEA.SCR changed since and asks again.
    transcript = run.drive(first, ["enter"] * 11, also="C:\\Inst2\\Sea.World.exe")
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("first installer's exit code", transcript["exitCode"], 0)
    windows = answered(transcript)
    finished = [w for w in windows if w["texts"] == [finish_text("Sea.World")]]
    checks.equal("both installers finished", len(finished), 2)
    checks.equal("two questions and one asked again",
                 len([w for w in windows if w["texts"] == [overwrite_text("SEA.SCR")]]), 3)
    checks.equal("no installer reported a file it could not write",
                 [w["texts"] for w in windows
                  if "nicht geschrieben" in " ".join(w["texts"])], [])
    expect_installed(checks, run, "Sea.World.exe", inputs, 9)
    expect_registered(checks, run, "Sea.World.exe")
    leftovers = [p.name for p in run.windows_dir.rglob("~VLT*")]
    checks.equal("temporary files left", leftovers, [])
    return checks


# The process id both runs of a kill case give the installer: above the ids
# a fresh Wine hands out before the installer starts, so that the driver can
# take the ones below it first.
KILLED_PROCESS_ID = 2048


def killed(ctx, run, during):
    """Sea.World.exe over an older installation (its saver, registered, and
    its data file), its process ended at once
    (as by a crash, a power cut or the task manager) `during` its writes (as
    soon as its journal appears, before the first file is written) or its
    moves (at the question that comes again when another program replaced
    SEA.SCR meanwhile: the data files are in place then, the old ones set
    aside). system.ini names a whole saver all the while. Then the same
    installer runs again, under a fresh Wine (as after a reboot) and with the
    killed one's process id, so that the names of its temporary files are
    those the killed run left: it settles what was left before its question
    and installs cleanly, leaving no temporary, set-aside or journal file."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs", big=True)
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Sea World", 9)
    old_saver = b"MZ the older saver" * 500
    (run.windows_dir / "SEA.SCR").write_bytes(old_saver)
    old_data = run.windows_dir / "PELLIVAR" / "VELTRANE" / "Sea.World" / "Sea.World.DAT"
    old_data.parent.mkdir(parents=True)
    old_data.write_bytes(b"older data\r\n" * 300)
    with open(run.windows_dir / "system.ini", "ab") as ini:
        ini.write(f"\r\n[boot]\r\nSCRNSAVE.EXE={WINDOWS}\\SEA.SCR\r\n".encode())
    program = run.place_installer(packed, "Sea.World.exe")
    whole = [old_saver, inputs.saver.read_bytes()]
    if during == "writes":
        # Killed once its journal stands, which it does from before the first
        # file is written to after the last move; should the extraction be
        # over before the driver sees it, the kill comes at the finish message.
        transcript = run.drive(program, ["yes", "ok", "kill"],
                               kill_when=f"{WINDOWS}\\~VLJ*", process_id=KILLED_PROCESS_ID)
    else:
        other = run.prefix.drive_c / "Inst" / "other.scr"
        other.write_bytes(b"MZ another installer's saver" * 400)
        whole.append(other.read_bytes())
        transcript = run.drive(program, ["yes", "ok", "kill"],
                               meanwhile=f"cmd /c copy /y C:\\Inst\\other.scr {WINDOWS}\\SEA.SCR",
                               process_id=KILLED_PROCESS_ID)
        asked = answered(transcript)
        checks.equal("asked again before SEA.SCR, changed meanwhile, is replaced",
                     [w["texts"] for w in asked[2:]], [[overwrite_text("SEA.SCR")]])
    checks.equal("first run: the process id asked for",
                 (transcript["processId"], transcript["error"]), (KILLED_PROCESS_ID, ""))
    checks.equal("installer ended by the kill (exit code)", transcript["exitCode"], 255)
    killed_id = transcript["processId"]
    registered = run.system_ini().get("boot", {}).get("scrnsave.exe", "")
    saver = find_ci(run.windows_dir, registered.split("\\")[-1]) if registered else None
    checks.true("after the kill system.ini names a whole saver",
                saver is not None and saver.read_bytes() in whole, repr(registered))
    left = sorted(p.name for p in run.windows_dir.rglob("~VL*"))
    if during == "moves":
        checks.true("the killed run left its journal and the old data file set aside",
                    any(n.startswith("~VLJ") for n in left) and
                    any(n.startswith("~VLO") for n in left), str(left))
    print(f"{during}: the killed run left {left}")
    run.prefix.stop()

    transcript = run.drive(program, ["yes", "ok", "ok", "ok", "ok"], process_id=killed_id)
    checks.equal("second run: driver result",
                 (transcript["result"], transcript["error"]), ("complete", ""))
    checks.equal("second run: exit code", transcript["exitCode"], 0)
    checks.equal("second run: the killed run's process id", transcript["processId"], killed_id)
    question = answered(transcript)[:1]
    checks.equal("second run: the question names SEA.SCR",
                 [w["texts"] for w in question], [[overwrite_text("SEA.SCR")]])
    expect_installed(checks, run, "Sea.World.exe", inputs, 9)
    expect_registered(checks, run, "Sea.World.exe")
    checks.equal("temporary, set-aside and journal files left",
                 sorted(p.name for p in run.windows_dir.rglob("~VL*")), [])
    return checks


def swapped_installer(ctx, run):
    """While the installer asks for confirmation, after its checks, another
    process of the same user tries to rename it and put another installer in
    its place. The running installer holds its file: the rename is refused,
    and what is installed is the file that was checked."""
    checks = Checks()
    inputs = make_inputs(ctx.bin_dir, run.case_dir / "inputs")
    packed = pack(ctx.bin_dir, inputs, run.case_dir / "installer.exe", "Tang", 1)
    other_inputs = make_inputs(ctx.bin_dir, run.case_dir / "other-inputs")
    other_inputs.saver.write_bytes(b"MZ not the saver that was checked" * 300)
    other = pack(ctx.bin_dir, other_inputs, run.case_dir / "other.exe", "Tang", 1)
    program = run.place_installer(packed, "Tang.exe")
    run.place_installer(other, "other.exe")
    swap = ("C:\\windows\\system32\\cmd.exe /c move /y C:\\Inst\\Tang.exe C:\\Inst\\moved.exe & "
            "copy /y C:\\Inst\\other.exe C:\\Inst\\Tang.exe")
    transcript = run.drive(program, ["ok", "ok", "ok", "ok"], meanwhile=swap)
    checks.equal("driver result", transcript["result"], "complete")
    checks.equal("installer exit code", transcript["exitCode"], 0)
    installed = find_ci(run.windows_dir, "TANG.SCR")
    checks.true("the checked saver is installed, not the swapped one",
                installed is not None and installed.read_bytes() == inputs.saver.read_bytes())
    checks.equal("the running installer could not be renamed or replaced",
                 (run.prefix.drive_c / "Inst" / "Tang.exe").read_bytes(), packed.read_bytes())
    return checks


def flip_one_bit(data, inputs):
    """One bit of the last entry's data flipped after packing."""
    data[len(data) - 100] ^= 0x10
    return bytes(data)


def driver_probe(ctx, run):
    """The UI driver against a program of known message boxes: texts from
    Windows-1252, icons, buttons, and every kind of answer reaching the box
    as the answer the program gets back."""
    checks = Checks()
    program = run.place_installer(ctx.bin_dir / "veltrane-msgbox-probe.exe", "probe.exe")
    transcript = run.drive(program, ["close", "no", "escape", "enter"], timeout=120)
    checks.equal("driver result", transcript["result"], "complete")
    boxes = expect_window_count(checks, transcript, 4)
    expected = [
        ("Probe eins", "Gr\u00fc\u00dfe aus der Probe.\r\n\r\nZweite Zeile mit \u00e4\u00f6\u00fc.",
         "information", [1, 2]),
        ("Probe zwei", "Soll die Probe weiterlaufen?", "question", [6, 7]),
        ("Probe drei", "Achtung: Datentr\u00e4ger voll", "exclamation", [1, 2]),
        ("Probe vier", "Fehler", "error", [1]),
    ]
    for number, (box, (caption_, text, icon, buttons)) in enumerate(zip(boxes, expected), 1):
        expect_box(checks, f"box {number}", box, caption_, text, icon, buttons)
    # Close box and Escape give IDCANCEL (2), No IDNO (7), Enter the default
    # button IDOK (1); the probe packs them into its exit code.
    checks.equal("answers the probe got", transcript["exitCode"], 2 | 7 << 4 | 2 << 8 | 1 << 12)
    return checks


def studio_pack(bin_dir, inputs, output, name, first_number):
    """The installer as the Studio's page makes it: the same files and
    settings entered in the page in headless Chromium, the download saved."""
    script = Path(__file__).resolve().parents[2] / "studio" / "pack_in_page.mjs"
    args = ["node", str(script), "--out", str(output), "--name", name,
            "--first-number", str(first_number), str(inputs.saver), str(inputs.data)]
    for path, extension in inputs.numbered:
        if extension:
            args += ["--ext", extension]
        args.append(str(path))
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            env={**os.environ, "VELTRANE_BIN": str(bin_dir)})
    if result.returncode != 0:
        raise AssertionError(f"packing in the Studio failed ({result.returncode}):\n{result.stdout}")
    return output


# name: (what it shows, function(ctx, run) -> Checks)
CASES = {
    "driver.probe": ("the UI driver reads and answers known message boxes", driver_probe),
    "install.sea-world": ("Sea.World.exe: stored and compressed entries, numbered files from 9, "
                          "order panel closed with OK, both dialogs centred",
                          lambda ctx, run: full_install(ctx, run, "Sea.World.exe", "Sea World",
                                                        "ok", first_number=9, big=True)),
    "install.setup-escape": ("setup.exe: order panel closed with Escape; the installed saver, "
                             "not a SETUP.SCR beside the installer, is started",
                             lambda ctx, run: full_install(ctx, run, "setup.exe", "Sternschnuppe",
                                                           "escape", first_number=0, decoy=True)),
    "install.close-box": ("Riff.exe: order panel closed with its close box",
                          lambda ctx, run: full_install(ctx, run, "Riff.exe", "Riff", "close",
                                                        first_number=9998)),
    "cancel.button": ("Cancel at the confirmation writes nothing, exit code 0",
                      lambda ctx, run: cancel_at_confirmation(ctx, run, "cancel")),
    "cancel.escape": ("Escape at the confirmation writes nothing, exit code 0",
                      lambda ctx, run: cancel_at_confirmation(ctx, run, "escape")),
    "existing.yes": ("an existing SETUP.SCR replaced after Yes",
                     lambda ctx, run: existing_saver(ctx, run, replace=True)),
    "existing.no": ("No keeps the existing SETUP.SCR, shows the rename hint, writes nothing",
                    lambda ctx, run: existing_saver(ctx, run, replace=False)),
    "damaged.cut-last-entry": ("a truncated installer is refused, nothing written, exit code 1",
                               lambda ctx, run: damaged_installer(ctx, run, cut_last_entry)),
    "damaged.cut-half": ("an installer cut to half its data is refused",
                         lambda ctx, run: damaged_installer(ctx, run, cut_after_catalogue_start)),
    "incomplete.blocked-target": ("a target that cannot be written, an old saver present: "
                                  "incomplete message, exit 1, nothing changed",
                                  blocked_target),
    "incomplete.put-back": ("a move fails after old files were replaced: every old file is put "
                            "back, nothing new stays, exit 1", put_back),
    "incomplete.disk-full": ("the data folder's filesystem fills up part-way through the data "
                             "files, an old SEA.SCR present: incomplete message, exit 1, "
                             "nothing changed or left", disk_full),
    "damaged.flipped-bit": ("one flipped bit is refused before any question, nothing written",
                            lambda ctx, run: damaged_installer(ctx, run, flip_one_bit)),
    "existing.other-name": ("Sea.World.exe asks about the SEA.SCR it would replace; No keeps it",
                            other_saver_name),
    "install.two-at-once": ("two installers at once over an old SEA.SCR: both finish, "
                            "every file whole", two_at_once),
    "crash.killed-writing": ("killed while it writes, over an older installation: the saver "
                             "stays whole; the next run, same process id, settles and installs",
                             lambda ctx, run: killed(ctx, run, "writes")),
    "crash.killed-moving": ("killed while the new files move into place: the saver stays whole; "
                            "the next run, same process id, settles and installs",
                            lambda ctx, run: killed(ctx, run, "moves")),
    "install.swapped": ("the installer renamed and replaced while it asks: the rename is "
                        "refused, the checked file is installed", swapped_installer),
    "install.umlaut-name": ("Gr\u00fc\u00dfe.exe: umlauts stay as they are in the upper-cased saver name",
                            lambda ctx, run: full_install(ctx, run, "Gr\u00fc\u00dfe.exe",
                                                          "Gr\u00fc\u00dfe vom Riff", "ok")),
    "install.studio": ("Meer.exe made in the Studio's page installs like one made by veltrane pack",
                       lambda ctx, run: full_install(ctx, run, "Meer.exe", "Meereswelt", "ok",
                                                     packer=studio_pack)),
    "signed.authenticode": ("signed after packing: installs, files intact, veltrane test accepts it",
                            signed_installer),
}

# The slide-show saver's cases live in their own file.
from slideshow_cases import CASES as SLIDESHOW_CASES  # noqa: E402
CASES.update(SLIDESHOW_CASES)


def run_case(ctx, name):
    """Runs one case; raises CaseFailed with every failed check."""
    _, function = CASES[name]
    case_dir = ctx.results / name
    shutil.rmtree(case_dir, ignore_errors=True)
    case_dir.mkdir(parents=True)
    with InstallerRun(ctx, case_dir) as run:
        checks = function(ctx, run)
        report = case_dir / "report.txt"
        from transcript_text import render
        text = render(run.transcript) if run.transcript else "(no transcript)"
        report.write_text(text + "\n", encoding="utf-8")
    if checks.failures:
        raise CaseFailed("\n".join(checks.failures) + "\n\ntranscript:\n" + text +
                         (f"\n\ndriver output:\n{run.driver_output}" if run.driver_output else ""))
    return text
