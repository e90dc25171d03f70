// The extraction dialog (template 103): it stands on the screen while every
// catalogue entry is written to its target, then makes the installed saver
// the default screen saver. The run starts by itself: the initialisation
// posts the dialog its own OK command. Its outcome goes to `extraction`
// (program_state.h).
#pragma once

#include "stub/platform/win32.h"
#include "stub/res/resource_ids.h"

// Dialog procedure. WM_INITDIALOG: sets the texts, centres the dialog and
// posts WM_COMMAND IDOK. WM_COMMAND with wParam exactly IDOK or IDCANCEL:
// runs ExtractPayload and RegisterDefaultSaver, then ends the dialog with
// wParam. Returns TRUE for those messages, FALSE for every other.
INT_PTR CALLBACK ExtractDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Installs the whole catalogue or nothing. Every entry is written to a new
// temporary file beside its target (MakeEntryPaths, app/target_names.h);
// only when all are written and closed are they moved into place, the saver
// last; a data file that stands at a target is first renamed aside (its
// temporary name with "~VLO" for "~VLT") and removed only when every entry
// is in place, while the saver replaces its old file in one step. Each step
// is in the journal first (app/install_journal.h), so that a run cut off
// anywhere is finished or undone by the next. A folder or a read-only file
// at a target is not replaced: the run fails; so does a No when a saver
// that changed since the question is asked about again. Records in
// `extraction` whether everything is in place, and what the first failure
// was (a file not written, the installer's data damaged or unreadable, or
// the No) with the target it came from; on a failure every old file is put
// back, every new file, temporary file and data folder level this run
// created (and left empty) is removed again, so the files that were there
// stay as they were.
void ExtractPayload();

// Builds every entry's paths without creating anything. Returns 0 when one
// of them would be longer than 259 characters (the installation cannot be
// made), 1 otherwise, also when the payload cannot be read (the validation
// before has refused that).
int CheckTargetPaths();

// Writes the saver file's path (its short form where there is one) as
// SCRNSAVE.EXE of section boot in system.ini and switches screen saving on.
// Does nothing when the saver file was not written.
void RegisterDefaultSaver();
