// The extraction dialog and the extraction run.
#include "stub/app/extract_dialog.h"

#include "core/payload/payload_format.h"
#include "core/text/message_text.h"
#include "core/text/text.h"
#include "stub/app/dialog_placement.h"
#include "stub/app/install_journal.h"
#include "stub/app/program_state.h"
#include "stub/app/target_names.h"
#include "stub/checks/existing_saver.h"
#include "stub/platform/file_open.h"
#include "stub/platform/system_paths.h"
#include "stub/unpack/expand_entry.h"
#include "stub/unpack/payload_reader.h"
#include "stub/unpack/stored_copy.h"

namespace {

// Levels of the data folder that this run created, in order, so that a
// failed run can remove them again when it leaves them empty.
const int DataFolderLevels = 3;
char createdLevels[DataFolderLevels][MAX_PATH];
int createdLevelCount;

// The number of the first numbered file of the catalogue being walked, and
// the buffer the stored entries are copied through (fixed, so that no copy
// can fail for memory).
uint16_t firstNumber;
uint8_t copyBuffer[CopyBufferSize];
// Records of this run's journal written so far: one for each entry whose
// temporary file was created, in the order of the walk.
uint32_t recordCount;

// What a walk over the catalogue does to each entry.
enum EntryStep { CheckPaths, WriteTemporary };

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

// Finds the catalogue and reads firstNumber. Returns 0 when it cannot.
int ReadHeader() {
    PayloadHeader header;
    if (!OpenCatalogue() || !ReadCatalogueHeader(&header))
        return 0;
    firstNumber = header.firstFileNumber;
    return 1;
}

int DoStep(EntryStep step, uint32_t index, const PayloadEntry* entry) {
    JournalRecord record;
    record.state = 0;
    // Every failure but that of reading the entry's data is one of writing.
    EntryStatus failure = EntryNotWritten;
    int done;
    for (uint32_t attempt = 0;; ++attempt) {
        done = MakeEntryPaths(index, firstNumber, entry->extension,
                              step == WriteTemporary ? CreateLevel : PassFolderLevel, record.target,
                              record.temporary, attempt);
        // The record goes into the journal before its file is created, so
        // that whatever this run makes is found again after a crash.
        if (!done || step == CheckPaths || !(done = WriteJournalRecord(recordCount, &record)))
            break;
        char aside[MAX_PATH];
        MakeAsidePath(&record, aside);
        int asideFree = GetFileAttributesA(aside) == INVALID_FILE_ATTRIBUTES;
        HFILE output = asideFree ? CreateNewFile(record.temporary) : HFILE_ERROR;
        if (output != HFILE_ERROR) {
            ++recordCount;
            EntryStatus status =
                IsCompressed(entry) ? ExpandEntry(ownFile, entry->dataOffset, entry->expandedLength,
                                                  entry->storedLength, output)
                                    : CopyStoredEntry(ownFile, entry->dataOffset,
                                                      entry->storedLength, copyBuffer, output);
            done = status == EntryOk;
            if (!done)
                failure = status;
            // A close that fails may have lost buffered bytes.
            if (_lclose(output) == HFILE_ERROR)
                done = 0;
            break;
        }
        // A name that another run left or holds moves on to the next; one
        // that is free and still cannot be created fails the step.
        if (asideFree && GetFileAttributesA(record.temporary) == INVALID_FILE_ATTRIBUTES) {
            done = 0;
            break;
        }
    }
    if (!done)
        NoteFailure(record.target, failure);
    return done;
}

// Moves the new file of journal record `index` into place. An old file at
// the target goes aside first, so that a later failure can put it back;
// the saver, last, replaces its old file in one step, so that a saver file
// stands at its name at every moment. A folder or a read-only file at the
// target is not replaced: the step fails. Before the saver moves, a saver
// file that changed since the question was asked is asked about again.
int MoveIntoPlace(uint32_t index) {
    JournalRecord record;
    char aside[MAX_PATH];
    int saver = index + 1 == recordCount;
    if (!ReadJournalRecord(index, &record))
        return 0;
    MakeAsidePath(&record, aside);
    if (saver && !MayReplaceChangedSaver(record.target)) {
        NoteFailure(record.target, EntryDeclined);
        return 0;
    }
    record.state = JournalMoving;
    DWORD attributes = GetFileAttributesA(record.target);
    int done = WriteJournalRecord(index, &record) &&
               (attributes == INVALID_FILE_ATTRIBUTES ||
                (!(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) &&
                 (saver || MoveFileExA(record.target, aside, 0)))) &&
               MoveFileExA(record.temporary, record.target, MOVEFILE_REPLACE_EXISTING);
    if (!done)
        NoteFailure(record.target, EntryNotWritten);
    return done;
}

// Reads the entry at `position` of the walk, which takes the catalogue from
// index 1 on and the saver (index 0) last, into *entry and its index into
// *index. Returns 0 when a record cannot be read, 2 for the saver, 1 for
// any other entry.
int ReadWalkEntry(uint32_t position, uint32_t* index, PayloadEntry* entry) {
    *index = position + 1;
    if (!ReadCatalogueEntry(*index, entry))
        return 0;
    if (!IsTerminator(entry))
        return 1;
    *index = 0;
    return ReadCatalogueEntry(0, entry) ? 2 : 0;
}

// Does `step` for every entry in the order of the walk and stops at the
// first that fails. Returns 1 when every entry had the step done.
int ForEachEntry(EntryStep step) {
    PayloadEntry entry;
    uint32_t index;
    if (!ReadCatalogueEntry(0, &entry))
        return 0;
    if (IsTerminator(&entry))
        return 1;
    for (uint32_t position = 0;; ++position) {
        int read = ReadWalkEntry(position, &index, &entry);
        if (read == 0 || !DoStep(step, index, &entry))
            return 0;
        if (read == 2)
            return 1;
    }
}

// Moves every written entry into place, in the order of the walk. Returns
// 1 when all are in place.
int MoveAllIntoPlace() {
    for (uint32_t index = 0; index < recordCount; ++index)
        if (!MoveIntoPlace(index))
            return 0;
    return 1;
}

}  // namespace

int CheckTargetPaths() {
    return !ReadHeader() || ForEachEntry(CheckPaths);
}

void ExtractPayload() {
    createdLevelCount = 0;
    recordCount = 0;
    // First every entry into a new temporary file beside its target, then,
    // all of them written, into place: the saver last, each old file set
    // aside until all are in place. The journal lists each step before it
    // is taken.
    if (!ReadHeader() || !(OpenJournal() || (NoteFailure(journalPath, EntryNotWritten), 0)) ||
        !ForEachEntry(WriteTemporary) || !MoveAllIntoPlace())
        // A failure that no entry noted is one of reading the catalogue.
        NoteFailure("", EntryDamaged);
    // Whole: the old files set aside go. Else every old file goes back, and
    // no new or temporary file stays, nor a folder level this run made.
    extraction.saverWritten = SettleJournal();
    if (!extraction.saverWritten)
        while (createdLevelCount > 0) RemoveDirectoryA(createdLevels[--createdLevelCount]);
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
