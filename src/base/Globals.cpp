#include "base/Globals.h"

GlobalSettings Globals;
