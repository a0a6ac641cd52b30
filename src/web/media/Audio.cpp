// SDL_mixer 1.2's calls for the page: WAV effects played through Web Audio
// on as many channels as the game allocates (eight until it does), one piece
// of music (OGG Vorbis) through an audio element. The page's effects pass
// through its own limiter (library_page.js), which stands for the desktop's
// post-mix step. Nothing sounds until the player's first click or key lets the
// page start its audio; until then effects play silently and music waits.
#include "web/media/PageBridge.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <vector>

struct _Mix_Music {
    int id = 0;
};

namespace {

constexpr int MaxChannels = 64;
int ChannelCount = MIX_CHANNELS;

// What each channel plays, its volume and when it started (in plays).
struct ChannelState {
    Mix_Chunk *chunk = nullptr;
    int volume = MIX_MAX_VOLUME;
    unsigned long started = 0;
};
ChannelState channelStates[MaxChannels];
unsigned long plays = 0;
// The volume last given to every channel at once. The desktop lowers all
// channels by the mix's headroom and its post-mix step raises the sum again;
// the page plays each channel relative to this volume instead and leaves
// the peaks to its limiter.
int commonVolume = MIX_MAX_VOLUME;

int PlayedVolume(const Mix_Chunk &chunk, const ChannelState &state)
{
    if (commonVolume <= 0)
        return 0;
    return chunk.volume * state.volume / commonVolume;
}

// A chunk with what the page needs to make its sound: 16-bit samples.
struct PageChunk {
    Mix_Chunk chunk;
    int id;
    int channels;
    int rate;
};

bool opened = false;
int openFrequency = 0;
Uint16 openFormat = 0;
int openChannels = 0;
int nextChunkId = 1;
int musicVolume = MIX_MAX_VOLUME;

std::vector<unsigned char> ReadAll(SDL_RWops *rw)
{
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    int got;
    while ((got = SDL_RWread(rw, block, 1, sizeof block)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

Uint32 Le32(const unsigned char *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<Uint32>(p[3]) << 24;
}

Uint16 Le16(const unsigned char *p)
{
    return static_cast<Uint16>(p[0] | p[1] << 8);
}

// Reads a PCM WAV file (8 or 16 bits, mono or stereo) into a chunk of
// 16-bit samples; null with the reason as the error text.
PageChunk *ReadWave(const std::vector<unsigned char> &b)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        SDL_SetError("Unrecognized file type (not WAVE)");
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char *data = nullptr;
    size_t dataLength = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const Uint32 length = Le32(&b[at + 4]);
        const size_t body = at + 8;
        const size_t usable = length <= b.size() - body ? length : b.size() - body;
        if (!std::memcmp(&b[at], "fmt ", 4) && usable >= 16) {
            format = Le16(&b[body]);
            channels = Le16(&b[body + 2]);
            rate = static_cast<int>(Le32(&b[body + 4]));
            bits = Le16(&b[body + 14]);
        } else if (!std::memcmp(&b[at], "data", 4)) {
            data = &b[body];
            dataLength = usable;
        }
        at = body + usable + (usable & 1);
    }
    if (format != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 3000 || rate > 384000
        || !data) {
        SDL_SetError("Unknown WAVE data format");
        return nullptr;
    }
    const size_t frames = dataLength / static_cast<size_t>(channels * bits / 8);
    const size_t samples = frames * channels;
    auto *c = static_cast<PageChunk *>(std::calloc(1, sizeof(PageChunk)));
    Sint16 *pcm = static_cast<Sint16 *>(std::malloc(samples * 2 + 2));
    if (!c || !pcm) {
        std::free(c);
        std::free(pcm);
        SDL_SetError("Out of memory");
        return nullptr;
    }
    for (size_t i = 0; i < samples; ++i)
        pcm[i] = bits == 16 ? static_cast<Sint16>(Le16(data + 2 * i)) : static_cast<Sint16>((data[i] - 128) << 8);
    c->chunk.allocated = 1;
    c->chunk.abuf = reinterpret_cast<Uint8 *>(pcm);
    c->chunk.alen = static_cast<Uint32>(samples * 2);
    c->chunk.volume = MIX_MAX_VOLUME;
    c->id = nextChunkId++;
    c->channels = channels;
    c->rate = rate;
    return c;
}

PageChunk *Page(Mix_Chunk *chunk)
{
    return reinterpret_cast<PageChunk *>(chunk);
}

} // namespace

extern "C" {

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int)
{
    opened = true;
    openFrequency = frequency;
    openFormat = format;
    openChannels = channels;
    return 0;
}

void Mix_CloseAudio(void)
{
    for (int i = 0; i < ChannelCount; ++i)
        page_channel_halt(i);
    page_music_halt();
    opened = false;
}

int Mix_QuerySpec(int *frequency, Uint16 *format, int *channels)
{
    if (!opened)
        return 0;
    if (frequency)
        *frequency = openFrequency;
    if (format)
        *format = openFormat;
    if (channels)
        *channels = openChannels;
    return 1;
}

int Mix_SetSoundFonts(const char *)
{
    // The page plays its music from OGG files; there are no soundfonts.
    return 1;
}

Mix_Chunk *Mix_LoadWAV_RW(SDL_RWops *src, int freesrc)
{
    if (!src) {
        SDL_SetError("No stream");
        return nullptr;
    }
    std::vector<unsigned char> bytes = ReadAll(src);
    if (freesrc)
        SDL_RWclose(src);
    PageChunk *chunk = ReadWave(bytes);
    return chunk ? &chunk->chunk : nullptr;
}

void Mix_FreeChunk(Mix_Chunk *chunk)
{
    if (!chunk)
        return;
    page_chunk_forget(Page(chunk)->id);
    std::free(chunk->abuf);
    std::free(chunk);
}

int Mix_VolumeChunk(Mix_Chunk *chunk, int volume)
{
    if (!chunk)
        return -1;
    const int previous = chunk->volume;
    if (volume >= 0)
        chunk->volume = static_cast<Uint8>(volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume);
    return previous;
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int, int)
{
    if (!chunk) {
        SDL_SetError("Tried to play a NULL chunk");
        return -1;
    }
    if (channel < 0) {
        for (int i = 0; i < ChannelCount; ++i) {
            if (!page_channel_playing(i)) {
                channel = i;
                break;
            }
        }
        if (channel < 0) {
            SDL_SetError("No free channels available");
            return -1;
        }
    }
    if (channel >= ChannelCount) {
        SDL_SetError("Invalid channel");
        return -1;
    }
    const PageChunk *c = Page(chunk);
    ChannelState &state = channelStates[channel];
    state.chunk = chunk;
    state.started = ++plays;
    page_channel_play(channel, c->id, reinterpret_cast<const short *>(chunk->abuf),
                      static_cast<int>(chunk->alen / 2 / c->channels), c->channels, c->rate,
                      PlayedVolume(*chunk, state));
    return channel;
}

int Mix_AllocateChannels(int count)
{
    if (count < 0)
        return ChannelCount;
    for (int i = count; i < ChannelCount; ++i)
        page_channel_halt(i);
    ChannelCount = count < MaxChannels ? count : MaxChannels;
    return ChannelCount;
}

int Mix_Volume(int channel, int volume)
{
    if (channel >= ChannelCount)
        return 0;
    if (channel < 0) {
        if (volume >= 0) {
            commonVolume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
            for (int i = 0; i < MaxChannels; ++i)
                channelStates[i].volume = commonVolume;
        }
        int sum = 0;
        for (int i = 0; i < ChannelCount; ++i)
            sum += channelStates[i].volume;
        return ChannelCount > 0 ? sum / ChannelCount : 0;
    }
    const int previous = channelStates[channel].volume;
    if (volume >= 0)
        channelStates[channel].volume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
    return previous;
}

Mix_Chunk *Mix_GetChunk(int channel)
{
    return channel >= 0 && channel < ChannelCount ? channelStates[channel].chunk : nullptr;
}

// Channels are not grouped here: every channel counts as the one group.
int Mix_GroupOldest(int)
{
    int oldest = -1;
    for (int i = 0; i < ChannelCount; ++i) {
        if (page_channel_playing(i) && (oldest < 0 || channelStates[i].started < channelStates[oldest].started))
            oldest = i;
    }
    return oldest;
}

// The page's limiter follows the mix instead.
void Mix_SetPostMix(void (*)(void *, Uint8 *, int), void *)
{
}

int Mix_Playing(int channel)
{
    if (channel >= 0)
        return channel < ChannelCount ? page_channel_playing(channel) : 0;
    int playing = 0;
    for (int i = 0; i < ChannelCount; ++i)
        playing += page_channel_playing(i);
    return playing;
}

int Mix_HaltChannel(int channel)
{
    for (int i = 0; i < ChannelCount; ++i)
        if (channel < 0 || channel == i)
            page_channel_halt(i);
    return 0;
}

Mix_Music *Mix_LoadMUS_RW(SDL_RWops *rw)
{
    if (!rw) {
        SDL_SetError("No stream");
        return nullptr;
    }
    std::vector<unsigned char> bytes = ReadAll(rw);
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        SDL_SetError("Unrecognized music format");
        return nullptr;
    }
    const int id = page_music_load(bytes.data(), static_cast<int>(bytes.size()));
    if (id <= 0) {
        SDL_SetError("The page cannot play music");
        return nullptr;
    }
    auto *music = new _Mix_Music;
    music->id = id;
    return music;
}

void Mix_FreeMusic(Mix_Music *music)
{
    if (!music)
        return;
    page_music_free(music->id);
    delete music;
}

int Mix_PlayMusic(Mix_Music *music, int loops)
{
    if (!music) {
        SDL_SetError("music parameter was NULL");
        return -1;
    }
    page_music_volume(musicVolume);
    return page_music_play(music->id, loops < 0 ? 1 : 0);
}

int Mix_HaltMusic(void)
{
    page_music_halt();
    return 0;
}

void Mix_PauseMusic(void)
{
    page_music_pause(1);
}

void Mix_ResumeMusic(void)
{
    page_music_pause(0);
}

int Mix_PlayingMusic(void)
{
    return page_music_state() & 1;
}

int Mix_PausedMusic(void)
{
    return (page_music_state() & 2) ? 1 : 0;
}

int Mix_VolumeMusic(int volume)
{
    const int previous = musicVolume;
    if (volume >= 0) {
        musicVolume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
        page_music_volume(musicVolume);
    }
    return previous;
}
}
