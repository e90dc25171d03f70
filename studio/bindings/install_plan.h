// What an installer will do on the user's machine, worked out before it is
// built: the target of every file, the texts the user will read, and what
// will go wrong on Windows. The Studio shows this while the user fills in
// the form; the names come from the same rules the installer follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

struct PlanFile {
    uint64_t size = 0;
    std::string extension;  // UTF-8, numbered files only (the third file on)
};

struct PlanRequest {
    // UTF-8 file name, e.g. "Sea.World.exe"; empty: DefaultInstallerName's.
    std::string installerName;
    std::string displayName;    // UTF-8
    uint32_t firstFileNumber = 0;
    std::vector<PlanFile> files;  // the saver first, then the data file, then numbered files
    // The Windows directory the preview assumes (the usual one).
    std::string windowsDirectory = "C:\\WINDOWS";
};

// Why a value cannot be packed at all. Codes, so that the page can say it
// in the user's language; `detail` carries the number or text it names.
struct PlanError {
    std::string code;
    std::string detail;
};

// A warning: the installer can be built, but Windows will not do what the
// user expects. `entry` is the file it concerns, or -1 for the settings.
struct PlanWarning {
    std::string code;
    int entry = -1;
    std::string detail;
};

struct PlanTarget {
    std::string path;  // full Windows path, UTF-8
    uint32_t length = 0;  // in single-byte characters, as Windows counts it
};

struct InstallPlan {
    // Blocking problems: the display name, each numbered file's extension,
    // the total size. Empty codes mean none.
    std::optional<PlanError> displayNameError;
    std::vector<std::optional<PlanError>> extensionErrors;  // one per file
    std::optional<PlanError> sizeError;
    std::vector<PlanWarning> warnings;

    std::string installerName;  // the one the plan is for
    std::string shownName;     // the display name as the installer shows it
    uint32_t displayNameBytes = 0;  // Windows-1252 bytes before trimming
    std::string saverFileName;  // SEA.SCR
    std::vector<PlanTarget> targets;  // one per file
    uint64_t requiredBytes = 0;
    std::string caption;       // the message boxes' caption
    std::string confirmation;  // the text the user confirms
    std::string finish;        // the text after installing
};

// Limits of a Windows path in the installer's 260-byte buffers.
inline constexpr uint32_t MaxPathLength = 259;

InstallPlan MakeInstallPlan(const PlanRequest& request);

// The installer file name made from a display name: what Windows can hold
// and the installer can name files after ("Urlaub in Rom.exe"). Characters
// Windows-1252 lacks are left out, as are controls and those no Windows name
// may hold; dots become spaces (the installer would cut its saver's name at
// the first), runs of spaces one, and the ends are trimmed. A name of which
// nothing usable is left, or which Windows reserves, gives
// "Bildschirmschoner.exe".
std::string DefaultInstallerName(const std::string& displayName);

// The module path an installer of this file name has on the user's machine,
// downloaded into a folder whose name holds no '.'; only its file name
// matters to the names it gives.
std::string ModulePathFor(const std::string& installerName);

// Why `bytes` (a file's start or all of it) will not run as a screen saver
// on 32-bit Windows: "notProgram" when it is no Windows program at all,
// "otherMachine" with the machine code when it is built for another
// processor; nullopt when it is an i386 Windows program.
std::optional<PlanError> SaverProblem(const uint8_t* bytes, size_t size);

}  // namespace veltrane
