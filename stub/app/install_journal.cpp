// The installation journal.
#include "stub/app/install_journal.h"

#include "core/text/text.h"
#include "stub/app/target_names.h"
#include "stub/platform/file_open.h"

char journalPath[MAX_PATH];

namespace {

// This run's journal, or the one being settled; `journalOpen` is 1 while
// it is held.
HFILE journal;
int journalOpen;

// Positions the journal at record `index`. Returns 0 when it lies beyond
// what a file position can reach.
int SeekRecord(uint32_t index) {
    const uint32_t Size = sizeof(JournalRecord);
    LONG at = static_cast<LONG>(index * Size);
    return index < 0x7FFFFFFFu / Size - 1 && _llseek(journal, at, FILE_BEGIN) == at;
}

}  // namespace

void MakeAsidePath(const JournalRecord* record, char* aside) {
    CopyText(aside, MAX_PATH, record->temporary);
    aside[FindLast(aside, '\\') + 4] = 'O';
}

void SettleJournals() {
    for (uint32_t slot = 0; slot < JournalSlots; ++slot) {
        // A journal that is missing, or that a running installer holds,
        // does not open.
        if (MakeJournalPath(slot, journalPath)) {
            journal = OpenExclusive(journalPath);
            journalOpen = journal != HFILE_ERROR;
            SettleJournal();
        }
    }
}

int OpenJournal() {
    for (uint32_t slot = 0; slot < JournalSlots && !journalOpen; ++slot) {
        if (MakeJournalPath(slot, journalPath)) {
            journal = CreateNewFile(journalPath);
            journalOpen = journal != HFILE_ERROR;
        }
    }
    return journalOpen;
}

int WriteJournalRecord(uint32_t index, const JournalRecord* record) {
    return SeekRecord(index) && _lwrite(journal, reinterpret_cast<const char*>(record),
                                        sizeof *record) == sizeof *record;
}

int ReadJournalRecord(uint32_t index, JournalRecord* record) {
    return SeekRecord(index) && _lread(journal, record, sizeof *record) == sizeof *record;
}

int SettleJournal() {
    if (!journalOpen)
        return 0;
    JournalRecord record;
    char aside[MAX_PATH];
    LONG size = _llseek(journal, 0, FILE_END);
    uint32_t count = size > 0 ? static_cast<uint32_t>(size) / sizeof record : 0;
    // The saver's record is the last; marked moving and without its
    // temporary file, it has moved in and the installation is whole.
    int whole = count > 0 && ReadJournalRecord(count - 1, &record) &&
                record.state == JournalMoving &&
                GetFileAttributesA(record.temporary) == INVALID_FILE_ATTRIBUTES;
    // A journal whose old file could not be put back stays for the next run.
    int kept = 0;
    for (uint32_t index = count; index-- > 0;) {
        if (!ReadJournalRecord(index, &record))
            continue;
        MakeAsidePath(&record, aside);
        if (whole) {
            DeleteFileA(aside);
            continue;
        }
        // What undoing does is fixed before anything is undone: once the old
        // file is back, the record would look like one whose new file moved
        // in where there was none.
        if (!(record.state & JournalDecided)) {
            if (record.state & JournalMoving)
                record.state |= GetFileAttributesA(aside) != INVALID_FILE_ATTRIBUTES
                                    ? JournalRestoreOld
                                : GetFileAttributesA(record.temporary) == INVALID_FILE_ATTRIBUTES
                                    ? JournalRemoveNew
                                    : 0;
            record.state |= JournalDecided;
            WriteJournalRecord(index, &record);
        }
        if ((record.state & JournalRestoreOld) &&
            GetFileAttributesA(aside) != INVALID_FILE_ATTRIBUTES &&
            !MoveFileExA(aside, record.target, MOVEFILE_REPLACE_EXISTING))
            kept = 1;
        if (record.state & JournalRemoveNew)
            DeleteFileA(record.target);
        DeleteFileA(record.temporary);
    }
    _lclose(journal);
    journalOpen = 0;
    if (!kept)
        DeleteFileA(journalPath);
    return whole;
}
