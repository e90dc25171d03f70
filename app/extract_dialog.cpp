// The extraction dialog and the extraction run.
#include "app/extract_dialog.h"

#include "app/dialog_placement.h"
#include "app/message_text.h"
#include "app/program_state.h"
#include "app/target_names.h"
#include "app/text.h"
#include "decode/expand_entry.h"
#include "payload/payload_format.h"
#include "payload/payload_reader.h"
#include "platform/file_open.h"
#include "platform/system_paths.h"

namespace {

// Levels of the data folder that this run created, in order, so that a
// failed run can remove them again when it leaves them empty.
const int DataFolderLevels = 3;
char createdLevels[DataFolderLevels][MAX_PATH];
int createdLevelCount;

void CreateLevel(const char* path) {
    if (CreateDirectoryA(path, 0) && createdLevelCount < DataFolderLevels)
        CopyText(createdLevels[createdLevelCount++], MAX_PATH, path);
}

void NoteFailure(const char* target) {
    if (extraction.firstFailure[0] == 0)
        CopyText(extraction.firstFailure, MAX_PATH, target);
}

// When the run cannot go on, the entries not yet installed are named by
// where they would have gone: the saver file, or the data folder after it.
void NoteRunBroken(uint32_t index, const char* saverTarget) {
    char folder[MAX_PATH];
    if (index == 0 || !MakeDataFolderPath(folder)) {
        NoteFailure(saverTarget);
    } else {
        NoteFailure(folder);
    }
}

// Reads catalogue record `index` of the payload whose catalogue starts at
// `catalogue` through the stub's own file.
int ReadRecord(uint32_t catalogue, uint32_t index, PayloadEntry* entry) {
    uint8_t bytes[PayloadEntrySize];
    LONG at = static_cast<LONG>(catalogue + index * PayloadEntrySize);
    if (_llseek(ownFile, at, FILE_BEGIN) != at ||
        _lread(ownFile, bytes, PayloadEntrySize) != PayloadEntrySize)
        return 0;
    DecodePayloadEntry(bytes, entry);
    return 1;
}

void AppendHex(char* text, uint32_t value) {
    char digits[9];
    for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 15];
    digits[8] = 0;
    AppendText(text, MAX_PATH, digits);
}

}  // namespace

int MakeEntryPaths(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                   FolderLevelReached reached, char* target, char* temporary) {
    char modulePath[MAX_PATH];
    int named = index == 0 ? MakeSaverTargetPath(target)
                           : GetWindowsFolder(target, MAX_PATH) &&
                                 GetModulePath(appInstance, modulePath) &&
                                 MakeDataFolderPath(target, modulePath, reached) &&
                                 MakeTargetPath(index, firstFileNumber, extension, modulePath,
                                                target);
    if (!named)
        return 0;
    // Beside the target: "~VLT", this process's id and the entry's index,
    // in hexadecimal; the longest such name is "~VLT12345678.12345678".
    CopyText(temporary, MAX_PATH, target);
    temporary[FindLast(temporary, '\\') + 1] = 0;
    if (TextLength(temporary) + 21 >= MAX_PATH)
        return 0;
    AppendText(temporary, MAX_PATH, "~VLT");
    AppendHex(temporary, GetCurrentProcessId());
    AppendText(temporary, MAX_PATH, ".");
    AppendHex(temporary, index);
    return 1;
}

int CheckTargetPaths() {
    HFILE payload = OpenPayload();
    uint8_t number[2];
    if (payload == HFILE_ERROR || _llseek(payload, SaverNameSize, FILE_CURRENT) == HFILE_ERROR ||
        _lread(payload, number, 2) != 2)
        return 1;
    uint32_t catalogue = static_cast<uint32_t>(_llseek(payload, 0, FILE_CURRENT));
    PayloadEntry entry;
    char target[MAX_PATH];
    char temporary[MAX_PATH];
    for (uint32_t index = 0; ReadRecord(catalogue, index, &entry) && !IsTerminator(&entry);
         ++index) {
        if (!MakeEntryPaths(index, ReadLe16(number), entry.extension, PassFolderLevel, target,
                            temporary))
            return 0;
    }
    return 1;
}

int CopyStoredEntry(HFILE payload, uint32_t dataOffset, uint32_t storedLength, uint8_t* buffer,
                    HFILE target) {
    if (_llseek(payload, static_cast<LONG>(dataOffset), FILE_BEGIN) !=
        static_cast<LONG>(dataOffset))
        return 0;
    uint32_t copied = 0;
    while (copied < storedLength) {
        // Only the entry's own bytes are read, so no read asks past its end.
        UINT wanted =
            storedLength - copied < CopyBufferSize ? storedLength - copied : CopyBufferSize;
        UINT got = _lread(payload, buffer, wanted);
        if (got == static_cast<UINT>(HFILE_ERROR) || got == 0 || got > wanted ||
            _lwrite(target, reinterpret_cast<LPCSTR>(buffer), got) != got)
            return 0;
        copied += got;
    }
    return 1;
}

void ExtractPayload() {
    char saverTarget[MAX_PATH];
    if (!MakeSaverTargetPath(saverTarget))
        CopyText(saverTarget, MAX_PATH, saverFileName);
    createdLevelCount = 0;

    HFILE payload = OpenPayload();
    uint8_t* buffer = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, CopyBufferSize));
    uint8_t number[2];
    uint32_t staged = 0;
    if (payload == HFILE_ERROR || buffer == 0 ||
        _llseek(payload, static_cast<LONG>(SaverNameSize), FILE_CURRENT) == HFILE_ERROR ||
        _lread(payload, number, 2) != 2) {
        NoteFailure(saverTarget);
    } else {
        uint16_t firstFileNumber = ReadLe16(number);
        uint32_t catalogue = static_cast<uint32_t>(_llseek(payload, 0, FILE_CURRENT));
        PayloadEntry entry;
        char target[MAX_PATH];
        char temporary[MAX_PATH];
        // First every entry into a new temporary file beside its target.
        uint32_t count = 0;
        int haveRecord;
        while ((haveRecord = ReadRecord(catalogue, count, &entry)) != 0 && !IsTerminator(&entry) &&
               extraction.firstFailure[0] == 0) {
            HFILE output = HFILE_ERROR;
            if (MakeEntryPaths(count, firstFileNumber, entry.extension, CreateLevel, target,
                               temporary))
                output = CreateNewFile(temporary);
            if (output == HFILE_ERROR) {
                NoteFailure(count == 0 ? saverTarget : target);
                break;
            }
            staged = ++count;
            int written = IsCompressed(&entry)
                              ? ExpandEntry(payload, entry.dataOffset, entry.expandedLength,
                                            entry.storedLength, output)
                              : CopyStoredEntry(payload, entry.dataOffset, entry.storedLength,
                                                buffer, output);
            // A close that fails may have lost buffered bytes.
            if (_lclose(output) == HFILE_ERROR || !written)
                NoteFailure(target);
        }
        // Only the terminator ends the walk cleanly.
        if (!haveRecord)
            NoteRunBroken(count, saverTarget);
        // Then, all of them written, into place: the saver last.
        for (uint32_t moved = 1; extraction.firstFailure[0] == 0 && moved <= count; ++moved) {
            uint32_t index = moved % count;
            if (!ReadRecord(catalogue, index, &entry) ||
                !MakeEntryPaths(index, firstFileNumber, entry.extension, PassFolderLevel, target,
                                temporary) ||
                !MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING))
                NoteFailure(target);
        }
        extraction.saverWritten = count > 0 && extraction.firstFailure[0] == 0;
        // On failure no temporary file stays, nor a folder level this run made.
        if (extraction.firstFailure[0] != 0) {
            for (uint32_t index = 0; index < staged; ++index) {
                if (ReadRecord(catalogue, index, &entry) &&
                    MakeEntryPaths(index, firstFileNumber, entry.extension, PassFolderLevel,
                                   target, temporary))
                    DeleteFileA(temporary);
            }
            while (createdLevelCount > 0) RemoveDirectoryA(createdLevels[--createdLevelCount]);
        }
    }
    if (buffer != 0)
        LocalFree(buffer);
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
