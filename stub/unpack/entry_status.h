// What became of one catalogue entry copied or expanded into its file: the
// result of CopyStoredEntry and ExpandEntry, and of the extraction run as a
// whole (app/program_state.h).
#pragma once

enum EntryStatus {
    EntryOk = 0,          // the file received the whole entry
    EntryNotWritten = 1,  // a file could not be created, written or moved into place
    EntryDamaged = 2,     // the installer's own data is damaged or could not be read
    EntryDeclined = 3,    // the user would not have a saver replaced that changed meanwhile
};
