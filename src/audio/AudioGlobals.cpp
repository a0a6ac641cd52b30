#include "audio/LMusic.h"
#include "audio/LSound.h"

// Defined together so that the music is freed before the sound bank closes
// the mixer at exit (objects of one file are destroyed in reverse order).
LSound Sound;
LMusic Music;
