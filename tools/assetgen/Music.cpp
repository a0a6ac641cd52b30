// Background music: calm General MIDI pieces composed by a seeded generator
// and written as standard MIDI files (format 1) under "midi/". Every piece has
// a pentatonic melody over harp arpeggios, a soft pad and a quiet bass, in an
// intro, A, A', B, A, outro form of one and a half to two and a half minutes.

#include "Families.h"
#include "Rng.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Composes each piece from its seed and turns it into the bytes of a MIDI file. MakeMusic gives
// every entry of the piece table its own Composer, which first invents short melodies, then lays
// out the sections bar by bar and collects all notes in one Track. Channels 0 to 3 carry melody,
// arpeggio, pad and bass throughout. Write comes last: it adds the channel set-up and a separate
// tempo track, and Track sorts the events and encodes them. One random generator serves a whole
// piece, so an added or moved draw changes everything after it.
constexpr int Ticks = 480; // per quarter note

// General MIDI programs that both the FluidR3 and the freepats sets carry.
enum Program {
    Piano = 0,
    Celesta = 8,
    Glockenspiel = 9,
    NylonGuitar = 24,
    AcousticBass = 32,
    Harp = 46,
    Strings = 48,
    VoiceOohs = 53,
    Flute = 73,
    PanFlute = 75,
    NewAgePad = 88,
    HaloPad = 94,
};

struct Event {
    // Absolute time from the start of the piece; Chunk turns it into the distances that the file
    // stores.
    long tick;
    int order; // note-offs before note-ons at the same tick
    std::vector<uint8_t> bytes;
};

class Track {
public:
    // Events may be added in any order of time, because sorting waits until Chunk.
    void Add(long tick, int order, std::vector<uint8_t> bytes)
    {
        events.push_back(Event{tick, order, std::move(bytes)});
    }
    void Note(int channel, long start, long length, int key, int velocity)
    {
        // The key is clamped once for both messages, so the note-off always matches its note-on.
        // Velocity stays at 1 or more because a note-on with velocity 0 means note-off in MIDI.
        key = std::clamp(key, 0, 127);
        Add(start, 1, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(std::clamp(velocity, 1, 127))});
        Add(start + length, 0, {uint8_t(0x80 | channel), uint8_t(key), 0});
    }
    void Controller(int channel, long tick, int number, int value)
    {
        Add(tick, 0, {uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value)});
    }
    void ProgramChange(int channel, long tick, int program)
    {
        Add(tick, 0, {uint8_t(0xC0 | channel), uint8_t(program)});
    }
    void Meta(long tick, int type, const std::vector<uint8_t> &data)
    {
        std::vector<uint8_t> b = {0xFF, uint8_t(type)};
        AppendLength(b, data.size());
        b.insert(b.end(), data.begin(), data.end());
        Add(tick, 0, b);
    }

    Bytes Chunk() const
    {
        std::vector<Event> sorted = events;
        // The stable sort keeps events of equal tick and order as they were added, so a channel's
        // program change stays ahead of its controllers. It works on a copy, and the track itself
        // is left unchanged.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Event &a, const Event &b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        Bytes data;
        long last = 0;
        for (const Event &e : sorted) {
            AppendLength(data, size_t(e.tick - last));
            data.insert(data.end(), e.bytes.begin(), e.bytes.end());
            last = e.tick;
        }
        // The end mark follows the last event with no delay, so a track lasts exactly as long as
        // its latest event.
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        Bytes chunk = {'M', 'T', 'r', 'k'};
        AppendU32(chunk, uint32_t(data.size()));
        chunk.insert(chunk.end(), data.begin(), data.end());
        return chunk;
    }

    static void AppendU32(Bytes &b, uint32_t v)
    {
        for (int i = 3; i >= 0; --i) {
            b.push_back(uint8_t(v >> (8 * i)));
        }
    }

    // Writes seven bits per byte, highest group first, with the top bit set on all but the last
    // byte. The loop collects the groups from the low end, so they are put out in reverse: 480
    // becomes 0x83 0x60, and 0 still gives one byte.
    static void AppendLength(std::vector<uint8_t> &b, size_t v)
    {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = uint8_t(v & 0x7F);
        while ((v >>= 7) != 0) {
            buf[n++] = uint8_t(0x80 | (v & 0x7F));
        }
        while (n > 0) {
            b.push_back(buf[--n]);
        }
    }

private:
    std::vector<Event> events;
};

struct Piece {
    const char *file;
    const char *title;
    uint64_t seed;
    int key; // MIDI note of the tonic near middle C
    int bpm;
    // A value other than 4 makes Melody use the rhythms for three beats.
    int beats; // per bar: 3 or 4
    Program melody;
    Program arpeggio;
    Program pad;
    Program bass;
};

// Chords as scale degrees 0..6 of the major scale.
const int ProgressionsA[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 0, 4}, {0, 2, 3, 4}};
const int ProgressionsB[][4] = {{5, 3, 0, 4}, {3, 4, 2, 5}, {3, 0, 3, 4}, {5, 2, 3, 4}};
const int MajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
const int Pentatonic[5] = {0, 2, 4, 7, 9};

// Pitch of a scale degree (may be negative or above 6) over the tonic.
int DegreePitch(int tonic, int degree)
{
    // Plain division rounds toward zero, so negative degrees are shifted by 6 first to round down.
    // Degree -1 gives octave -1 and d = 6, one semitone below the tonic; degree 8 gives octave 1
    // and d = 1, 14 semitones above.
    int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    int d = degree - octave * 7;
    return tonic + octave * 12 + MajorScale[d];
}

// Stacks every second degree of the scale, so major or minor follows from the position. Degree 4
// over 60 gives 67, 71 and 74.
std::vector<int> Triad(int tonic, int degree)
{
    return {DegreePitch(tonic, degree), DegreePitch(tonic, degree + 2), DegreePitch(tonic, degree + 4)};
}

// Rhythms of one bar in eighth notes (4/4: 8 eighths, 3/4: 6).
const std::vector<std::vector<int>> Rhythms4 = {{4, 2, 2}, {2, 2, 2, 2}, {3, 1, 4},   {2, 2, 4},
                                                {6, 2},    {8},          {2, 1, 1, 4}};
// Each row must add up to a full bar, here 6 and in the table above 8. Compose moves on by whole
// bars whatever was played, so a wrong sum would leave a hole or run into the next bar.
const std::vector<std::vector<int>> Rhythms3 = {{2, 2, 2}, {4, 2}, {3, 1, 2}, {6}, {2, 4}};

class Composer {
public:
    explicit Composer(const Piece &p)
        : piece(p),
          rng(p.seed)
    {
    }

    // Call it once per Composer, since the notes pile up in the same track. The piece has 2 + 32 +
    // 1 + 2 bars and one more beat; with 4 beats at 76 per minute that is 149 beats, or about 118
    // seconds.
    Bytes Compose()
    {
        const long bar = long(Ticks) * piece.beats;
        // The bound is the number of rows in the progression tables; a row added there is not
        // picked until it grows too.
        const int pa = rng.Int(4);
        const int pb = rng.Int(4);
        const int *progA = ProgressionsA[pa];
        const int *progB = ProgressionsB[pb];
        std::vector<Phrase> motifA = Melody(progA, false);
        std::vector<Phrase> motifA2 = Vary(motifA);
        std::vector<Phrase> motifB = Melody(progB, true);
        long t = 0;
        // Intro: two bars of harp and pad.
        for (int i = 0; i < 2; ++i) {
            Accompany(t, progA[i % 4], 0.8);
            t += bar;
        }
        auto section = [&](const int *prog, const std::vector<Phrase> &first, const std::vector<Phrase> &second) {
            // Eight bars run through the four chords twice, once under each phrase, and the last
            // bar is played more softly as a cadence.
            for (int i = 0; i < 8; ++i) {
                Accompany(t, prog[i % 4], 1.0);
                const std::vector<Phrase> &m = i < 4 ? first : second;
                PlayBar(t, m[size_t(i % 4)], i == 7);
                t += bar;
            }
        };
        section(progA, motifA, motifA2);
        section(progA, motifA2, motifA);
        section(progB, motifB, Vary(motifB));
        section(progA, motifA, motifA2);
        // Outro: the tonic, then a long final chord.
        Accompany(t, 0, 0.8);
        t += bar;
        for (int k : Triad(piece.key, 0)) {
            music.Note(2, t, bar * 2, k, 50);
            // The harp rolls the chord: the tonic triad lies 0, 4 and 7 semitones up, so its notes
            // start 0, 80 and 140 ticks late.
            music.Note(1, t + (k - piece.key) * 20, bar * 2, k, 52);
        }
        music.Note(3, t, bar * 2, piece.key - 24, 55);
        music.Note(0, t, bar * 2, piece.key + 12, 60);
        // The extra quarter note places the end after the rolled chord, whose last note stops 140
        // ticks past the two bars.
        t += bar * 2 + Ticks;
        return Write(t);
    }

private:
    struct Note {
        int length; // eighths
        int pitch;  // 0 = rest
    };
    using Phrase = std::vector<Note>;

    // Four bars of melody over a progression, on the pentatonic scale.
    std::vector<Phrase> Melody(const int *prog, bool higher)
    {
        const auto &rhythms = piece.beats == 4 ? Rhythms4 : Rhythms3;
        std::vector<int> scale;
        for (int o = 0; o < 3; ++o) {
            for (int p : Pentatonic) {
                scale.push_back(piece.key + 12 * o + p);
            }
        }
        // The scale holds 15 notes in three octaves, so index 5 is the tonic one octave up and 7
        // is the third above that.
        int index = higher ? 7 : 5;
        std::vector<Phrase> bars;
        for (int b = 0; b < 4; ++b) {
            Phrase phrase;
            const std::vector<int> &r = rhythms[size_t(rng.Int(int(rhythms.size())))];
            std::vector<int> chord = Triad(piece.key + 12, prog[b]);
            for (size_t i = 0; i < r.size(); ++i) {
                // The melody wanders by at most two scale steps per note and carries its position
                // over from bar to bar. The limits 2 and 12 keep it off the ends of the scale.
                index = std::clamp(index + rng.Int(5) - 2, 2, int(scale.size()) - 3);
                int pitch = scale[size_t(index)];
                if (i == 0) {
                    // Strong beats lean toward a chord tone.
                    int best = pitch;
                    for (int c : chord) {
                        for (int o = -12; o <= 12; o += 12) {
                            if (std::abs(c + o - pitch) < std::abs(best - pitch) || best == pitch) {
                                best = c + o;
                            }
                        }
                    }
                    // A chord tone is taken only within two semitones; otherwise the wandering
                    // pitch stays. Over 60 with the tonic chord, 74 becomes 72: 76 is just as near
                    // but is tried later, and a tie does not replace the earlier find.
                    pitch = std::abs(best - pitch) <= 2 ? best : pitch;
                }
                // The first note of a bar is never a rest, so each bar starts with a sounding
                // pitch.
                bool rest = i > 0 && rng.Chance(0.08);
                phrase.push_back(Note{r[i], rest ? 0 : pitch});
            }
            bars.push_back(phrase);
        }
        // The fourth bar ends the phrase on a long tonic or fifth.
        Phrase &last = bars[3];
        int total = 0;
        for (const Note &n : last) {
            total += n.length;
        }
        // Both halves together keep the bar's length, 4 + 4 or 3 + 3 eighths. The new list is
        // complete before it replaces the old one, so reading last[0] here is valid. The ending is
        // the tonic an octave up, or the fifth above it for the higher melody.
        last = {Note{total / 2, last[0].pitch ? last[0].pitch : piece.key + 12},
                Note{total - total / 2, piece.key + (higher ? 19 : 12)}};
        return bars;
    }

    std::vector<Phrase> Vary(const std::vector<Phrase> &m)
    {
        std::vector<Phrase> v = m;
        // Stops before the last bar so that the phrase keeps its ending. Rests are skipped because
        // a shift would turn their 0 into a real pitch.
        for (size_t b = 0; b + 1 < v.size(); ++b) {
            for (Note &n : v[b]) {
                if (n.pitch && rng.Chance(0.3)) {
                    n.pitch += rng.Chance(0.5) ? 2 : -3;
                }
            }
        }
        return v;
    }

    void PlayBar(long start, const Phrase &phrase, bool cadence)
    {
        long t = start;
        for (const Note &n : phrase) {
            // An eighth is 240 ticks. The note sounds 20 ticks less than its place in the bar, so
            // a repeated pitch is struck anew.
            long len = long(n.length) * Ticks / 2;
            if (n.pitch) {
                int velocity = 70 + rng.Int(14) - (cadence ? 6 : 0);
                music.Note(0, t, len - 20, n.pitch, velocity);
            }
            t += len;
        }
    }

    void Accompany(long start, int degree, double level)
    {
        std::vector<int> chord = Triad(piece.key, degree);
        const long bar = long(Ticks) * piece.beats;
        // Pad: the chord held through the bar.
        for (int k : chord) {
            music.Note(2, start, bar - 10, k, int(44 * level));
        }
        // Harp: rising and falling broken chord in eighths.
        std::vector<int> arp = {chord[0] - 12, chord[1] - 12, chord[2] - 12, chord[0],
                                chord[1],      chord[2],      chord[0] + 12, chord[2]};
        int steps = piece.beats * 2;
        for (int i = 0; i < steps; ++i) {
            // The figure climbs through entries 0 to 6 and then steps back to 5. In three beats
            // there are only six steps, so it just climbs.
            int idx = i < 6 ? i : 12 - i;
            // Notes last a quarter but start every eighth, so neighbours overlap. In four beats,
            // step 5 ends on the very tick where step 7 strikes the same key; the note-off must
            // sort first there, or it would cut the new note.
            music.Note(1, start + long(i) * Ticks / 2, Ticks, arp[size_t(std::clamp(idx, 0, 7))],
                       int((48 + (i == 0 ? 10 : 0)) * level));
        }
        // Bass: the root on the first beat, the fifth later.
        music.Note(3, start, long(Ticks) * 2 - 20, chord[0] - 24, int(58 * level));
        // With three beats the bass holds only the root, for two of them.
        if (piece.beats == 4) {
            music.Note(3, start + Ticks * 2, long(Ticks) * 2 - 20, chord[2] - 24, int(48 * level));
        }
    }

    Bytes Write(long end)
    {
        Track tempo;
        const std::string title = piece.title;
        tempo.Meta(0, 0x03, std::vector<uint8_t>(title.begin(), title.end()));
        // The tempo is stored as microseconds per quarter note in three bytes: 76 per minute gives
        // 789473, written as 0x0C 0x0B 0xE1.
        const uint32_t usPerQuarter = uint32_t(60000000 / piece.bpm);
        tempo.Meta(0, 0x51, {uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
        tempo.Meta(0, 0x58, {uint8_t(piece.beats), 2, 24, 8});
        // The tempo events all sit at tick 0, so this text event is what stretches their track to
        // the end of the piece.
        tempo.Meta(end, 0x01, {'e', 'n', 'd'});
        // Channel set-up: program, volume, pan, reverb, chorus.
        const int programs[4] = {piece.melody, piece.arpeggio, piece.pad, piece.bass};
        const int volumes[4] = {100, 84, 72, 80};
        const int pans[4] = {64, 44, 84, 64};
        // These events are added after all notes but still come first in the file: at tick 0 their
        // order 0 sorts ahead of the note-ons with order 1.
        for (int ch = 0; ch < 4; ++ch) {
            music.ProgramChange(ch, 0, programs[ch]);
            music.Controller(ch, 0, 7, volumes[ch]);
            music.Controller(ch, 0, 10, pans[ch]);
            music.Controller(ch, 0, 91, 70);
            music.Controller(ch, 0, 93, 30);
        }
        Bytes file = {'M', 'T', 'h', 'd'};
        Track::AppendU32(file, 6);
        // Format 1 with two tracks, then the ticks per quarter note. The count must match the
        // chunks appended below.
        file.insert(file.end(), {0, 1, 0, 2, uint8_t(Ticks >> 8), uint8_t(Ticks & 0xFF)});
        Bytes a = tempo.Chunk();
        Bytes b = music.Chunk();
        file.insert(file.end(), a.begin(), a.end());
        file.insert(file.end(), b.begin(), b.end());
        return file;
    }

    Piece piece;
    Rng rng;
    Track music;
};

const Piece Pieces[] = {
    {"morning_dew.mid", "Morning Dew", 11, 67, 76, 4, Celesta, Harp, HaloPad, AcousticBass},
    {"meadow_breeze.mid", "Meadow Breeze", 23, 65, 84, 4, Flute, Harp, Strings, AcousticBass},
    {"seven_colours.mid", "Seven Colours", 37, 62, 96, 3, Celesta, Harp, NewAgePad, AcousticBass},
    {"after_the_rain.mid", "After the Rain", 41, 60, 80, 4, PanFlute, NylonGuitar, VoiceOohs, AcousticBass},
    {"cloud_drift.mid", "Cloud Drift", 53, 63, 70, 4, Harp, Celesta, Strings, AcousticBass},
};

} // namespace

void MakeMusic(AssetSet &assets)
{
    for (const Piece &p : Pieces) {
        // A fresh Composer starts with an empty track and its own seed, so no piece depends on the
        // ones before it in the table.
        Composer composer(p);
        assets.File(std::string("../200/midi/") + p.file, composer.Compose());
    }
}
