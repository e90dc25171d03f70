// The install sequence.
#include "stub/app/install_sequence.h"

#include "core/text/message_text.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "stub/app/extract_dialog.h"
#include "stub/app/install_journal.h"
#include "stub/app/order_dialog.h"
#include "stub/app/program_state.h"
#include "stub/app/target_names.h"
#include "stub/checks/existing_saver.h"
#include "stub/checks/free_space.h"
#include "stub/platform/message_box.h"
#include "stub/platform/system_paths.h"
#include "stub/unpack/payload_reader.h"

namespace {

// Tells the user why the installation cannot go on and ends it with exit
// code 1.
void Refuse(const char* text, const char* caption) {
    MessageBoxA(0, text, caption, MB_OK | MB_ICONEXCLAMATION);
    exitCode = 1;
}

// Tells the user that the installation failed and was undone: the
// installer's data was damaged or unreadable, or a file could not be
// written, which the message names. The finish message, the order panel and
// the start of the saver do not follow.
void ReportFailure(const char* caption) {
    // The user would not have a changed saver replaced: nothing more to say.
    if (extraction.failure == EntryDeclined)
        return;
    if (extraction.failure == EntryDamaged) {
        Refuse(DamagedText, DamagedCaption);
        return;
    }
    ShowMessage(caption, MB_OK | MB_ICONEXCLAMATION, NotWrittenText, extraction.firstFailure);
    exitCode = 1;
}

// Starts the installed saver by its full path, quoted, so that no program
// search can find a file of the same name elsewhere first. Without a saver
// in the catalogue nothing was written there, and whatever stands at its
// path is not started.
void StartSaver() {
    char path[MAX_PATH];
    char commandLine[MAX_PATH + 2];
    if (!extraction.saverWritten || !MakeSaverTargetPath(path))
        return;
    CopyText(commandLine, sizeof commandLine, "\"");
    AppendText(commandLine, sizeof commandLine, path);
    AppendText(commandLine, sizeof commandLine, "\"");
    WinExec(commandLine, SW_SHOW);
}

}  // namespace

void TrimTrailingSpaces(char* name) {
    uint32_t length = TextLength(name);
    while (length > 0 && name[length - 1] == ' ') name[--length] = 0;
}

void RunInstallSequence() {
    // An installation that an earlier run left unfinished (it crashed or was
    // ended) is finished or undone before anything else.
    SettleJournals();
    // The one handle through which everything is read from here on
    // (payload_reader.h).
    if (!OpenOwnFile()) {
        Refuse(UnreadableText, UnreadableCaption);
        return;
    }
    ReadSaverName(saverDisplayName);
    if (!ValidatePayload()) {
        Refuse(DamagedText, DamagedCaption);
        return;
    }
    if (!CheckExistingSaver(appInstance))
        return;
    if (!CheckFreeSpace())
        return;

    TrimTrailingSpaces(saverDisplayName);
    char caption[CaptionTextSize];
    FormatText(caption, CaptionTextSize, InstallCaption, saverDisplayName);

    char modulePath[MAX_PATH];
    GetModulePath(appInstance, modulePath);
    MakeSaverFileName(modulePath, saverFileName);

    char windowsDirectory[MAX_PATH];
    GetWindowsFolder(windowsDirectory, MAX_PATH);
    UpperCaseAscii(windowsDirectory);

    char number[ThousandsTextSize];
    FormatThousands(requiredBytes, number);

    if (!CheckTargetPaths()) {
        ShowMessage(caption, MB_OK | MB_ICONEXCLAMATION, TooLongText, CutToBaseName(modulePath));
        exitCode = 1;
        return;
    }
    if (ShowMessage(caption, MB_OKCANCEL | MB_ICONINFORMATION, ConfirmText, saverFileName,
                    saverDisplayName, windowsDirectory, number) != IDOK)
        return;

    SetCursor(LoadCursorA(0, IDC_WAIT));
    DialogBoxParamA(appInstance, MAKEINTRESOURCEA(ExtractDialogId), 0, ExtractDialogProc, 0);
    SetCursor(LoadCursorA(0, IDC_ARROW));

    // A dialog that could not run installed nothing.
    if (!extraction.finished && extraction.failure == EntryOk) {
        extraction.failure = EntryNotWritten;
        if (!MakeSaverTargetPath(extraction.firstFailure))
            CopyText(extraction.firstFailure, MAX_PATH, saverFileName);
    }
    if (extraction.failure != EntryOk) {
        ReportFailure(caption);
        return;
    }

    char folderBase[MAX_PATH];
    GetWindowsFolder(windowsDirectory, MAX_PATH);
    AppendSeparator(windowsDirectory, MAX_PATH);
    MakeFolderDisplayName(modulePath, folderBase, MAX_PATH);
    ShowMessage(caption, MB_OK | MB_ICONEXCLAMATION, FinishText, windowsDirectory, folderBase);

    DialogBoxParamA(appInstance, MAKEINTRESOURCEA(OrderDialogId), 0, OrderInfoDialogProc, 0);
    StartSaver();
}
