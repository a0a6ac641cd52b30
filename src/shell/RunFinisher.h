#pragma once

class LEngine;

// Ends a run as the window system's close request ends it, one scene at a
// time: each scene that becomes current gets one close request, so a
// dialog closes, the main window finishes its turn hidden, saves and
// closes, and the intro gives way. Call Step before every wait of the loop.
class RunFinisher {
public:
    void Step();

private:
    LEngine *closing = nullptr;
};
