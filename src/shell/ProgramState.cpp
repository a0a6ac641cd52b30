/*
 * Holds the single definition behind the header's extern declaration.
 */
#include "shell/ProgramState.h"

ProgramState Program;
