// The settings of a slide-show saver, kept in its data file, and their text
// format.
//
// Format (version 1): UTF-8 text, lines ending in LF or CR LF; a reader
// passes over a byte-order mark (EF BB BF) before the first line, the writer
// writes none. The first line names the format and its version; every later
// line is blank, a comment (first non-blank character '#') or "key = value",
// with spaces around key and value dropped.
//
//   line 1      "veltrane-slideshow 1"    format name, one space, version
//                                         (decimal). A file whose first line
//                                         is not "veltrane-slideshow N" is no
//                                         slide-show settings file.
//   seconds     1 ... 3600                how long each picture shows
//                                         (default 6)
//   order       packed | shuffled         as packed (by file number) or in a
//                                         new random order each run
//                                         (default packed)
//   fit         fit | fill | centre       the whole picture as large as fits
//                                         (enlarged at most twice); the
//                                         screen filled, edges cut off, where
//                                         the shapes are close, else fit; the
//                                         picture at its own size in the
//                                         middle, shrunk to the screen when
//                                         larger (default fit). Never
//                                         distorted (picture_fit.h).
//   background  #RRGGBB                   colour around the picture, six hex
//                                         digits (default #000000)
//   transition  fade | cut | slide | wipe cross-fade to the next picture,
//                                         switch at once, push the old one
//                                         out to the left, or uncover the new
//                                         one from the left (default fade)
//   motion      none | pan-zoom           pictures stand still, or each one
//                                         moves and zooms slowly while it
//                                         shows (default none)
//   picture N   EXT                       the show has the numbered file N
//                                         with the extension EXT (1 to 3
//                                         letters or digits, upper case,
//                                         without the dot): "picture 9 = JPG"
//                                         for FILE0009.JPG. When the file
//                                         names any picture, the saver shows
//                                         only those it names, so that files
//                                         left in the folder by an earlier
//                                         install stay out of the show; a
//                                         file without them (written before
//                                         the key existed) shows every
//                                         numbered file of the folder, and
//                                         so does a file whose list is longer
//                                         than SlideShowPicturesMax or cut
//                                         off (picture_limits.h)
//   caption N   text                      shown under the picture in the
//                                         numbered file N (FILE0009.JPG is
//                                         N = 9); N decimal, 0 ... 4294967295;
//                                         the text is one line, at most
//                                         SlideShowCaptionMax bytes
//
// Reading never fails: a missing file, a bad value, an unknown key or a
// malformed line leaves the affected setting at its default and is reported
// as a problem. Later versions may add keys and values; a reader ignores
// keys it does not know and keeps the default for values it does not know,
// so an older saver shows a newer file with what it has. Example:
//
//   veltrane-slideshow 1
//   seconds = 8
//   order = shuffled
//   fit = fill
//   background = #102030
//   transition = cut
//   picture 9 = JPG
//   picture 10 = PNG
//   caption 9 = Am Strand
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

enum class SlideOrder { Packed, Shuffled };
enum class SlideFit { Fit, Fill, Centre };
enum class SlideTransition { Fade, Cut, Slide, Wipe };
enum class SlideMotion { None, PanZoom };

inline constexpr int SlideShowVersion = 1;
inline constexpr std::string_view SlideShowMagic = "veltrane-slideshow";
inline constexpr int SlideSecondsMin = 1;
inline constexpr int SlideSecondsMax = 3600;
inline constexpr size_t SlideShowCaptionMax = 200;

struct SlideShowSettings {
    int seconds = 6;
    SlideOrder order = SlideOrder::Packed;
    SlideFit fit = SlideFit::Fit;
    uint32_t background = 0x000000;  // 0xRRGGBB
    SlideTransition transition = SlideTransition::Fade;
    SlideMotion motion = SlideMotion::None;
    std::map<uint32_t, std::string> pictures;  // by numbered-file number: "JPG"
    std::map<uint32_t, std::string> captions;  // by numbered-file number, UTF-8

    bool operator==(const SlideShowSettings&) const = default;
};

struct SlideShowRead {
    SlideShowSettings settings;  // defaults wherever the text said nothing usable
    bool recognised = false;     // the first line named the format
    int version = 0;             // the version it named, 0 when not recognised
    std::vector<std::string> problems;  // one per line left unused, "line N: ..."
};

// Reads settings from the text of a data file. Never fails; see the map above.
SlideShowRead ParseSlideShowSettings(std::string_view text);

// Reads settings from a file; a file that cannot be read gives the defaults
// and the problem "cannot read ...".
SlideShowRead ReadSlideShowSettings(const char* path);

// Writes settings as version 1 text that ParseSlideShowSettings reads back
// equal. Line breaks in a caption become spaces, a longer caption is cut at
// SlideShowCaptionMax bytes (at a character boundary), values out of range are
// clamped; a picture's extension may be given with its dot and in any case
// (".jpg"), one that no numbered file can have is left out.
std::string WriteSlideShowSettings(const SlideShowSettings& settings);

// Whether the bytes begin like a slide-show settings file.
bool LooksLikeSlideShowSettings(std::string_view bytes);

// The names used in the text, e.g. "shuffled", "centre", "fade", "pan-zoom".
const char* SlideOrderName(SlideOrder order);
const char* SlideFitName(SlideFit fit);
const char* SlideTransitionName(SlideTransition transition);
const char* SlideMotionName(SlideMotion motion);

// Parse the names above and "#RRGGBB"; false, leaving the result as it was,
// when the text is none of them.
bool ParseSlideOrder(std::string_view text, SlideOrder* order);
bool ParseSlideFit(std::string_view text, SlideFit* fit);
bool ParseSlideTransition(std::string_view text, SlideTransition* transition);
bool ParseSlideMotion(std::string_view text, SlideMotion* motion);
bool ParseSlideColour(std::string_view text, uint32_t* colour);
// "#RRGGBB" of a colour 0xRRGGBB, as ParseSlideColour reads it.
std::string SlideColourText(uint32_t colour);
// A numbered file's extension as the "picture" key keeps it: "JPG" from
// "jpg" or ".JPG"; false, leaving it as it was, for anything but 1 to 3
// letters or digits after an optional dot.
bool ParseSlideExtension(std::string_view text, std::string* extension);

}  // namespace veltrane
