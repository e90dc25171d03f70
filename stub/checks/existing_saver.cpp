// The existing screen saver check.
#include "stub/checks/existing_saver.h"

#include "core/names/target_names.h"
#include "core/text/message_text.h"
#include "core/text/text.h"
#include "stub/platform/message_box.h"
#include "stub/platform/system_paths.h"

WIN32_FILE_ATTRIBUTE_DATA askedSaver;

namespace {

const char OverwriteCaption[] =
    "Bildschirmschoner \xFC"
    "berschreiben?";
const char OverwriteText[] =
    "Auf Ihrem Computer ist bereits ein Bildschirmschoner mit dem Namen %s vorhanden. "
    "Soll dieser ersetzt werden?";
const char RenameCaption[] = "Installationsdatei umbenennen";
// %s: the installer's base name, to which the text adds ".EXE".
const char RenameText[] =
    "Wenn Sie den Namen der .SCR-Datei \xE4ndern m\xF6"
    "chten, m\xFCssen Sie nur die "
    "Installationsdatei %s.EXE umbenennen und diese dann erneut ausf\xFChren.";

void TakeStamp(const char* path, WIN32_FILE_ATTRIBUTE_DATA* stamp) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(stamp);
    for (uint32_t i = 0; i < sizeof *stamp; ++i) bytes[i] = 0;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, stamp))
        stamp->ftLastAccessTime = FILETIME{};
}

int AskReplace(const char* name) {
    return ShowMessage(OverwriteCaption, MB_YESNO | MB_ICONQUESTION, OverwriteText, name) != IDNO;
}

// Asks whether `name`, when a file or folder of that name stands in the
// Windows directory (`target` holds it with a separator, `length`
// characters), may be replaced. Returns 0 only when the user says No.
int MayReplace(char* target, uint32_t length, const char* name) {
    target[length] = 0;
    if (!AppendText(target, MAX_PATH, name) ||
        GetFileAttributesA(target) == INVALID_FILE_ATTRIBUTES)
        return 1;
    return AskReplace(name);
}

}  // namespace

int CheckExistingSaver(HINSTANCE instance) {
    char name[MAX_PATH];
    char target[MAX_PATH];
    char saverFile[MAX_PATH];
    if (!GetModulePath(instance, name) || !GetWindowsFolder(target, MAX_PATH) ||
        !AppendSeparator(target, MAX_PATH))
        return 1;
    uint32_t length = TextLength(target);
    MakeSaverFileName(name, saverFile);
    AppendText(target, MAX_PATH, saverFile);
    TakeStamp(target, &askedSaver);

    // The candidate: the module path cut at its last '.', then what follows
    // its last backslash, in its own case, with ".SCR". The saver file that
    // the installation replaces follows the naming rules (SEA.SCR for
    // Sea.World.exe). Where both name the same file, the question names the
    // candidate; where they differ, it asks about the saver file first, then
    // about the candidate. A name too long for a path cannot be installed
    // either; the install sequence refuses that.
    char candidate[MAX_PATH];
    const char* base = CutToBaseName(name);
    CopyText(candidate, MAX_PATH, base);
    AppendText(candidate, MAX_PATH, ".SCR");
    if ((lstrcmpiA(candidate, saverFile) == 0 || MayReplace(target, length, saverFile)) &&
        MayReplace(target, length, candidate))
        return 1;

    ShowMessage(RenameCaption, MB_OK | MB_ICONINFORMATION, RenameText, base);
    return 0;
}

int MayReplaceChangedSaver(const char* target) {
    WIN32_FILE_ATTRIBUTE_DATA now;
    TakeStamp(target, &now);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&now);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&askedSaver);
    uint32_t same = 0;
    while (same < sizeof now && a[same] == b[same]) ++same;
    if (same == sizeof now || !now.dwFileAttributes)
        return 1;
    return AskReplace(target + FindLast(target, '\\') + 1);
}
