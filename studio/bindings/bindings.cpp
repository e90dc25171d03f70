// The Studio's way into the project's code from JavaScript (embind). Files
// are passed through the module's in-memory file system: the page's worker
// writes the user's files there, calls these functions and reads what they
// wrote. Every function returns a plain object; failures are values with a
// message, never exceptions.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "tool/package/installer_reader.h"
#include "tool/package/installer_writer.h"
#include "tool/package/mapped_file.h"
#include "tool/package/number_range.h"
#include "tool/package/project_file.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"
#include "core/payload/catalogue.h"
#include "core/payload/payload_locator.h"
#include "core/slideshow/picture_fit.h"
#include "core/slideshow/picture_kind.h"
#include "core/slideshow/picture_order.h"
#include "core/slideshow/picture_orientation.h"
#include "core/slideshow/caption_overlay.h"
#include "core/slideshow/pan_zoom.h"
#include "core/slideshow/slide_transition.h"
#include "core/slideshow/slideshow_settings.h"
#include "tool/package/authoring.h"
#include "tool/package/installer_verdict.h"
#include "tool/pe/pe_image.h"
#include "tool/picture/picture_preparation.h"

using emscripten::val;

namespace veltrane {
namespace {

val Failure(const std::string& message) {
    val out = val::object();
    out.set("ok", false);
    out.set("error", message);
    return out;
}

template <typename Items, typename F>
val ArrayOf(const Items& items, F convert) {
    val out = val::array();
    for (size_t i = 0; i < items.size(); ++i) out.call<void>("push", convert(items[i]));
    return out;
}

val DiagnosticValue(const Diagnostic& d) {
    val out = val::object();
    out.set("code", d.code);
    out.set("severity", std::string(SeverityName(d.severity)));
    out.set("subject", std::string(SubjectName(d.subject)));
    out.set("index", d.index);
    val params = val::object();
    for (const auto& [name, value] : d.params) params.set(name, value);
    out.set("params", params);
    return out;
}

// request: {installerName, displayName, firstFileNumber, files: [{size,
// extension, head (the first bytes, a Uint8Array; optional), caption
// (optional), contentDigest (optional)}]}: the authoring core's plan, with
// its diagnostics.
val Plan(val request) {
    AuthoringRequest r;
    r.installerName = request["installerName"].as<std::string>();
    r.displayName = request["displayName"].as<std::string>();
    r.firstFileNumber = static_cast<uint16_t>(request["firstFileNumber"].as<uint32_t>());
    val files = request["files"];
    const unsigned count = files["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        val f = files[i];
        AuthoringInput input;
        input.extension = f["extension"].isString() ? f["extension"].as<std::string>() : "";
        input.size = static_cast<uint64_t>(f["size"].as<double>());
        if (val head = f["head"]; !head.isUndefined() && !head.isNull())
            input.head = emscripten::convertJSArrayToNumberVector<uint8_t>(head);
        if (val caption = f["caption"]; caption.isString())
            input.caption = caption.as<std::string>();
        if (val digest = f["contentDigest"]; digest.isString())
            input.contentDigest = digest.as<std::string>();
        r.inputs.push_back(std::move(input));
    }
    const InstallPlan plan = PlanInstallation(r);

    val out = val::object();
    out.set("diagnostics", ArrayOf(plan.diagnostics, DiagnosticValue));
    out.set("refused", plan.Refuses(false));
    out.set("installerName", plan.installerName);
    out.set("shownName", plan.shownName);
    out.set("displayNameBytes", plan.displayNameBytes);
    out.set("saverFileName", plan.saverFileName);
    out.set("targets", ArrayOf(plan.targets, [](const PlannedTarget& t) {
                val v = val::object();
                v.set("path", t.path);
                v.set("size", static_cast<double>(t.size));
                return v;
            }));
    out.set("requiredBytes", static_cast<double>(plan.requiredBytes));
    out.set("caption", plan.caption);
    out.set("confirmation", plan.confirmation);
    out.set("finish", plan.finish);
    return out;
}

Compression CompressionNamed(const std::string& mode) {
    return mode == "stored"       ? Compression::Stored
           : mode == "compressed" ? Compression::Compressed
                                  : Compression::Auto;
}

// One entry's stream, made as packing makes it, for a pack whose entries are
// compressed in several workers: {ok, stream} with the stream's bytes (a
// Uint8Array of its own), or null where the entry is stored; {ok: false,
// error} when the file cannot be read. progress(done, total) is called now
// and then.
val CompressOne(std::string path, int level, std::string compression, val progress) {
    auto file = MappedFile::Open(path);
    if (!file)
        return Failure(file.error);
    std::function<void(uint64_t, uint64_t)> report;
    if (!progress.isUndefined() && !progress.isNull())
        report = [&](uint64_t done, uint64_t total) {
            progress(static_cast<double>(done), static_cast<double>(total));
        };
    MemorySink sink;
    std::optional<uint64_t> length =
        CompressPackEntry(file->Bytes(), CompressionNamed(compression), level, sink, report);
    val out = val::object();
    out.set("ok", true);
    if (!length) {
        out.set("stream", val::null());
        return out;
    }
    const std::vector<uint8_t> stream = sink.Take(*length);
    out.set("stream", val::global("Uint8Array")
                          .new_(emscripten::typed_memory_view(stream.size(), stream.data())));
    return out;
}

// request: {output, stub, displayName, firstFileNumber, level, compression
// ("auto" | "stored" | "compressed"), inputs: [{path, extension, stream}]},
// where an input's stream, when given, is the file holding the stream
// compressOne made for it ("" where it is stored); progress(what, done,
// total) is called now and then.
val Pack(val request, val progress) {
    PackRequest r;
    r.output = request["output"].as<std::string>();
    r.stub = request["stub"].as<std::string>();
    auto name = EncodeDisplayName(request["displayName"].as<std::string>());
    if (!name)
        return Failure(name.error);
    r.displayName = *name;
    r.firstFileNumber = static_cast<uint16_t>(request["firstFileNumber"].as<uint32_t>());
    r.level = request["level"].as<int>();
    // This build has no threads: what the page did not compress in other
    // workers beforehand is compressed on this worker's one thread.
    r.jobs = 1;
    // A file here is read into memory to be mapped: one at a time.
    r.oneInputAtATime = true;
    r.compression = CompressionNamed(request["compression"].as<std::string>());
    val inputs = request["inputs"];
    const unsigned count = inputs["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        PackInput input;
        input.path = inputs[i]["path"].as<std::string>();
        if (val stream = inputs[i]["stream"]; !stream.isUndefined() && !stream.isNull())
            input.stream = stream.as<std::string>();
        if (i >= 2) {
            auto extension = EncodeExtension(inputs[i]["extension"].as<std::string>());
            if (!extension)
                return Failure(extension.error);
            input.extension = *extension;
        }
        r.inputs.push_back(std::move(input));
    }
    if (!progress.isUndefined() && !progress.isNull())
        r.progress = [&](std::string_view what, uint64_t done, uint64_t total) {
            progress(std::string(what.starts_with("checking") ? "checking" : "packing"),
                     static_cast<double>(done), static_cast<double>(total));
        };
    auto packed = PackInstaller(r);
    if (!packed)
        return Failure(packed.error);
    val out = val::object();
    out.set("ok", true);
    out.set("installerSize", static_cast<double>(packed->installerSize));
    out.set("entries", ArrayOf(packed->entries, [](const PackedEntry& e) {
                val v = val::object();
                v.set("compressed", e.compressed);
                v.set("storedLength", e.storedLength);
                v.set("expandedLength", e.expandedLength);
                return v;
            }));
    return out;
}

// The installer the page opened, judged once; the calls about its entries
// work from it.
struct Opened {
    MappedFile file;
    InstallerVerdict verdict;
    std::string modulePath;
};
std::unique_ptr<Opened> opened;

val EntryValue(const Opened& o, const CatalogueEntry& e) {
    const uint16_t first = o.verdict.catalogue->header.firstFileNumber;
    val v = val::object();
    v.set("index", e.index);
    v.set("path", EntryRelativePath(o.modulePath, e.index, first, e.record));
    v.set("fileName", EntryFileName(o.modulePath, e.index, first, e.record));
    v.set("role", std::string(RoleName(RoleOfEntry(e.index))));
    v.set("compressed", IsCompressed(&e.record) != 0);
    v.set("storedLength", e.record.storedLength);
    v.set("installedSize", InstalledSize(&e.record));
    v.set("fault", std::string(CatalogueFaultCode(e.fault)));
    v.set("overlaps", e.overlaps == NoEntry ? -1 : static_cast<double>(e.overlaps));
    return v;
}

// Opens and judges the file at `path`, named `fileName` (which names its
// entries): {ok, verdict, diagnostics, trustworthy, ...}, with the display
// name, the number of entries and the installed size of an installer;
// {ok: false, error} when it cannot be read.
val OpenInstaller(std::string path, std::string fileName) {
    opened.reset();
    auto file = MappedFile::Open(path);
    if (!file)
        return Failure(file.error);
    auto o = std::make_unique<Opened>();
    o->file = std::move(*file);
    o->verdict = JudgeInstaller(o->file);
    o->modulePath = DownloadedModulePath(fileName);
    const InstallerVerdict& v = o->verdict;
    val out = val::object();
    out.set("ok", true);
    out.set("size", static_cast<double>(o->file.Size()));
    out.set("verdict", v.verdict);
    out.set("diagnostics", ArrayOf(v.diagnostics, DiagnosticValue));
    out.set("trustworthy", v.Trustworthy());
    out.set("checksum", std::string(ChecksumStateName(v.checksum.state)));
    if (v.catalogue) {
        out.set("displayName", Windows1252ToUtf8(v.catalogue->DisplayName()));
        out.set("firstFileNumber", v.catalogue->header.firstFileNumber);
        out.set("entryCount", static_cast<double>(v.catalogue->entries.size()));
        out.set("totalInstalledSize", v.catalogue->summary.totalInstalledSize);
    }
    opened = std::move(o);
    return out;
}

// The opened installer's entries from `start`, at most `count` of them.
val Entries(double start, double count) {
    val out = val::array();
    if (!opened || !opened->verdict.catalogue)
        return out;
    const CatalogueEntries& entries = opened->verdict.catalogue->entries;
    const size_t end = std::min<size_t>(entries.size(), static_cast<size_t>(start + count));
    for (size_t i = static_cast<size_t>(start); i < end; ++i)
        out.call<void>("push", EntryValue(*opened, entries[i]));
    return out;
}

// Expands entry `index` of the opened installer into `outPath`, or only
// checks it when `outPath` is empty: {ok, size} or {ok: false, diagnostic}.
val ExpandTo(const CatalogueEntry& entry, EntryExpander& expander, const std::string& outPath) {
    std::FILE* out = nullptr;
    if (!outPath.empty() && !(out = std::fopen(outPath.c_str(), "wb")))
        return Failure(outPath + ": cannot write");
    uint64_t count = 0;
    auto write = [&](const uint8_t* bytes, int32_t n) {
        count += static_cast<uint64_t>(n);
        return !out || std::fwrite(bytes, 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
    };
    std::optional<Diagnostic> damage = TestEntry(opened->file, entry, expander, MakeSink(write));
    if (out && std::fclose(out) != 0 && !damage)
        return Failure(outPath + ": cannot write");
    if (!damage && opened->file.WasCut())
        damage = Diagnostic{"cut", Severity::Error, Subject::Request, -1, {}};
    if (damage) {
        val v = Failure(damage->Param("detail"));
        v.set("diagnostic", DiagnosticValue(*damage));
        return v;
    }
    val v = val::object();
    v.set("ok", true);
    v.set("size", static_cast<double>(count));
    return v;
}

val ExpandEntry(unsigned index, std::string outPath) {
    if (!opened || !opened->verdict.catalogue)
        return Failure("no installer is open");
    const CatalogueEntries& entries = opened->verdict.catalogue->entries;
    if (index >= entries.size())
        return Failure("no entry " + std::to_string(index));
    EntryExpander expander;
    return ExpandTo(entries[index], expander, outPath);
}

// Expands every entry of the opened installer in catalogue order, writing
// nothing, as `veltrane test` does: {ok, states, damaged}: states a
// Uint8Array with 1 for each entry that expands as packed and 2 for each
// damaged one, damaged the diagnostics of the first 1,000 damaged entries.
// progress(done, total) is called now and then.
val TestAll(val progress) {
    if (!opened || !opened->verdict.catalogue)
        return Failure("no installer is open");
    const CatalogueEntries& entries = opened->verdict.catalogue->entries;
    std::vector<uint8_t> states(entries.size(), 0);
    val damaged = val::array();
    unsigned listed = 0;
    EntryExpander expander;
    auto ignore = [](const uint8_t*, int32_t) { return true; };
    const ByteSink sink = MakeSink(ignore);
    const size_t step = std::max<size_t>(1, entries.size() / 200);
    for (const CatalogueEntry& e : entries) {
        std::optional<Diagnostic> damage = TestEntry(opened->file, e, expander, sink);
        states[e.index] = damage ? 2 : 1;
        if (damage && listed < 1000) {
            damaged.call<void>("push", DiagnosticValue(*damage));
            ++listed;
        }
        if (e.index % step == 0 && !progress.isUndefined())
            progress(static_cast<double>(e.index), static_cast<double>(entries.size()));
    }
    val out = val::object();
    out.set("ok", true);
    out.set("cut", opened->file.WasCut());
    out.set("states", val::global("Uint8Array")
                          .new_(emscripten::typed_memory_view(states.size(), states.data())));
    out.set("damaged", damaged);
    return out;
}

// The kind of the picture in the file at `path`, told by its first bytes as
// `veltrane pack --slideshow` tells it: {ok, extension, orientation,
// exifOffset} with the extension its numbered file gets (".JPG"), "" when it
// is no picture the slide show shows, the orientation (1 ... 8) the saver
// shows it in and where the EXIF data it comes from is named (-1: nowhere);
// {ok: false, error} when the file cannot be read.
val PictureExtensionOf(std::string path) {
    auto file = MappedFile::Open(path);
    if (!file)
        return Failure(file.error);
    const auto bytes = file->Bytes();
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const PictureKind kind = SniffPicture(all.substr(0, 32));
    val out = val::object();
    out.set("ok", true);
    out.set("extension", std::string(PictureExtension(kind)));
    out.set("orientation", kind == PictureKind::Jpeg ? JpegOrientation(all) : 1);
    const std::optional<size_t> exif = kind == PictureKind::Jpeg ? JpegExifOffset(all) : std::nullopt;
    out.set("exifOffset", exif ? static_cast<double>(*exif) : -1.0);
    return out;
}

// {x, y, width, height} of a picture's place or of a moving picture's view.
template <typename Rect>
val RectValue(const Rect& rect) {
    val out = val::object();
    out.set("x", rect.x);
    out.set("y", rect.y);
    out.set("width", rect.width);
    out.set("height", rect.height);
    return out;
}

// One frame of the slide show on a screen, laid out as the saver lays it
// out: request {fit, pictureWidth, pictureHeight (as shown, orientation
// applied), screenWidth, screenHeight, transition, captionWidth,
// captionHeight (the wrapped caption's size in pixels)} gives {ok, picture:
// {x, y, width, height}, caption: {lineHeight, pad, wrapWidth, left, top,
// width, height} (its band), transitionMillis}; {ok: false, error} for a fit
// or transition the show does not know. With `motion` "pan-zoom" the picture
// lies in the enlarged frame the saver moves over, frameWidth x frameHeight
// (else the screen's size); the caption stays on the screen.
val SlideFrame(val request) {
    SlideFit fit;
    const std::string fitName = request["fit"].as<std::string>();
    if (!ParseSlideFit(fitName, &fit))
        return Failure("fit: \"" + fitName + "\" is not a value the slide show knows");
    SlideTransition transition;
    const std::string transitionName = request["transition"].as<std::string>();
    if (!ParseSlideTransition(transitionName, &transition))
        return Failure("transition: \"" + transitionName + "\" is not a value the slide show knows");
    SlideMotion motion = SlideMotion::None;
    if (request["motion"].isString()) {
        const std::string motionName = request["motion"].as<std::string>();
        if (!ParseSlideMotion(motionName, &motion))
            return Failure("motion: \"" + motionName + "\" is not a value the slide show knows");
    }
    const int screenWidth = request["screenWidth"].as<int>();
    const int screenHeight = request["screenHeight"].as<int>();
    const bool moving = motion == SlideMotion::PanZoom;
    const int frameWidth = moving ? PanZoomSide(screenWidth) : screenWidth;
    const int frameHeight = moving ? PanZoomSide(screenHeight) : screenHeight;
    const CaptionMetrics metrics = CaptionMetricsFor(screenWidth, screenHeight);
    const int boxWidth = request["captionWidth"].as<int>() + 2 * metrics.pad;
    const int boxHeight = request["captionHeight"].as<int>() + 2 * metrics.pad;
    const CaptionSpot spot = CaptionSpotFor(screenWidth, screenHeight, boxWidth, boxHeight, true);
    val caption = val::object();
    caption.set("lineHeight", metrics.lineHeight);
    caption.set("pad", metrics.pad);
    caption.set("wrapWidth", metrics.wrapWidth);
    caption.set("left", spot.left);
    caption.set("top", spot.top);
    caption.set("width", boxWidth);
    caption.set("height", boxHeight);
    val out = val::object();
    out.set("ok", true);
    out.set("picture", RectValue(FitPicture(fit, request["pictureWidth"].as<int>(),
                                            request["pictureHeight"].as<int>(), frameWidth,
                                            frameHeight)));
    out.set("frameWidth", frameWidth);
    out.set("frameHeight", frameHeight);
    out.set("caption", caption);
    out.set("transitionMillis", TransitionMillis(transition));
    return out;
}

// The part of a moving picture's enlarged frame (frameWidth x frameHeight)
// that shows `elapsedMillis` after its change in began, as the saver moves
// it with motion pan-zoom.
PanZoomRect MotionView(double elapsedMillis, int seconds, SlideTransition transition,
                       uint32_t turn, int frameWidth, int frameHeight) {
    return PanZoomView(PanZoomProgress(elapsedMillis, seconds, transition), turn, frameWidth,
                       frameHeight);
}

// The same for the page: request {elapsedMillis, seconds, transition (the
// show's), turn (the how-manieth moving picture, from 0), screenWidth,
// screenHeight} gives {ok, frameWidth, frameHeight (the enlarged frame),
// view: {x, y, width, height} (in its pixels)}; {ok: false, error} for a
// transition the show does not know.
val PanZoomViewOf(val request) {
    SlideTransition transition;
    const std::string transitionName = request["transition"].as<std::string>();
    if (!ParseSlideTransition(transitionName, &transition))
        return Failure("transition: \"" + transitionName + "\" is not a value the slide show knows");
    const int frameWidth = PanZoomSide(request["screenWidth"].as<int>());
    const int frameHeight = PanZoomSide(request["screenHeight"].as<int>());
    val out = val::object();
    out.set("ok", true);
    out.set("frameWidth", frameWidth);
    out.set("frameHeight", frameHeight);
    out.set("view", RectValue(MotionView(request["elapsedMillis"].as<double>(),
                                         request["seconds"].as<int>(), transition,
                                         request["turn"].as<uint32_t>(), frameWidth,
                                         frameHeight)));
    return out;
}

// The steps of the show on a screen: the change from one frame to the next
// and, with motion, each step of a picture's pan and zoom, drawn by the
// saver's own transitions, motion and caption overlay. Frames are RGBA rows
// (a canvas' ImageData) of width x height, or of the enlarged frame's size
// for a moving picture; each frame's caption is a band of its own whose
// coverage (white text on black, RGBA) lies at left, top of the screen and
// stays still while the picture moves.
class ShowSteps {
  public:
    ShowSteps(int width, int height)
        : width_(width), height_(height), out_(Pixels(width, height)) {
        for (Frame& frame : frames_) {
            frame.width = width_;
            frame.height = height_;
            frame.pixels.assign(out_.size(), 0);
        }
    }

    // The coming frame's pixels and its caption's coverage, for the page to
    // fill; the frame that came before becomes the leaving one. A moving
    // frame is the enlarged one. Gives {pixels, coverage, width, height (of
    // the pixels), turn}: moving pictures take turns as the saver's do, each
    // moving its own way.
    val Next(int captionLeft, int captionTop, int captionWidth, int captionHeight, bool moving) {
        coming_ = 1 - coming_;
        Frame& frame = frames_[coming_];
        frame.moving = moving;
        frame.width = moving ? PanZoomSide(width_) : width_;
        frame.height = moving ? PanZoomSide(height_) : height_;
        frame.pixels.assign(Pixels(frame.width, frame.height), 0);
        frame.shown.assign(moving ? out_.size() : 0, 0);
        frame.turn = moving ? turns_++ : 0;
        frame.captionLeft = captionLeft;
        frame.captionTop = captionTop;
        frame.captionWidth = captionWidth;
        frame.captionHeight = captionHeight;
        frame.coverage.assign(Pixels(captionWidth, captionHeight), 0);
        val out = val::object();
        out.set("pixels", View(frame.pixels));
        out.set("coverage", View(frame.coverage));
        out.set("width", frame.width);
        out.set("height", frame.height);
        out.set("turn", frame.turn);
        return out;
    }

    // Draws the step at `progress` (0 ... 1) of the change by `transition`,
    // each moving frame where its motion is `leavingMillis` and
    // `comingMillis` after its change in began (between changes the
    // picture shown is the coming one at progress 1). request {transition,
    // progress, and with motion: seconds, showTransition (the show's
    // settings), leavingMillis, comingMillis} gives {pixels (a view into the
    // module's memory: copy it), view (the coming frame's part shown, null
    // while it is still)}.
    val Step(val request) {
        SlideTransition transition = SlideTransition::Cut;
        ParseSlideTransition(request["transition"].as<std::string>(), &transition);
        const double progress = request["progress"].as<double>();
        Frame& leaving = frames_[1 - coming_];
        Frame& coming = frames_[coming_];
        Move(&leaving, request, request["leavingMillis"]);
        val view = Move(&coming, request, request["comingMillis"]);
        DrawTransition(transition, Shown(leaving), Shown(coming), out_.data(), width_, height_,
                       progress);
        Overlay(leaving, LeavingCaptionOpacity(progress));
        Overlay(coming, ComingCaptionOpacity(progress));
        for (uint32_t& pixel : out_) pixel |= 0xFF000000u;
        val out = val::object();
        out.set("pixels", View(out_));
        out.set("view", view);
        return out;
    }

  private:
    struct Frame {
        std::vector<uint32_t> pixels;  // width x height: enlarged when moving
        std::vector<uint32_t> shown;   // a moving frame's part on the screen
        std::vector<uint32_t> coverage;
        bool moving = false;
        uint32_t turn = 0;
        int width = 0, height = 0;
        int captionLeft = 0, captionTop = 0, captionWidth = 0, captionHeight = 0;
    };

    static size_t Pixels(int width, int height) {
        return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    }

    static val View(std::vector<uint32_t>& pixels) {
        return val(emscripten::typed_memory_view(pixels.size() * 4,
                                                 reinterpret_cast<uint8_t*>(pixels.data())));
    }

    const uint32_t* Shown(const Frame& frame) const {
        return frame.moving ? frame.shown.data() : frame.pixels.data();
    }

    // Draws the part of a moving frame that shows `elapsedMillis` after its
    // change in began into its `shown`; that part, null for a still frame or
    // one whose motion has not begun.
    val Move(Frame* frame, val request, val elapsedMillis) {
        SlideTransition transition;
        if (!frame->moving || !elapsedMillis.isNumber() ||
            !ParseSlideTransition(request["showTransition"].as<std::string>(), &transition))
            return val::null();
        const PanZoomRect view =
            MotionView(elapsedMillis.as<double>(), request["seconds"].as<int>(), transition,
                       frame->turn, frame->width, frame->height);
        DrawView(frame->pixels.data(), frame->width, frame->height, view, frame->shown.data(),
                 width_, height_, &columns_, &row_);
        return RectValue(view);
    }

    // The frame's caption over the step, its rows cut to the screen.
    void Overlay(const Frame& frame, int opacity) {
        for (int y = 0; y < frame.captionHeight; ++y) {
            const int row = frame.captionTop + y;
            if (row < 0 || row >= height_)
                continue;
            const int left = std::max(frame.captionLeft, 0);
            const int right = std::min(frame.captionLeft + frame.captionWidth, width_);
            if (right <= left)
                continue;
            // RGBA coverage: its red byte, the low byte, is what the text covers.
            OverlayCaption(out_.data() + static_cast<size_t>(row) * width_ + left,
                           frame.coverage.data() + static_cast<size_t>(y) * frame.captionWidth +
                               (left - frame.captionLeft),
                           right - left, opacity);
        }
    }

    int width_;
    int height_;
    std::vector<uint32_t> out_;
    Frame frames_[2];
    int coming_ = 0;
    uint32_t turns_ = 0;
    std::vector<ViewColumn> columns_;  // scratch of the motion's steps
    std::vector<uint32_t> row_;
};

// The order the saver shows `count` pictures in ("packed" or "shuffled"),
// drawn from `seed`: indices into the pictures in their order.
val ShowOrderOf(std::string orderName, unsigned count, double seed) {
    SlideOrder order;
    if (!ParseSlideOrder(orderName, &order))
        return Failure("order: \"" + orderName + "\" is not a value the slide show knows");
    val out = val::object();
    out.set("ok", true);
    out.set("order", ArrayOf(ShowOrder(order, count, static_cast<uint64_t>(seed)),
                             [](size_t i) { return static_cast<double>(i); }));
    return out;
}

// What packing does to the picture at `path`, as `veltrane pack
// --slideshow` does it. options: {screenWidth, screenHeight (0: no screen
// size), fit, quality}. {ok, code (PictureCodeName), refused, reason,
// width, height, newWidth, newHeight, extension, size}: a scaled picture is
// written to `outPath`, its extension and size are the new file's; else the
// picture is packed as it is. {ok: false, error} when the file cannot be read.
val PreparePictureAt(std::string path, std::string outPath, val options) {
    auto file = MappedFile::Open(path);
    if (!file)
        return Failure(file.error);
    PictureOptions o;
    const int screenWidth = options["screenWidth"].as<int>();
    const int screenHeight = options["screenHeight"].as<int>();
    if (screenWidth > 0 && screenHeight > 0)
        o.screen = ScreenSize{screenWidth, screenHeight};
    ParseSlideFit(options["fit"].as<std::string>(), &o.fit);
    o.quality = std::clamp(options["quality"].as<int>(), PictureQualityMin, PictureQualityMax);
    PreparedPicture p = PreparePicture(file->Bytes(), o);
    uint64_t size = file->Size();
    if (!p.bytes.empty()) {
        std::FILE* out = std::fopen(outPath.c_str(), "wb");
        const bool written = out && std::fwrite(p.bytes.data(), 1, p.bytes.size(), out) == p.bytes.size();
        if ((out && std::fclose(out) != 0) || !written)
            return Failure(outPath + ": cannot write");
        size = p.bytes.size();
    }
    val out = val::object();
    out.set("ok", true);
    out.set("code", std::string(PictureCodeName(p.code)));
    out.set("refused", p.Refused());
    out.set("reason", p.reason);
    out.set("width", p.width);
    out.set("height", p.height);
    out.set("newWidth", p.newWidth);
    out.set("newHeight", p.newHeight);
    out.set("scaled", !p.bytes.empty());
    out.set("extension", std::string(PictureExtension(p.kind)));
    out.set("size", static_cast<double>(size));
    return out;
}

// The data file of a slide show: {seconds, order, fit, background
// ("#RRGGBB"), transition, motion (optional), captions: [{number, text}],
// pictures: [{number, extension}]} as {ok, text}, the
// settings text the slide-show saver reads, read with the saver's own
// parsers; {ok: false, field, value} naming a value they refuse.
val SlideShowSettingsText(val request) {
    SlideShowSettings settings;
    settings.seconds = request["seconds"].as<int>();
    const auto bad = [](const char* field, const std::string& value) {
        val out = Failure(std::string(field) + ": \"" + value + "\" is not a value the slide show knows");
        out.set("field", std::string(field));
        out.set("value", value);
        return out;
    };
    const std::string order = request["order"].as<std::string>();
    if (!ParseSlideOrder(order, &settings.order))
        return bad("order", order);
    const std::string fit = request["fit"].as<std::string>();
    if (!ParseSlideFit(fit, &settings.fit))
        return bad("fit", fit);
    const std::string background = request["background"].as<std::string>();
    if (!ParseSlideColour(background, &settings.background))
        return bad("background", background);
    const std::string transition = request["transition"].as<std::string>();
    if (!ParseSlideTransition(transition, &settings.transition))
        return bad("transition", transition);
    if (val motion = request["motion"]; !motion.isUndefined()) {
        const std::string name = motion.as<std::string>();
        if (!ParseSlideMotion(name, &settings.motion))
            return bad("motion", name);
    }
    val captions = request["captions"];
    const unsigned count = captions["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        std::string text = captions[i]["text"].as<std::string>();
        if (!text.empty())
            settings.captions[captions[i]["number"].as<uint32_t>()] = text;
    }
    val pictures = request["pictures"];
    const unsigned pictureCount = pictures.isUndefined() ? 0 : pictures["length"].as<unsigned>();
    for (unsigned i = 0; i < pictureCount; ++i)
        settings.pictures[pictures[i]["number"].as<uint32_t>()] =
            pictures[i]["extension"].as<std::string>();
    val out = val::object();
    out.set("ok", true);
    out.set("text", WriteSlideShowSettings(settings));
    return out;
}

// Project files name the user's files by their names alone: the page knows
// no folders, and a project saved beside its files finds them there.
const std::filesystem::path ProjectFolder = "/project";

std::optional<std::string> OptionalText(val value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.as<std::string>();
}

// The text of a project file for the form: request {name, output,
// firstNumber, level, compression, saver, data (file names or null), files:
// [{name, extension}], pictures: [{name, caption}], show: {seconds, order,
// fit, background, transition, motion} (texts; null in the program mode)}
// gives {ok, text}, or {ok: false, error} naming what cannot be written.
val WriteProject(val request) {
    ProjectFile project;
    project.name = OptionalText(request["name"]);
    if (auto output = OptionalText(request["output"]))
        project.output = ProjectFolder / *output;
    project.firstNumber = static_cast<uint16_t>(request["firstNumber"].as<uint32_t>());
    project.level = request["level"].as<int>();
    project.compression = request["compression"].as<std::string>();
    if (auto saver = OptionalText(request["saver"]))
        project.saver = ProjectFolder / *saver;
    if (auto data = OptionalText(request["data"]))
        project.data = ProjectFolder / *data;
    val files = request["files"];
    for (unsigned i = 0; i < files["length"].as<unsigned>(); ++i)
        project.files.push_back(
            {ProjectFolder / files[i]["name"].as<std::string>(), OptionalText(files[i]["extension"])});
    val pictures = request["pictures"];
    for (unsigned i = 0; i < pictures["length"].as<unsigned>(); ++i) {
        std::optional<std::string> caption = OptionalText(pictures[i]["caption"]);
        if (caption && caption->empty())
            caption.reset();
        project.pictures.push_back({ProjectFolder / pictures[i]["name"].as<std::string>(), caption});
    }
    if (val show = request["show"]; !show.isNull() && !show.isUndefined())
        for (const char* key : SlideShowChoices::Keys)
            if (auto text = OptionalText(show[key]))
                if (Status set = project.show.Set(key, *text); !set)
                    return Failure(std::string(key) + ": " + set.error);
    auto text = WriteProjectFile(project, ProjectFolder);
    if (!text)
        return Failure(text.error);
    val out = val::object();
    out.set("ok", true);
    out.set("text", *text);
    return out;
}

// The project file at `path` (in the project folder), read: {ok, name,
// output, firstNumber, level, compression, saver, data (file names, or
// null), files: [{name, extension}], pictures: [{name, caption}],
// slideShow, show: {key: text}} (what the project leaves out is null);
// {ok: false, error} with the line that is wrong.
val ReadProject(std::string path) {
    auto read = ReadProjectFile(path);
    if (!read)
        return Failure(read.error);
    const ProjectFile& project = *read;
    const auto name = [](const std::optional<std::filesystem::path>& path) {
        return path ? val(path->filename().string()) : val::null();
    };
    const auto text_ = [](const std::optional<std::string>& value) {
        return value ? val(*value) : val::null();
    };
    val out = val::object();
    out.set("ok", true);
    out.set("name", text_(project.name));
    out.set("output", name(project.output));
    out.set("firstNumber", project.firstNumber ? val(*project.firstNumber) : val::null());
    out.set("level", project.level ? val(*project.level) : val::null());
    out.set("compression", text_(project.compression));
    out.set("saver", name(project.saver));
    out.set("data", name(project.data));
    out.set("files", ArrayOf(project.files, [&](const ProjectFile::NumberedFile& f) {
                val v = val::object();
                v.set("name", f.path.filename().string());
                v.set("extension", text_(f.extension));
                return v;
            }));
    out.set("pictures", ArrayOf(project.pictures, [&](const ProjectFile::Picture& p) {
                val v = val::object();
                v.set("name", p.path.filename().string());
                v.set("caption", text_(p.caption));
                return v;
            }));
    out.set("slideShow", project.IsSlideShow());
    val show = val::object();
    for (const char* key : SlideShowChoices::Keys) show.set(key, text_(project.show.Text(key)));
    out.set("show", show);
    return out;
}

// The ranges of a request's numbers, as the tool checks them:
// {firstNumber: {low, high}, seconds: {low, high}}.
val Limits() {
    auto range = [](NumberRange r) {
        val out = val::object();
        out.set("low", r.low);
        out.set("high", r.high);
        return out;
    };
    val out = val::object();
    out.set("firstNumber", range(FirstNumberRange));
    out.set("seconds", range(SlideSecondsRange));
    return out;
}

}  // namespace
}  // namespace veltrane

EMSCRIPTEN_BINDINGS(veltrane_studio) {
    using namespace veltrane;
    // The in-memory file system starts with a umask that takes every
    // permission away, so a file the writer finishes could not be read back.
    ::umask(022);
    emscripten::function("plan", &Plan);
    emscripten::function("compressOne", &CompressOne);
    emscripten::function("pack", &Pack);
    emscripten::function("openInstaller", &OpenInstaller);
    emscripten::function("entries", &Entries);
    emscripten::function("expandEntry", &ExpandEntry);
    emscripten::function("testAll", &TestAll);
    emscripten::function("slideShowSettings", &SlideShowSettingsText);
    emscripten::function("pictureExtension", &PictureExtensionOf);
    emscripten::function("limits", &Limits);
    emscripten::function("preparePicture", &PreparePictureAt);
    emscripten::function("slideFrame", &SlideFrame);
    emscripten::function("showOrder", &ShowOrderOf);
    emscripten::function("panZoomView", &PanZoomViewOf);
    emscripten::function("writeProject", &WriteProject);
    emscripten::function("readProject", &ReadProject);
    emscripten::class_<ShowSteps>("ShowSteps")
        .constructor<int, int>()
        .function("next", &ShowSteps::Next)
        .function("step", &ShowSteps::Step);
}
