// The extraction dialog and the extraction run.
#include "stub/app/extract_dialog.h"

#include "stub/app/dialog_placement.h"
#include "stub/app/program_state.h"
#include "stub/app/target_names.h"
#include "core/payload/payload_format.h"
#include "stub/platform/file_open.h"
#include "stub/platform/system_paths.h"
#include "core/text/message_text.h"
#include "core/text/text.h"
#include "stub/unpack/expand_entry.h"
#include "stub/unpack/payload_reader.h"
#include "stub/unpack/stored_copy.h"

namespace {

// Levels of the data folder that this run created, in order, so that a
// failed run can remove them again when it leaves them empty.
const int DataFolderLevels = 3;
char createdLevels[DataFolderLevels][MAX_PATH];
int createdLevelCount;

// The catalogue being walked: where its records start in the stub's own
// file, the number of the first numbered file, and the buffer the stored
// entries are copied through (fixed, so that no copy can fail for memory).
uint32_t catalogueAt;
uint16_t firstNumber;
uint8_t copyBuffer[CopyBufferSize];
// How far the run got, in the order of the walk: the entries that have a
// temporary file, those whose move into place began (only these may have
// an old file set aside) and those whose new file is at its target. `walked`
// is the position in the walk of the entry being handled.
uint32_t stagedCount;
uint32_t movingCount;
uint32_t placedCount;
uint32_t walked;

// What a walk over the catalogue does to each entry. Undo puts the entry's
// old file back and removes its new and temporary files; DropOld removes
// the old files set aside once everything is in place.
enum EntryStep { CheckPaths, WriteTemporary, MoveIntoPlace, Undo, DropOld };

void CreateLevel(const char* path) {
    if (CreateDirectoryA(path, 0) && createdLevelCount < DataFolderLevels)
        CopyText(createdLevels[createdLevelCount++], MAX_PATH, path);
}

void NoteFailure(const char* target, EntryStatus failure) {
    if (extraction.failure == EntryOk) {
        extraction.failure = failure;
        CopyText(extraction.firstFailure, MAX_PATH, target);
    }
}

// Reads the payload header: catalogueAt and firstNumber. Returns 0 when it
// cannot be read.
int ReadHeader() {
    HFILE payload = OpenPayload();
    uint8_t number[2];
    if (payload == HFILE_ERROR ||
        _llseek(payload, static_cast<LONG>(SaverNameSize), FILE_CURRENT) == HFILE_ERROR ||
        _lread(payload, number, 2) != 2)
        return 0;
    firstNumber = ReadLe16(number);
    catalogueAt = static_cast<uint32_t>(_llseek(payload, 0, FILE_CURRENT));
    return 1;
}

int ReadRecord(uint32_t index, PayloadEntry* entry) {
    uint8_t bytes[PayloadEntrySize];
    LONG at = static_cast<LONG>(catalogueAt + index * PayloadEntrySize);
    if (_llseek(ownFile, at, FILE_BEGIN) != at ||
        _lread(ownFile, bytes, PayloadEntrySize) != PayloadEntrySize)
        return 0;
    DecodePayloadEntry(bytes, entry);
    return 1;
}

int DoStep(EntryStep step, uint32_t index, const PayloadEntry* entry) {
    char target[MAX_PATH];
    char temporary[MAX_PATH];
    char aside[MAX_PATH];
    int done =
        MakeEntryPaths(index, firstNumber, entry->extension,
                       step == WriteTemporary ? CreateLevel : PassFolderLevel, target, temporary);
    // Every failure but that of reading the entry's data is one of writing.
    EntryStatus failure = EntryNotWritten;
    if (done) {
        // While the new file takes its place, the old one is kept under the
        // temporary name with "~VLO" for "~VLT".
        CopyText(aside, MAX_PATH, temporary);
        aside[FindLast(aside, '\\') + 4] = 'O';
    }
    if (done && step == WriteTemporary) {
        HFILE output = CreateNewFile(temporary);
        done = output != HFILE_ERROR;
        if (done) {
            ++stagedCount;
            EntryStatus status =
                IsCompressed(entry) ? ExpandEntry(ownFile, entry->dataOffset,
                                                  entry->expandedLength, entry->storedLength, output)
                                    : CopyStoredEntry(ownFile, entry->dataOffset,
                                                      entry->storedLength, copyBuffer, output);
            done = status == EntryOk;
            if (!done)
                failure = status;
            // A close that fails may have lost buffered bytes.
            if (_lclose(output) == HFILE_ERROR)
                done = 0;
        }
    } else if (done && step == MoveIntoPlace) {
        // An old file goes aside first, so that a later failure can put it
        // back. A name for it that is taken already fails the step before
        // anything moves (what stands there is not this run's), and so does
        // a folder or a read-only file at the target, which the move would
        // not replace either.
        DWORD attributes = GetFileAttributesA(target);
        done = GetFileAttributesA(aside) == INVALID_FILE_ATTRIBUTES;
        if (done) {
            ++movingCount;
            done = (attributes == INVALID_FILE_ATTRIBUTES ||
                    (!(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) &&
                     MoveFileExA(target, aside, 0))) &&
                   MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING);
            placedCount += static_cast<uint32_t>(done);
        }
    } else if (done && step == Undo) {
        DeleteFileA(temporary);
        if (walked < movingCount) {
            if (GetFileAttributesA(aside) != INVALID_FILE_ATTRIBUTES)
                MoveFileExA(aside, target, MOVEFILE_REPLACE_EXISTING);
            else if (walked < placedCount)
                DeleteFileA(target);
        }
    } else if (done && step == DropOld) {
        DeleteFileA(aside);
    }
    if (!done)
        NoteFailure(target, failure);
    return done;
}

// Reads the entry at `position` of the walk, which takes the catalogue from
// index 1 on and the saver (index 0) last, into *entry and its index into
// *index. Returns 0 when a record cannot be read, 2 for the saver, 1 for
// any other entry.
int ReadWalkEntry(uint32_t position, uint32_t* index, PayloadEntry* entry) {
    *index = position + 1;
    if (!ReadRecord(*index, entry))
        return 0;
    if (!IsTerminator(entry))
        return 1;
    *index = 0;
    return ReadRecord(0, entry) ? 2 : 0;
}

// Does `step` for every entry in the order of the walk and stops at the
// first that fails. Returns 1 when every entry had the step done.
int ForEachEntry(EntryStep step) {
    PayloadEntry entry;
    uint32_t index;
    if (!ReadRecord(0, &entry))
        return 0;
    if (IsTerminator(&entry))
        return 1;
    for (walked = 0;; ++walked) {
        int read = ReadWalkEntry(walked, &index, &entry);
        if (read == 0 || !DoStep(step, index, &entry))
            return 0;
        if (read == 2)
            return 1;
    }
}

// Undoes the entries that have a temporary file, in the reverse of the
// walk. Two entries may share a target (a numbered file named like the data
// file): the later one set the earlier one's new file aside, and that must
// go back before the earlier one removes it or puts its own old file back.
void UndoEntries() {
    PayloadEntry entry;
    uint32_t index;
    for (walked = stagedCount; walked-- > 0;) {
        if (ReadWalkEntry(walked, &index, &entry))
            DoStep(Undo, index, &entry);
    }
}

}  // namespace

int CheckTargetPaths() {
    return !ReadHeader() || ForEachEntry(CheckPaths);
}

void ExtractPayload() {
    createdLevelCount = 0;
    stagedCount = 0;
    movingCount = 0;
    placedCount = 0;
    // First every entry into a new temporary file beside its target, then,
    // all of them written, into place: the saver last, each old file set
    // aside until all are in place.
    if (!ReadHeader() || !ForEachEntry(WriteTemporary) || !ForEachEntry(MoveIntoPlace)) {
        // A failure that no entry noted is one of reading the catalogue.
        NoteFailure("", EntryDamaged);
        // Every old file goes back; no new or temporary file stays, nor a
        // folder level this run made.
        UndoEntries();
        while (createdLevelCount > 0) RemoveDirectoryA(createdLevels[--createdLevelCount]);
    } else {
        ForEachEntry(DropOld);
        extraction.saverWritten = stagedCount > 0;
    }
    extraction.finished = 1;
}

void RegisterDefaultSaver() {
    if (!extraction.saverWritten)
        return;
    char path[MAX_PATH];
    if (!GetWindowsFolder(path, MAX_PATH) || !AppendSeparator(path, MAX_PATH) ||
        !AppendText(path, MAX_PATH, saverFileName))
        return;
    // Without a short form that fits, the long path names the same file.
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path, shortPath, MAX_PATH);
    const char* value = length == 0 || length >= MAX_PATH ? path : shortPath;
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", value, "system.ini");
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, 0, SPIF_UPDATEINIFILE);
}

INT_PTR CALLBACK ExtractDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        char text[CaptionTextSize];
        FormatText(text, CaptionTextSize, InstallCaption, saverDisplayName);
        SetWindowTextA(dialog, text);
        FormatText(text, CaptionTextSize, SaverLineText, saverDisplayName);
        SetDlgItemTextA(dialog, SaverLineId, text);
        CenterOnScreen(dialog);
        PostMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        ExtractPayload();
        RegisterDefaultSaver();
        EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
    }
    return FALSE;
}
