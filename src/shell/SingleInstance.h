#pragma once

#include <string>

// One copy of the game at a time with the same files: the lock lies in the
// folder the game writes to, so copies that write elsewhere (a portable
// copy, another XDG_DATA_HOME) do not stop each other.

// AppTitle + ".lock".
std::string LockFileName();

// Takes the lock before the game writes anything and keeps it until the
// process ends. False when another copy holds it: the message is then on
// standard error (the log, not yet redirected into the running game's
// "stdout.txt", which must stay as it is), and the caller ends with exit
// code 1. A lock that cannot be made for another reason (a folder that
// cannot be written) does not stop the game.
bool TakeSingleInstanceLock();

// Once the log goes to the output file: notes a lock that could not be made.
void LogSingleInstanceProblem();
