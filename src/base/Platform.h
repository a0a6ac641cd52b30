#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The few services the game needs from the operating system.
namespace platform {

// The executable's folder with a trailing '/', from /proc/self/exe, however
// long. Empty when it cannot be read.
const std::string &ExeFolder();

// Overrides the executable's folder (tests point it at a temporary folder).
// An empty text returns to the real folder.
void SetExeFolderForTests(const std::string &folder);

// The folder part (with its trailing '/') of an executable path as the
// kernel reports it; empty when the path has no '/'.
std::string FolderOfExePath(const char *path, size_t length);

// Sends standard output and standard error into one file: stderr shares
// stdout's descriptor (and so its file position) and is unbuffered. At
// process exit the file is removed when nothing was written to it. The file
// is made new at each start: a regular file left by an earlier run is
// unlinked (never truncated, as another name may share it) and the new one
// is created exclusively, without following links. Returns false, leaving
// the streams alone, when the file cannot be created or the name holds
// anything but a regular file (a link, FIFO, device or folder: logged).
bool RedirectStdStreams(const char *path);

// Opens path for binary reading when it names a regular file (a link to one
// is followed). A FIFO, device or folder is refused with a log line, and
// never blocks the open. Null when refused or when the file cannot be
// opened (errno tells); length, when given, receives the file's size.
std::FILE *OpenRegularFile(const char *path, long long *length = nullptr);

// Told the path of every file the game has just replaced whole (settings,
// saved games): where the files live in a store of their own (the page's
// browser storage), the hook sends them on. No hook by default.
void SetFileSavedHook(void (*hook)(const char *path));
void FileSaved(const char *path);

// Told before the game reads a file of the archive: its name and the offset
// just after its bytes. Where the archive arrives piece by piece (the page
// downloads it while the game starts), the hook waits until those bytes are
// there; a tool may note the order in which the game reads its files. No
// hook by default.
void SetArchiveReadHook(void (*hook)(const char *name, long long end));
void ArchiveRead(const char *name, long long end);

// Where the game finds its read-only data. The folders are searched in this
// order, each given with a trailing '/':
// 1. the executable's folder (the build tree and portable copies);
// 2. the installed data folder reached from the executable's folder
//    ("../share/games/rainbowdrops/" in the default layout), so that an
//    install under any prefix, a staging folder included, finds its data;
// 3. the data folder of the install prefix the game was configured with.
// Folders that cannot be known are left out; so is the third one while a
// test has moved the executable's folder and named none.
std::vector<std::string> DataFolders();

// Item 2 of that list as seen from the executable's folder, with a trailing
// '/' ("../share/games/rainbowdrops/" unless configured otherwise).
const char *DataFolderFromExe();

// The full path of the first data folder that holds name as a regular file;
// empty when none does.
std::string FindDataFile(const char *name);

// Overrides the install prefix's data folder (tests); an empty text returns
// to the configured one.
void SetInstallDataFolderForTests(const std::string &folder);

// The player's own folder for the files the game writes, with a trailing
// '/': "$XDG_DATA_HOME/rainbowdrops/" when XDG_DATA_HOME is an absolute
// path, otherwise "$HOME/.local/share/rainbowdrops/" (the home folder comes
// from the password database when HOME is unset or relative). Empty when no
// home folder is known, and while a test has moved the executable's folder
// without naming a user folder, so that no test writes into a real home.
std::string UserDataFolder();

// The same rule for given values of XDG_DATA_HOME and the home folder (null
// or empty stands for unset).
std::string UserDataFolderFrom(const char *xdgDataHome, const char *home);

// Overrides UserDataFolder (tests); an empty text returns to the real one.
void SetUserDataFolderForTests(const std::string &folder);

// True when the game keeps the files it writes beside the executable: its
// folder is writable and it is not an installed copy (one whose data folder
// is reached from the executable's folder as in item 2 above). Also true
// when no user folder is known, as the executable's folder is then the only
// place left. Decided at the first call of the run and kept: a folder that
// changes during play does not move the files.
bool WritesBesideExe();

} // namespace platform

// The paths of the files the game writes: the settings, the saved games and
// "stdout.txt". Each returns a static buffer that the next call of the same
// function overwrites; an empty text (which no file open accepts) refuses a
// name that holds a '/' or is empty, or a path too long to be made.
//
// UserFilePath is the place to write name: beside the executable when
// WritesBesideExe, otherwise in UserDataFolder, which this call creates
// (mode 0700, as are any missing parents) when it does not exist yet.
const char *UserFilePath(const char *name);

// UserFileReadPath is the place to read name from: the newer of the file
// where UserFilePath writes it and a file of that name in the other place
// (the user folder when the files go beside the executable, the folder
// beside the executable otherwise), by their modification times; the place
// UserFilePath writes to wins a tie. A save that had to go to the other
// place is so found by the next start, and a player's files are read where
// they are, never moved. Creates nothing.
const char *UserFileReadPath(const char *name);

// UserFileFallbackPath is where to write name when the place UserFilePath
// gives does not take it (its folder turned read-only during play): the
// other place of UserFileReadPath, the user folder being made when missing;
// the folder beside the executable only when it can be written and the
// copy is not installed. Empty when there is no such place.
const char *UserFileFallbackPath(const char *name);

// The path to open the game's data file name (the archive "data.dat"): the
// first data folder that holds it, or beside the executable when none does.
// Static buffer, overwritten by the next call.
const char *DataFilePath(const char *name);

// The absolute path of name beside the executable, of any length, in a
// static buffer that the next call overwrites. An empty text, which no file
// open accepts, when the executable's folder is unknown.
const char *ExePath(const char *name);
