#pragma once

#include <string>

// One copy of the game at a time with the same files: the lock lies in the
// folder the game writes to, so copies that write elsewhere (a portable
// copy, another XDG_DATA_HOME) do not stop each other.

// AppTitle + ".lock".
std::string LockFileName();

// Takes the lock before the game writes anything and keeps it until the
// process ends. False when another copy holds it, and when whatever sits at
// the lock's name cannot be locked (a link, a FIFO, a folder, a file that
// cannot be opened), as another copy may then be running unseen: the
// message is on standard error (the log, not yet redirected into a running
// game's "stdout.txt", which must stay as it is), and the caller ends with
// exit code 1. Only a folder that takes no new file at all lets the game
// run without the lock: nothing in it can be changed by any copy.
bool TakeSingleInstanceLock();

// Once the log goes to the output file: notes a lock that could not be made.
void LogSingleInstanceProblem();
