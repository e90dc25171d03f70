// The naming rules of the installation: every file and folder the installer
// writes is named from two strings only, the installer's module path and the
// Windows directory. Plain routines over fixed buffers, no platform calls:
// the stub feeds them the paths the system reports (app/target_names.h), the
// authoring tool the installer's path on the host (package/target_names.h),
// so both give the same names.
//
//   saver file      <Windows>\<SAVER BASE>.SCR, whole path upper-cased
//   data folder     <Windows>\PELLIVAR\VELTRANE\<folder base>
//   data file       <data folder>\<folder base>.DAT
//   numbered files  <data folder>\FILE<nnnn><extension>
//
// The saver base is the module's file name (what follows the last backslash)
// cut at its first '.', upper case; the folder base is the module path cut
// at its last '.', wherever that lies, then what follows its last backslash,
// in its own case. Installer C:\Inst\Sea.World.exe, first file number 9:
// SEA.SCR, ...\VELTRANE\Sea.World\Sea.World.DAT, ...\Sea.World\FILE0009.TMP;
// installer C:\My.Dir\setup: SETUP.SCR, ...\VELTRANE\My\My.DAT.
//
// Every path is built in a buffer of NamePathSize bytes (259 characters and
// the terminator). A name that would not fit is refused (result 0), never
// cut, and nothing is written past the buffer.
#pragma once

#include <stdint.h>

// Size of every name and path buffer, the system's MAX_PATH.
const uint32_t NamePathSize = 260;

// Called with the path built so far each time it reaches a level of the data
// folder (PELLIVAR, VELTRANE, the folder base); the stub creates it there.
// PassFolderLevel does nothing.
typedef void (*FolderLevelReached)(const char* path);
void PassFolderLevel(const char* path);

// Fills `name` (NamePathSize bytes) with the saver file name for
// `modulePath`: the file name up to its first '.', ".SCR" appended,
// upper-cased. Returns 0 when it does not fit.
int MakeSaverFileName(const char* modulePath, char* name);

// Turns `path` (NamePathSize bytes), which holds the Windows directory, into
// the saver file's target path: a separator unless the directory ends in
// one, and `saverFileName`, all upper-cased. Returns 0 when it does not fit.
int MakeSaverTargetPath(char* path, const char* saverFileName);

// Turns `path` (NamePathSize bytes), which holds the Windows directory, into
// the data folder for `modulePath`, in the case of its inputs. Calls
// `reached` (never null) at each of its three levels. Returns 0 when the
// folder does not fit; `reached` is not called for a level that did not.
int MakeDataFolderPath(char* path, const char* modulePath, FolderLevelReached reached);

// Completes the target path of catalogue entry `index` (1 or more; entry 0
// is the saver file of MakeSaverTargetPath) in `path`, which holds the data
// folder (MakeDataFolderPath): a backslash, then
// the folder base and ".DAT" for index 1, "FILE", the number index +
// firstFileNumber - 2 (at least four digits) and the entry's 4-byte
// `extension` field up to its first zero byte for the others. Given an
// empty path, it leaves the entry's file name after the backslash. Returns
// 0 when the path does not fit.
int MakeTargetPath(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                   const char* modulePath, char* path);

// Fills `text` (`size` bytes, at least 1) with the data folder's last level: a
// backslash and the folder base, in its own case. Returns 0 when it does not
// fit.
int MakeFolderLevel(const char* modulePath, char* text, uint32_t size);

// As MakeFolderLevel, upper-cased: the level as the finish message shows it.
int MakeFolderDisplayName(const char* modulePath, char* text, uint32_t size);

// The savers' side: an installed saver finds its data folder from its own
// path. The folder is <parent>\<saver base>, or, when the installer's name
// had more dots than the saver's (Sea.World.exe installs SEA.SCR),
// <parent>\<saver base>.<anything>; the system matches either without
// regard to case.

// Turns `path` (NamePathSize bytes), which holds the Windows directory, into
// the folder every data folder lies in, <Windows>\PELLIVAR\VELTRANE.
// Returns 0 when it does not fit.
int MakeDataFolderParent(char* path);

// Fills `base` (NamePathSize bytes) with the saver base of `saverPath`: its
// file name up to the first '.', in its own case (SEA for
// C:\WINDOWS\SEA.SCR). Returns 0 when it does not fit.
int MakeSaverBase(const char* saverPath, char* base);

// Completes `path` (NamePathSize bytes), which holds a data folder, with its
// data file: a backslash, the folder's own name and ".DAT". Returns 0 when
// it does not fit.
int MakeDataFilePath(char* path);
