// The authoring core: what an installer made from a request will do on
// Windows, and everything wrong with the request, as values. `veltrane
// pack`, veltrane.exe and the Studio ask it and only put its answer into
// words; none of them judges a request itself.
//
//   request                          plan
//   installer name, display name,    every target path and size, the texts
//   first file number, the inputs    the installer shows, and the
//   (extension, size, first bytes,   diagnostics: code, severity, subject
//   caption), the Windows folder     and parameters (diagnostic.h)
//
// The codes (subject; parameters):
//   fatal, nothing can be built:
//     displayNameEmpty, displayNameNotWindows1252, displayNameTooLong (bytes),
//     displayNameControl                       (displayName)
//     extensionNotWindows1252, extensionTooLong, extensionUnusable
//                                              (input; extension)
//     inputEmpty                               (input)
//     tooLarge                                 (request; bytes)
//   errors, the installer would surely fail on Windows:
//     saverNotProgram                          (input 0)
//     saverOtherMachine                        (input 0; machine, "0x8664")
//     installerNameNotWindows1252              (installerName; name)
//     installerNameInvalid                     (installerName; name, fault,
//                                              detail: a character Windows
//                                              forbids in names)
//     dataFolderInvalid                        (installerName; folder,
//                                              fault, detail: CheckWindowsName)
//     targetInvalid                            (input; path, fault, detail)
//     pathTooLong                              (input; limit)
//   warnings:
//     dataIsProgram                            (input 1)
//     extensionWithoutDot                      (input; extension, fileName)
//     installerNameNoExtension                 (installerName; name, folder)
//     installerNameNotExe                      (installerName; name)
//     sameTarget                               (input; path, other: the
//                                              later input's index)
//     sameContent                              (input; other: the index of
//                                              the first numbered input with
//                                              the same content digest)
//     captionChanged                           (input; change: "lineBreaks",
//                                              "cut", "lineBreaksAndCut" or
//                                              "trimmed"; bytes, max)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/package/diagnostic.h"

namespace veltrane {

// How many of an input's first bytes the checks read.
inline constexpr size_t InputHeadSize = 4096;

struct AuthoringInput {
    std::string extension;  // UTF-8 as given; numbered files only (the third input on)
    // Unset where the caller judges it itself (pack reads the files later).
    std::optional<uint64_t> size = std::nullopt;
    // The file's first bytes (up to InputHeadSize); unset: not checked.
    std::optional<std::vector<uint8_t>> head = std::nullopt;
    // A slide show's caption for this picture, UTF-8.
    std::optional<std::string> caption = std::nullopt;
    // A digest of the file's whole content (the same function for every
    // input, e.g. SHA-256 in hex), for numbered files only: two with the
    // same one are the same file added twice, whatever their names. Unset:
    // not compared.
    std::optional<std::string> contentDigest = std::nullopt;
};

struct AuthoringRequest {
    // The path the installer will have on Windows, which names everything
    // it installs (ModulePathOf of pack's output); empty: a download folder
    // whose name holds no '.', with `installerName` in it.
    std::string modulePath;
    // Its file name, UTF-8; empty: DefaultInstallerName's.
    std::string installerName;
    std::string displayName;    // UTF-8
    uint16_t firstFileNumber = 0;
    std::vector<AuthoringInput> inputs;  // the saver, the data file, then numbered files
    std::string windowsDirectory = "C:\\WINDOWS";
};

struct PlannedTarget {
    std::string path;  // full Windows path, UTF-8; "" where it passes 259 characters
    uint64_t size = 0;
};

struct InstallPlan {
    // Fatal findings first, then errors, then warnings, each in the order
    // of the request.
    std::vector<Diagnostic> diagnostics;
    std::string installerName;       // the one the plan is for
    std::string shownName;           // the display name as the installer shows it
    uint32_t displayNameBytes = 0;   // its Windows-1252 bytes before trimming
    std::string saverFileName;       // SEA.SCR
    std::vector<PlannedTarget> targets;  // one per input
    uint64_t requiredBytes = 0;      // the sizes given, added up
    std::string caption;             // the installer's message boxes' caption
    std::string confirmation;        // the question the user confirms
    std::string finish;              // what it says when it is done

    // Whether a diagnostic refuses the request: a fatal one always, an
    // error unless `force`.
    bool Refuses(bool force) const;
};

InstallPlan PlanInstallation(const AuthoringRequest& request);

// The installer file name made from a display name: what Windows can hold
// of it, with ".exe". Characters outside Windows-1252 or that no Windows
// name may hold are dropped; dots become spaces (the installer would cut its
// saver's name at the first), runs of spaces one, and the ends are trimmed.
// A name of which nothing usable is left, or which Windows reserves, gives
// "Bildschirmschoner.exe".
std::string DefaultInstallerName(const std::string& displayName);

// The module path an installer of this file name has when it was
// downloaded into a folder whose name holds no '.': only its file name
// matters to the names it gives.
std::string DownloadedModulePath(const std::string& installerName);

// How a slide show's settings file changes `caption` (it holds one line of
// at most SlideShowCaptionMax bytes, trimmed): the captionChanged warning
// for input `index`, or nullopt when it is kept as given.
std::optional<Diagnostic> CheckCaption(const std::string& caption, int index);

}  // namespace veltrane
