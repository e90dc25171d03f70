// The installation journal: the list of the files an extraction run writes
// and moves, kept on disk so that a run cut off anywhere (a crash, a power
// cut, a killed process) is finished or undone by the next installer that
// starts. One journal per running installer, in the Windows directory, held
// open and shared with nobody while its run lives: a journal that can be
// opened is one whose run has ended.
//
// Journal map. The file "~VLJ" and eight hexadecimal digits (a slot number,
// 0 to JournalSlots - 1) in the Windows directory; nothing but records, one
// for each entry in the order of the walk, the saver last:
//
//   offset   size      field      meaning
//   0        4         state      JournalState bits (host byte order; the
//                                 journal never leaves the machine)
//   4        260       target     the entry's target path
//   264      260       temporary  the temporary file written first, beside
//                                 the target ("~VLT..."); its name with "~VLO"
//                                 for "~VLT" is where an old file at the
//                                 target is kept while the new one moves in
//
// A record is written before its temporary file is created, its state gets
// JournalMoving before its target is touched, and JournalDecided with what
// its undoing does before anything is undone, so that every step can be
// taken again after a crash. The saver moves last, replacing an old saver in
// one step: once its temporary file is gone from a record marked moving, the
// installation is whole (committed) and only the old files kept aside are
// left to remove; before, everything is undone, in the reverse order.
#pragma once

#include <stdint.h>

#include "stub/platform/win32.h"

const uint32_t JournalSlots = 16;

enum JournalState {
    JournalMoving = 1,      // the target may have been changed
    JournalRestoreOld = 2,  // undoing: the old file kept aside goes back
    JournalRemoveNew = 4,   // undoing: the new file at the target goes
    JournalDecided = 8,     // undoing: the two bits above are final
};

struct JournalRecord {
    uint32_t state;
    char target[MAX_PATH];
    char temporary[MAX_PATH];
};

// The path of the journal last opened or tried.
extern char journalPath[MAX_PATH];

// Fills `aside` (MAX_PATH bytes) with the name under which the old file at
// the record's target is kept while the new one moves in.
void MakeAsidePath(const JournalRecord* record, char* aside);

// Finishes or undoes the run of every journal that no running installer
// holds, and removes it. Called before anything is asked.
void SettleJournals();

// Creates this run's journal in a free slot and holds it. Returns 1, or 0
// when no slot is free or it cannot be created.
int OpenJournal();

// Writes record `index` of this run's journal. Returns 1, or 0 when it could
// not be written whole.
int WriteJournalRecord(uint32_t index, const JournalRecord* record);

// Reads record `index` of this run's journal. Returns 1, or 0 past its end.
int ReadJournalRecord(uint32_t index, JournalRecord* record);

// Finishes this run's journal: when the saver is in place, removes the old
// files kept aside, else undoes every record; then removes the journal.
// Returns 1 when the installation is whole, 0 when it was undone.
int SettleJournal();
