"""End-to-end cases of the slide-show saver: installers made by
`veltrane pack --slideshow` from generated pictures, installed by the real
stub, then the installed saver run full screen (/s), in a preview window (/p)
and with its settings dialog (/c). What the saver draws is read from the X
screen and compared, pixel by pixel, with the source pictures at the place
where they must be fitted.
"""
import struct
import subprocess
import time
from pathlib import Path

from cases import WINDOWS, Checks, expect_window_count, saver_base
from installer_run import InstallerRun  # noqa: F401  (the type the cases get)

PROBE = "veltrane-saver-probe.exe"
SCREEN = (1024, 768)
BACKGROUND = (0x20, 0x30, 0x40)
WAIT_SECONDS = 300  # generous: Wine may run ten times slower under emulation
SETTINGS_CAPTION = "Diashow-Einstellungen"


class Picture:
    """A generated picture of coloured blocks: (left, top, right, bottom,
    colour) in source pixels."""

    def __init__(self, name, size, blocks, options=()):
        self.name = name
        self.size = size
        self.blocks = blocks
        self.options = list(options)

    def write(self, folder: Path):
        width, height = self.size
        raw = bytearray(width * height * 3)
        for left, top, right, bottom, colour in self.blocks:
            for y in range(top, bottom):
                for x in range(left, right):
                    at = (y * width + x) * 3
                    raw[at:at + 3] = bytes(colour)
        path = folder / self.name
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                        *self.options, str(path)], input=bytes(raw), check=True)
        return path


def quadrants(name, size, colours, options=()):
    width, height = size
    half_w, half_h = width // 2, height // 2
    return Picture(name, size, [(0, 0, half_w, half_h, colours[0]),
                                (half_w, 0, width, half_h, colours[1]),
                                (0, half_h, half_w, height, colours[2]),
                                (half_w, half_h, width, height, colours[3])], options)


# A wide PNG, a tall JPEG (blocks on the 16-pixel grid of its colour
# sampling) and a GIF of about the screen's shape: three formats the saver
# reads.
FIRST = quadrants("first.png", (160, 100),
                  [(220, 30, 30), (30, 200, 60), (40, 60, 220), (240, 220, 40)])
SECOND = quadrants("second.jpg", (96, 160),
                   [(20, 200, 210), (230, 40, 200), (250, 250, 250), (10, 10, 10)],
                   ["-quality", "95"])
THIRD = quadrants("third.gif", (560, 400),
                  [(255, 128, 0), (0, 128, 255), (128, 0, 255), (0, 255, 128)])


class TurnedJpeg(Picture):
    """A JPEG stored on its side, with the EXIF orientation 6 (turn it
    clockwise to show it), as a phone writes a portrait photo: `stored` is
    the picture as stored, the blocks those of the picture upright."""

    def __init__(self, name, stored):
        width, height = stored.size
        turned = [(height - bottom, left, height - top, right, colour)
                  for left, top, right, bottom, colour in stored.blocks]
        super().__init__(name, (height, width), turned)
        self.stored = stored

    def write(self, folder: Path):
        path = self.stored.write(folder)
        data = path.read_bytes()
        # II byte order, IFD0 at 8 with one entry: 0112 SHORT 1 value 6.
        tiff = (b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0)
                + struct.pack("<I", 0))
        body = b"Exif\x00\x00" + tiff
        exif = b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
        path.write_bytes(data[:2] + exif + data[2:])
        return path


# A landscape JPEG stored with orientation 6: shown upright, it stands tall.
TURNED = TurnedJpeg("turned.jpg", quadrants(
    "turned-stored.jpg", (160, 96),
    [(230, 40, 40), (40, 200, 60), (40, 60, 230), (240, 230, 40)], ["-quality", "95"]))


class CameraJpeg(Picture):
    """A JPEG as a camera writes it: its EXIF data carries a thumbnail of
    `thumbnail` (width, height) pixels, made from the picture by ImageMagick,
    in IFD1."""

    def __init__(self, name, picture, thumbnail):
        super().__init__(name, picture.size, picture.blocks, picture.options)
        self.picture = picture
        self.thumbnail = thumbnail

    def write(self, folder: Path):
        path = self.picture.write(folder)
        small = subprocess.run(["convert", str(path), "-resize",
                                "{}x{}!".format(*self.thumbnail), "jpg:-"],
                               capture_output=True, check=True).stdout
        # II byte order; IFD0 at 8 with the orientation (1); IFD1 after it
        # with the thumbnail's offset and length (LONG); then the thumbnail.
        ifd1 = 8 + 2 + 12 + 4
        at = ifd1 + 2 + 2 * 12 + 4
        tiff = (b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, 1, 0)
                + struct.pack("<IH", ifd1, 2) + struct.pack("<HHII", 0x0201, 4, 1, at)
                + struct.pack("<HHII", 0x0202, 4, 1, len(small)) + struct.pack("<I", 0) + small)
        body = b"Exif\x00\x00" + tiff
        data = path.read_bytes()
        path.write_bytes(data[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
                         + data[2:])
        return path


# A camera's JPEGs: one whose thumbnail serves the preview of 200 x 150, one
# whose thumbnail is too small for it.
CAMERA = CameraJpeg("camera.jpg", quadrants(
    "camera-whole.jpg", (960, 720),
    [(230, 40, 40), (40, 200, 60), (40, 60, 230), (240, 230, 40)], ["-quality", "90"]),
    (240, 180))
CAMERA_SMALL_THUMBNAIL = CameraJpeg("camera-small.jpg", quadrants(
    "camera-small-whole.jpg", (960, 720),
    [(40, 60, 230), (240, 230, 40), (230, 40, 40), (40, 200, 60)], ["-quality", "90"]),
    (80, 60))


def fitted(fit, picture, area):
    """Where the saver must put the picture on an area of (width, height):
    (x, y, width, height), as the slide show's fitting does: fit enlarges at
    most twice, fill cuts only a picture of about the area's shape (ratios
    within 6/5) and fits others, centre shrinks a picture larger than the
    area."""
    pw, ph = picture.size
    aw, ah = area
    if fit == "centre" and pw <= aw and ph <= ah:
        w, h = pw, ph
    else:
        a, b = pw * ah, aw * ph
        cover = fit == "fill" and max(a, b) * 5 <= min(a, b) * 6
        if a == b:
            w, h = aw, ah
        elif (not cover) == (a > b):
            w, h = aw, max(1, (2 * ph * aw + pw) // (2 * pw))
        else:
            w, h = max(1, (2 * pw * ah + ph) // (2 * ph)), ah
        if w > 2 * pw or h > 2 * ph:
            w, h = 2 * pw, 2 * ph
    return (aw - w) // 2, (ah - h) // 2, w, h


class Screen:
    """One picture of the X screen."""

    def __init__(self, display):
        data = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, check=True, timeout=120).stdout
        # P6 header: magic, width, height, maximum, each after white space.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError(f"import gave no 8-bit PPM picture: {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]
        self.ppm = data

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def save_png(self, path: Path):
        subprocess.run(["convert", "ppm:-", str(path)], input=self.ppm, check=True)


def near(actual, expected, tolerance):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def mismatches(screen, picture, place, area, origin=(0, 0)):
    """The sample points where the screen does not show the picture at
    `place` (x, y, w, h relative to origin) within `area` (w, h). Points near
    a block's edge are left out, scaling blends them; so are points that the
    area cuts off."""
    x0, y0, w, h = place
    aw, ah = area
    ox, oy = origin
    pw, ph = picture.size
    wrong = []
    # Smoothing when enlarging blends about one source pixel on each side.
    edge = 4 + 2 * -(-w // pw)
    for left, top, right, bottom, colour in picture.blocks:
        dl, dr = x0 + left * w // pw + edge, x0 + right * w // pw - edge
        dt, db = y0 + top * h // ph + edge, y0 + bottom * h // ph - edge
        if dr <= dl or db <= dt:
            continue
        for fx in (0.0, 0.5, 1.0):
            for fy in (0.0, 0.5, 1.0):
                x, y = int(dl + fx * (dr - dl)), int(dt + fy * (db - dt))
                if not (0 <= x < aw and 0 <= y < ah):
                    continue
                if not near(screen.at(ox + x, oy + y), colour, 40):
                    wrong.append(((ox + x, oy + y), screen.at(ox + x, oy + y), colour))
    return wrong


def background_mismatches(screen, place, area, origin=(0, 0)):
    """Points of the bands beside the fitted picture that are not the background."""
    x0, y0, w, h = place
    ox, oy = origin
    aw, ah = area
    points = []
    if x0 > 8:
        points += [(x0 // 2, ah // 2), (x0 + w + (aw - x0 - w) // 2, ah // 2)]
    if y0 > 8:
        points += [(aw // 2, y0 // 2), (aw // 2, y0 + h + (ah - y0 - h) // 2)]
    return [(p, screen.at(ox + p[0], oy + p[1])) for p in points
            if not near(screen.at(ox + p[0], oy + p[1]), BACKGROUND, 6)]


def wait_for(ctx, what, condition, timeout=WAIT_SECONDS, keep=None):
    """Takes pictures of the screen until `condition(screen)` holds; returns
    that screen, or raises with the last one's state (and keeps its picture
    in the PNG file `keep`, when given)."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        screen = Screen(ctx.display)
        result = condition(screen)
        if result is True:
            return screen
        last = result
        time.sleep(0.2)
    if keep:
        screen.save_png(keep)
    raise AssertionError(f"the screen never showed {what} within {timeout} s: {last}"
                         + (f" (last screen: {keep})" if keep else ""))


def shows(picture, place, area, origin=(0, 0)):
    def condition(screen):
        wrong = mismatches(screen, picture, place, area, origin)
        wrong += background_mismatches(screen, place, area, origin)
        return True if not wrong else wrong[:4]
    return condition


def pack_slideshow(ctx, folder: Path, output: Path, pictures, options):
    folder.mkdir(parents=True, exist_ok=True)
    args = [str(ctx.bin_dir / "veltrane"), "pack", "-q", "-o", str(output), "--name", "Urlaub",
            "--slideshow", *options]
    for picture in pictures:
        args.append(str(picture if isinstance(picture, Path) else picture.write(folder)))
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise AssertionError(f"veltrane pack --slideshow failed ({result.returncode}):\n"
                             f"{result.stdout}")
    return output


def damaged_picture(folder: Path):
    """A file that begins like a JPEG and goes on with nonsense."""
    path = folder / "damaged.jpg"
    path.write_bytes(b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + bytes(range(256)) * 8)
    return path


SAVER = "URLAUB.SCR"
SAVER_PATH = WINDOWS + "\\" + SAVER


def install(ctx, run, options, pictures, settings_answer="ok", installer="Urlaub.exe"):
    """Packs the pictures into an installer and installs it under the name
    `installer`; the installer starts the saver without arguments, which
    opens its settings dialog."""
    checks = Checks()
    saver_path = f"{WINDOWS}\\{saver_base(installer)}.SCR"
    packed = pack_slideshow(ctx, run.case_dir / "inputs", run.case_dir / "installer.exe", pictures,
                            options)
    program = run.place_installer(packed, installer)
    transcript = run.drive(program, ["ok", "ok", "ok", settings_answer])
    checks.equal("installer exit code", transcript["exitCode"], 0)
    windows = expect_window_count(checks, transcript, 4)
    settings = windows[3]
    if settings:
        checks.equal("saver settings: caption", settings["caption"], SETTINGS_CAPTION)
        checks.equal("the started saver", settings["process"].lower(), saver_path.lower())
        labels = " | ".join(settings["texts"])
        checks.true("saver settings: German texts",
                    "Sekunden je Bild:" in labels and "Reihenfolge:" in labels, labels)
    checks.true("the saver is installed", (run.windows_dir / (saver_base(installer) + ".SCR")).is_file())
    return checks


class Saver:
    """The installed saver started with arguments, ended with the prefix."""

    def __init__(self, run, *arguments, path=SAVER_PATH):
        self.process = subprocess.Popen(["wine", path, *arguments], env=run.prefix.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait(self, timeout=WAIT_SECONDS):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


def probe(ctx, run, *arguments, background=False):
    tools = run.prefix.drive_c / "e2e"
    tools.mkdir(exist_ok=True)
    if not (tools / PROBE).exists():
        (tools / PROBE).write_bytes((ctx.bin_dir / PROBE).read_bytes())
    args = ["wine", "C:\\e2e\\" + PROBE, *arguments]
    if background:
        return subprocess.Popen(args, env=run.prefix.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    return subprocess.run(args, env=run.prefix.env, capture_output=True, text=True,
                          timeout=WAIT_SECONDS)


def shows_then_ends(ctx, run, checks, what, picture, fit, shot):
    """Starts the installed saver full screen, waits until it shows `picture`
    fitted by `fit` (keeping that screen as shots/slideshow-<shot>.png), ends
    it with a key press and stops the prefix."""
    saver = Saver(run, "/s")
    screen = wait_for(ctx, what, shows(picture, fitted(fit, picture, SCREEN), SCREEN),
                      keep=run.case_dir / "shots" / f"failed-{shot}.png")
    screen.save_png(run.case_dir / "shots" / f"slideshow-{shot}.png")
    checks.equal("the key press was sent", probe(ctx, run, "key").returncode, 0)
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


def full_screen(ctx, run):
    """/s shows the first picture fitted, passes over a damaged one, shows the
    next after the set seconds, and a key press ends it."""
    damaged = damaged_picture(run.case_dir)
    # Packing refuses the damaged picture unless forced.
    checks = install(ctx, run, ["--seconds", "2", "--fit", "fit", "--background", "#203040",
                                "--transition", "cut", "--force"],
                     [FIRST, damaged, SECOND])
    shots = run.case_dir / "shots"
    saver = Saver(run, "/s")
    first = wait_for(ctx, "the first picture", shows(FIRST, fitted("fit", FIRST, SCREEN), SCREEN),
                     keep=shots / "failed-first.png")
    first.save_png(shots / "slideshow-first.png")
    second = wait_for(ctx, "the second picture after the damaged one",
                      shows(SECOND, fitted("fit", SECOND, SCREEN), SCREEN),
                      keep=shots / "failed-second.png")
    second.save_png(shots / "slideshow-second.png")
    result = probe(ctx, run, "key")
    checks.equal("the key press was sent", result.returncode, 0)
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


def fill(ctx, run):
    """The fill fit covers the screen without distortion with a picture of
    about the screen's shape."""
    checks = install(ctx, run, ["--seconds", "1", "--fit", "fill", "--background", "#203040"],
                     [THIRD, SECOND])
    return shows_then_ends(ctx, run, checks, "the GIF filling the screen", THIRD, "fill", "fill")


def preview(ctx, run):
    """/p HWND puts the show into the given window, filling its client area,
    and ends when that window goes. (Wine draws no window that one process
    puts into another's, so what the preview shows is not compared here; the
    drawing is the full-screen show's, checked above.)"""
    checks = install(ctx, run, ["--seconds", "600", "--background", "#203040"],
                     [CAMERA, FIRST, CAMERA_SMALL_THUMBNAIL, SECOND])
    result = probe(ctx, run, "preview", SAVER_PATH, "C:\\e2e\\preview.txt")
    checks.equal("the preview probe", result.returncode, 0)
    report = run.prefix.drive_c / "e2e" / "preview.txt"
    facts = dict(line.split(" ", 1) for line in report.read_text().splitlines()) \
        if report.exists() else {}
    checks.equal("the class of the saver's preview window", facts.get("class"),
                 "VeltraneSlideShow")
    checks.equal("the saver owns the window in the preview",
                 facts.get("saver-owns-it"), "1")
    if "client" in facts:
        width, height = facts["client"].split()
        checks.equal("the preview fills the client area", facts.get("place"),
                     f"0 0 {width} {height}")
    checks.equal("the saver ended with its preview window", facts.get("ended"), "1")
    checks.equal("the saver's exit code", facts.get("exit-code"), "0")
    run.prefix.stop()
    return checks


def settings_change_show(ctx, run):
    """/c shows the settings; seconds saved there replace the packed ones, so
    that a show packed with an hour per picture moves on at once. The size,
    transition and motion chosen there are stored too."""
    checks = install(ctx, run, ["--seconds", "3600", "--background", "#203040",
                                "--transition", "cut"],
                     [FIRST, SECOND], settings_answer="cancel")
    key = "Software\\Veltrane\\URLAUB"
    checks.equal("Cancel stored nothing", run.user_registry(key, "Seconds"), None)
    # Fit, slide, no motion.
    result = probe(ctx, run, "settings", SAVER_PATH, "1", "0", "C:\\e2e\\settings.txt",
                   "0", "2", "0")
    checks.equal("the settings dialog was filled in and confirmed", result.returncode, 0)
    texts = (run.prefix.drive_c / "e2e" / "settings.txt").read_text(encoding="utf-8").splitlines() \
        if result.returncode == 0 else []
    checks.true("the settings dialog: caption and texts",
                texts[:1] == [SETTINGS_CAPTION] and "&Sekunden je Bild:" in texts
                and "Abbrechen" in texts, str(texts) + result.stderr)
    checks.true("the settings dialog: size, transition and motion",
                "Bild&gr\u00f6\u00dfe:" in texts and "\u00dc&bergang:" in texts
                and "Be&wegung:" in texts, str(texts))
    saver = Saver(run, "/s")
    wait_for(ctx, "the first picture", shows(FIRST, fitted("fit", FIRST, SCREEN), SCREEN))
    shot = wait_for(ctx, "the second picture one second later",
                    shows(SECOND, fitted("fit", SECOND, SCREEN), SCREEN))
    shot.save_png(run.case_dir / "shots" / "slideshow-after-settings.png")
    probe(ctx, run, "key")
    saver.wait()
    run.prefix.stop()
    checks.equal("the stored seconds", run.user_registry(key, "Seconds"), "dword:00000001")
    checks.equal("the stored order", run.user_registry(key, "Order"), "packed")
    checks.equal("the stored size", run.user_registry(key, "Fit"), "fit")
    checks.equal("the stored transition", run.user_registry(key, "Transition"), "slide")
    checks.equal("the stored motion", run.user_registry(key, "Motion"), "none")
    return checks


def other_program(ctx, run):
    """The full-screen show ends when another program comes to the front."""
    checks = install(ctx, run, ["--seconds", "600", "--background", "#203040"], [FIRST])
    saver = Saver(run, "/s")
    wait_for(ctx, "the first picture", shows(FIRST, fitted("fit", FIRST, SCREEN), SCREEN),
             keep=run.case_dir / "shots" / "failed-other-program.png")
    result = probe(ctx, run, "activate")
    checks.equal("the other program came to the front", result.returncode, 0)
    checks.equal("the saver ended when it lost the screen", saver.wait(), 0)
    run.prefix.stop()
    return checks


def exif_orientation(ctx, run):
    """A phone's JPEG stored on its side shows upright: turned as its EXIF
    orientation says, and fitted as the tall picture it then is."""
    checks = install(ctx, run, ["--seconds", "600", "--fit", "fit", "--background", "#203040",
                                "--transition", "cut"], [TURNED])
    return shows_then_ends(ctx, run, checks, "the JPEG turned upright", TURNED, "fit", "turned")


def stale_pictures(ctx, run):
    """Numbered files left in the folder by an earlier install under the
    same name (another number, or the same number with another extension)
    stay out of the show: the data file names the show's pictures."""
    checks = install(ctx, run, ["--first-number", "1", "--seconds", "3600",
                                "--background", "#203040", "--transition", "cut"], [SECOND])
    folder = run.windows_dir / "PELLIVAR" / "VELTRANE" / "Urlaub"
    left = FIRST.write(run.case_dir)
    # Number 0 comes before the show's only picture, FILE0001.JPG.
    for name in ("FILE0000.PNG", "FILE0001.PNG", "FILE0002.PNG"):
        (folder / name).write_bytes(left.read_bytes())
    return shows_then_ends(ctx, run, checks, "the show's own picture", SECOND, "fit", "stale")


def short_path(ctx, run):
    """The installer registers the saver by its short path, and the system
    starts it by that path: a saver whose long name has no 8.3 form of its
    own (GR__~QOP.SCR for GR\u00dc\u00dfE.SCR under Wine) still finds its data
    folder, and reads the seconds that the settings dialog, started by the
    long path, stored."""
    installer = "Gr\u00fc\u00dfe.exe"
    long_path = f"{WINDOWS}\\{saver_base(installer)}.SCR"
    checks = install(ctx, run, ["--seconds", "3600", "--background", "#203040",
                                "--transition", "cut"],
                     [FIRST, SECOND], settings_answer="cancel", installer=installer)
    registered = run.system_ini().get("boot", {}).get("scrnsave.exe")
    checks.true("the saver is registered by a short path of its own",
                registered is not None and "~" in registered, repr(registered))
    if registered is None:
        return checks
    result = probe(ctx, run, "settings", long_path, "1", "0", "C:\\e2e\\settings.txt")
    checks.equal("the settings dialog was filled in and confirmed", result.returncode, 0)
    saver = Saver(run, "/s", path=registered)
    wait_for(ctx, "the first picture", shows(FIRST, fitted("fit", FIRST, SCREEN), SCREEN),
             keep=run.case_dir / "shots" / "failed-short-first.png")
    wait_for(ctx, "the second picture one second later",
             shows(SECOND, fitted("fit", SECOND, SCREEN), SCREEN),
             keep=run.case_dir / "shots" / "failed-short-second.png")
    probe(ctx, run, "key")
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


def no_pictures(ctx, run):
    """A data folder without pictures: the show says so on the screen."""
    checks = install(ctx, run, ["--background", "#203040"], [FIRST])
    folder = run.windows_dir / "PELLIVAR" / "VELTRANE" / "Urlaub"
    for picture in folder.glob("FILE*"):
        picture.unlink()
    saver = Saver(run, "/s")

    def message(screen):
        # White text in the middle band, background everywhere else.
        band = [screen.at(x, y) for y in range(330, 440, 2) for x in range(100, 924, 4)]
        white = sum(1 for p in band if near(p, (255, 255, 255), 30))
        corners = [screen.at(x, y) for x, y in ((5, 5), (1018, 5), (5, 762), (1018, 762))]
        if white > 40 and all(near(c, BACKGROUND, 6) for c in corners):
            return True
        return f"{white} white points, corners {corners}"
    shot = wait_for(ctx, "the message that there are no pictures", message)
    shot.save_png(run.case_dir / "shots" / "slideshow-no-pictures.png")
    probe(ctx, run, "key")
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


def solid(name, size, colour):
    return Picture(name, size, [(0, 0, size[0], size[1], colour)])


class Sized:
    """A picture file made by ImageMagick, known by its size."""

    def __init__(self, path, size):
        self.path, self.size = path, size


def grey_statistics(screen, left, top, right, bottom, step=3):
    """Mean and standard deviation of the grey of the screen's points in the
    rectangle, and the largest difference between two channels of a point."""
    greys, spread = [], 0
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            r, g, b = screen.at(x, y)
            greys.append((r + g + b) / 3)
            spread = max(spread, max(r, g, b) - min(r, g, b))
    mean = sum(greys) / len(greys)
    deviation = (sum((v - mean) ** 2 for v in greys) / len(greys)) ** 0.5
    return mean, deviation, spread


def checkerboard(ctx, run):
    """A 4000 x 3000 picture of one-pixel black and white squares, shrunk to
    the screen, shows as an even grey: each screen pixel is the average of the
    picture's pixels it covers, not a moire of some of them."""
    board = run.case_dir / "board.png"
    run.case_dir.mkdir(parents=True, exist_ok=True)
    subprocess.run(["convert", "-size", "4000x3000", "pattern:gray50", str(board)], check=True)
    checks = install(ctx, run, ["--seconds", "600", "--background", "#203040"], [board])
    saver = Saver(run, "/s")
    place = fitted("fit", Sized(board, (4000, 3000)), SCREEN)
    checks.equal("the board fills the screen", place, (0, 0, 1024, 768))

    def even_grey(screen):
        mean, deviation, spread = grey_statistics(screen, 16, 16, 1008, 752)
        # Grey (no channel apart: the fade-in from the background is over)
        # and even: the deviation under 2% of full scale.
        if spread <= 6 and 60 <= mean <= 230 and deviation < 0.02 * 255:
            return True
        return f"mean {mean:.1f}, standard deviation {deviation:.2f}, channels apart {spread}"
    shot = wait_for(ctx, "an even grey", even_grey,
                    keep=run.case_dir / "shots" / "failed-checkerboard.png")
    shot.save_png(run.case_dir / "shots" / "slideshow-checkerboard.png")
    probe(ctx, run, "key")
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(first, second):
    a, b = luminance(first), luminance(second)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def caption_contrast_of(screen, picture_colour):
    """The caption near the bottom of the screen: its box (the points that
    differ from the picture), the darkest colour there (the band) and the
    brightest (the text), and their contrast; None without a caption."""
    box = [(x, y) for y in range(500, 768, 2) for x in range(0, 1024, 2)
           if not near(screen.at(x, y), picture_colour, 8)]
    if len(box) < 100:
        return None
    xs, ys = [p[0] for p in box], [p[1] for p in box]
    inside = [screen.at(x, y) for y in range(min(ys), max(ys) + 1)
              for x in range(min(xs), max(xs) + 1)]
    band = min(inside, key=luminance)
    text = max(inside, key=luminance)
    return band, text, contrast(band, text)


def caption_contrast(ctx, run):
    """A caption reads on a white and on a black picture alike: the text
    against the band behind it has a contrast of at least 4.5:1."""
    white = solid("white.png", (640, 480), (255, 255, 255))
    black = solid("black.png", (640, 480), (0, 0, 0))
    caption = "Am Strand von Binz, Sommer 1998"
    inputs = run.case_dir / "inputs"
    inputs.mkdir(parents=True, exist_ok=True)
    checks = install(ctx, run, ["--seconds", "2", "--transition", "cut", "--background", "#203040",
                                "--caption", caption, str(white.write(inputs)),
                                "--caption", caption, str(black.write(inputs))], [])
    saver = Saver(run, "/s")
    for picture, colour in ((white, (255, 255, 255)), (black, (0, 0, 0))):
        def captioned(screen):
            # The picture alone above the caption, then the caption.
            if not near(screen.at(512, 300), colour, 4):
                return f"not yet the {picture.name} picture: {screen.at(512, 300)}"
            measured = caption_contrast_of(screen, colour)
            if measured is None:
                return "no caption"
            band, text, ratio = measured
            if text != (255, 255, 255) and ratio < 4.5:
                return f"band {band}, text {text}, contrast {ratio:.2f}"
            return True
        stem = Path(picture.name).stem
        shot = wait_for(ctx, f"the caption on the {picture.name} picture", captioned,
                        keep=run.case_dir / "shots" / f"failed-caption-{stem}.png")
        shot.save_png(run.case_dir / "shots" / f"slideshow-caption-{stem}.png")
        band, text, ratio = caption_contrast_of(shot, colour)
        checks.true(f"caption on {picture.name}: contrast at least 4.5:1", ratio >= 4.5,
                    f"band {band}, text {text}, contrast {ratio:.2f}")
    probe(ctx, run, "key")
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


# Pictures whose shapes and sizes call for the limits of fill and centre: a
# portrait and a panorama (neither filled), and a tiny picture (enlarged at
# most twice, or shown at its size).
PORTRAIT = quadrants("portrait.png", (300, 600),
                     [(220, 30, 30), (30, 200, 60), (40, 60, 220), (240, 220, 40)])
PANORAMA = quadrants("panorama.png", (2400, 300),
                     [(20, 200, 210), (230, 40, 200), (250, 250, 250), (10, 10, 10)])
TINY = quadrants("tiny.png", (40, 40),
                 [(255, 128, 0), (0, 128, 255), (128, 0, 255), (0, 255, 128)])
LARGE = quadrants("large.png", (2000, 1500),
                  [(200, 60, 60), (60, 200, 60), (60, 60, 200), (200, 200, 60)])


def shapes(fit, pictures):
    def case(ctx, run):
        checks = install(ctx, run, ["--seconds", "1", "--fit", fit, "--background", "#203040",
                                    "--transition", "cut"], pictures)
        saver = Saver(run, "/s")
        for picture in pictures:
            place = fitted(fit, picture, SCREEN)
            stem = Path(picture.name).stem
            shot = wait_for(ctx, f"{picture.name} placed by {fit} at {place}",
                            shows(picture, place, SCREEN),
                            keep=run.case_dir / "shots" / f"failed-{fit}-{stem}.png")
            shot.save_png(run.case_dir / "shots" / f"slideshow-{fit}-{stem}.png")
        probe(ctx, run, "key")
        checks.equal("the saver ended on the key press", saver.wait(), 0)
        run.prefix.stop()
        return checks
    return case


def mid_fade(ctx, run):
    """A frame in the middle of a fade mixes the two pictures evenly over the
    whole screen: no flash of the background, no tearing, no third colour.
    The show changes every second, again and again, until a screenshot has
    caught a fade under way."""
    red = solid("red.png", (800, 600), (230, 30, 30))
    blue = solid("blue.png", (800, 600), (30, 30, 230))
    checks = install(ctx, run, ["--seconds", "1", "--transition", "fade",
                                "--background", "#203040"], [red, blue])
    saver = Saver(run, "/s")
    points = [(x, y) for y in (120, 384, 650) for x in (140, 512, 880)]

    def mixed(screen):
        colours = [screen.at(x, y) for x, y in points]
        first = colours[0]
        if not all(near(c, first, 6) for c in colours):
            return f"the screen is not one colour: {colours}"
        r, g, b = first
        if g > 40 or abs(r + b - 260) > 12:
            return f"{first} is no mix of the two pictures"
        if r < 70 or b < 70:
            return f"{first} is one of the two pictures"
        return True
    shot = wait_for(ctx, "a frame in the middle of a fade", mixed,
                    keep=run.case_dir / "shots" / "failed-mid-fade.png")
    shot.save_png(run.case_dir / "shots" / "slideshow-mid-fade.png")
    probe(ctx, run, "key")
    checks.equal("the saver ended on the key press", saver.wait(), 0)
    run.prefix.stop()
    return checks


def png_claiming(width, height):
    """A PNG whose header claims width x height pixels, with next to no data
    after it: no picture the saver can show, whatever it is given to decode."""
    import zlib

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"\x00" * 1000)) + chunk(b"IEND", b""))


def limits(ctx, run):
    """A settings file that lists 300,000 pictures missing from the folder
    before the real one does not hide it, and a picture of 16000 x 12000 is
    passed over by the saver's limit."""
    checks = install(ctx, run, ["--first-number", "1", "--seconds", "600",
                                "--background", "#203040", "--transition", "cut"], [FIRST])
    folder = run.windows_dir / "PELLIVAR" / "VELTRANE" / "Urlaub"
    (folder / "FILE0000.PNG").write_bytes(png_claiming(16000, 12000))
    data = folder / "Urlaub.DAT"
    lines = data.read_text(encoding="utf-8").splitlines()
    at = next(i for i, line in enumerate(lines) if line.startswith("picture "))
    missing = [f"picture {n} = JPG" for n in range(100000, 400000)]
    data.write_text("\n".join(lines[:at] + missing + lines[at:]) + "\n", encoding="utf-8")
    return shows_then_ends(ctx, run, checks, "the real picture after the long list", FIRST, "fit",
                           "limits")


CASES = {
    "slideshow.full-screen": ("a slide show packed from PNG, damaged JPEG and JPEG: /s shows the "
                              "first fitted, skips the damaged one, moves on, ends on a key",
                              full_screen),
    "slideshow.fill": ("a GIF fills the screen without distortion", fill),
    "slideshow.preview": ("/p puts the show into the given window and ends with it", preview),
    "slideshow.settings": ("/c: seconds saved there change what /s does", settings_change_show),
    "slideshow.other-program": ("the full-screen show ends when another program comes to "
                                "the front", other_program),
    "slideshow.exif-orientation": ("a JPEG stored on its side with an EXIF orientation shows "
                                   "upright", exif_orientation),
    "slideshow.stale-pictures": ("numbered files of an earlier install stay out of the show",
                                 stale_pictures),
    "slideshow.short-path": ("started by its registered short path, the saver finds its data "
                             "folder and the user's settings", short_path),
    "slideshow.no-pictures": ("a data folder without pictures shows the message", no_pictures),
    "slideshow.checkerboard": ("a one-pixel checkerboard of 4000 x 3000 shows as an even grey",
                               checkerboard),
    "slideshow.caption-contrast": ("a caption reads on a white and on a black picture",
                                   caption_contrast),
    "slideshow.fill-shapes": ("fill on a portrait, a panorama and a tiny picture",
                              shapes("fill", [PORTRAIT, PANORAMA, TINY])),
    "slideshow.centre-shapes": ("centre on a portrait, a tiny and a large picture",
                                shapes("centre", [PORTRAIT, TINY, LARGE])),
    "slideshow.limits": ("a list of 300,000 missing pictures and a picture over the size "
                         "limit hide nothing", limits),
    "slideshow.mid-fade": ("a frame in the middle of a fade mixes the two pictures",
                           mid_fade),
}
