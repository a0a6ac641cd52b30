#include "audio/MixBus.h"

#include "audio/PeakLimiter.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace mixbus {

namespace {

std::atomic<uint64_t> blocks{0};
// Touched by the audio thread inside the mixer's lock only. Owned from
// Attach to Detach; a plain pointer, so that no destructor at exit frees it
// before the sound bank, which may detach later, does.
PeakLimiter *limiter = nullptr;
std::atomic<double> lowestGain{1.0};
std::atomic<double> limitedShare{0.0};
bool attached = false;
int busChannels = 2;

void PostMix(void *, Uint8 *stream, int length)
{
    if (limiter) {
        const int frames = length / static_cast<int>(sizeof(int16_t)) / busChannels;
        limiter->Process(reinterpret_cast<int16_t *>(stream), frames);
        lowestGain.store(limiter->LowestGain());
        limitedShare.store(double(limiter->LimitedFrames()) / std::max(limiter->Frames(), 1L));
    }
    blocks.fetch_add(1);
}

} // namespace

void Attach()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0)
        return;
    Mix_AllocateChannels(Channels);
    blocks.store(0);
    lowestGain.store(1.0);
    limitedShare.store(0.0);
    // The limiter reads 16-bit samples; on any other device format the
    // channels keep their whole volume and nothing follows the mix.
    attached = format == AUDIO_S16SYS && channels > 0;
    if (attached) {
        busChannels = channels;
        const double ceiling = 32767.0 * std::pow(10.0, CeilingDb / 20);
        delete limiter;
        limiter = new PeakLimiter(channels, Headroom, ceiling, ReleaseMs * frequency / 1000);
    }
    Mix_Volume(-1, ChannelVolume(1));
    Mix_SetPostMix(PostMix, nullptr);
}

void Detach()
{
    Mix_SetPostMix(nullptr, nullptr);
    attached = false;
    delete limiter;
    limiter = nullptr;
}

bool Attached()
{
    return attached;
}

uint64_t MixedBlocks()
{
    return blocks.load();
}

int ChannelVolume(int instances)
{
    const double whole = attached ? double(MIX_MAX_VOLUME) / Headroom : MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(whole / std::sqrt(instances > 1 ? instances : 1)));
}

int MusicVolume(int volume)
{
    return attached ? (volume + Headroom / 2) / Headroom : volume;
}

LimiterReport Report()
{
    return {lowestGain.load(), limitedShare.load()};
}

} // namespace mixbus
