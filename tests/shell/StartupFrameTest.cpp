// The intro is on the display before the rest of the start-up (the sound
// bank, the first music track) runs, not only after the main loop's first
// tick.

#include "ShellTestSupport.h"
#include "support/ShellRun.h"

#include "base/Platform.h"
#include "clips/ClipLib.h"
#include "shell/EventPump.h"
#include "shell/Shell.h"
#include "shell/Video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Counts the lit pixels of the screen when the loop first asks for the
// time, then closes one screen after another with Alt+F4.
class SamplingClock : public FrameClock {
public:
    uint32_t Now() override
    {
        if (litPixels < 0)
            litPixels = CountLit();
        return now;
    }
    void Sleep(uint32_t ms) override
    {
        now += ms;
        if (now % 100 == 0)
            shelltest::PushAltF4();
    }

    static long CountLit()
    {
        SDL_Surface *s = Program.screenSurface;
        if (!s || SDL_LockSurface(s) != 0)
            return 0;
        const int bytes = s->format->BytesPerPixel;
        long lit = 0;
        for (int y = 0; y < s->h; ++y) {
            const Uint8 *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                Uint32 pixel = 0;
                std::memcpy(&pixel, row + x * bytes, static_cast<size_t>(bytes));
                Uint8 r = 0;
                Uint8 g = 0;
                Uint8 b = 0;
                SDL_GetRGB(pixel, s->format, &r, &g, &b);
                if (r || g || b)
                    ++lit;
            }
        }
        SDL_UnlockSurface(s);
        return lit;
    }

    uint32_t now = 0;
    long litPixels = -1;
};

TEST(StartupFrame, TheIntroIsDrawnBeforeTheMainLoopStarts)
{
    shelltest::UseDummyDrivers();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string archive = platform::FolderOfExePath(self.c_str(), self.size()) + "../bin/data.dat";
    if (access(archive.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no data.dat beside the build's tests";
    fixtures::ScratchFolder folder;
    std::filesystem::create_symlink(std::filesystem::absolute(archive), folder.bin + "data.dat");
    // No music: its synthesizer takes long to start and plays no part here.
    ASSERT_TRUE(shellrun::WriteSettings([] { Globals.MusicOn = false; }));
    ResetVideoModeForTests();
    SetCurrentScene(nullptr);

    SamplingClock clock;
    ShellOptions options;
    options.clock = &clock;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int code = RunShell(options);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 0);
    // The intro's background covers the whole screen.
    EXPECT_GT(clock.litPixels, 320L * 240 / 2);

    ResetVideoModeForTests();
    Globals = GlobalSettings();
    Program.appInactive = false;
    Program.windowDrag = false;
}

} // namespace
