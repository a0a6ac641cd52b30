#pragma once

#include <string>

// The ends of a run that the player did not ask for. Everything the game
// writes goes to its output file; a message that ends the program also goes
// to the standard error the program was started with, so that a player who
// started it from a terminal sees why.

// Keeps the standard error the program was started with. Call before the
// output is sent to its file.
void KeepStartingStandardError();

// The output was not sent to a file of its own, so the log already reaches
// the starting standard error: forget the kept copy.
void ForgetStartingStandardError();

// Writes "rainbowdrops: " and the text, with a line break, to the kept
// standard error; nothing when none is kept.
void TellStartingStandardError(const std::string &text);

// Ends the run at once because a picture of the game's data cannot be used
// (the clip library's failure hook): the message goes to standard output,
// as the library writes it, and to the starting standard error; the music,
// the sound effects and then the display are closed, and the process ends
// with exit code -1 (255 as the system reports it). Nothing is saved.
[[noreturn]] void EndRunOnDataFailure(const char *message);
