// make_tune: synthesises "Evening Walk", a calm piece in G major at 84 beats a minute,
// and writes it as a 16-bit stereo WAV file at 22050 Hz (the build encodes it further).
// A soft electric piano plays the chords, a round bass the roots, a flute-like voice the
// melody, a quiet shaker the off-beats, all in a small room.
//
// usage: make_tune OUT.wav
#include "NoteNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
// About 0.714 s, or 15750 samples at 22050 Hz; a bar is 63000.
constexpr double kBeat = 60.0 / 84.0;
constexpr double kBar = 4 * kBeat;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The stereo mix that every voice adds into. Its length is fixed at construction and both sides
// start silent.
struct TBuffer {
    std::vector<float> Left, Right;
    explicit TBuffer(double seconds)
        : Left(static_cast<std::size_t>(seconds * kRate)),
          Right(static_cast<std::size_t>(seconds * kRate)) {}
    // Equal-power panning: the squares of the two gains add up to 1, so a voice keeps its loudness
    // wherever it sits. Pan 0 gives 0.707 on each side; a pan outside -1..1 would take the root of
    // a negative number.
    void Add(std::size_t i, double v, double pan) {  // pan -1 left .. 1 right
        // Whatever rings past the end of the buffer is dropped, so voices need not check their
        // length.
        if (i >= Left.size()) return;
        Left[i] += static_cast<float>(v * std::sqrt(0.5 * (1 - pan)));
        Right[i] += static_cast<float>(v * std::sqrt(0.5 * (1 + pan)));
    }
};

double MidiHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Electric piano: partials that die away faster the higher they are, and a short tine.
void Piano(TBuffer& b, double start, double length, int midi, double level, double pan) {
    const double hz = MidiHz(midi);
    // The extra 0.25 s holds the release, which therefore overlaps the notes that follow.
    const double ring = length + 0.25;
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t n = static_cast<std::size_t>(ring * kRate);
    // Levels of the first five harmonics. Their decay rates below run from 0.8 to 5.6 per second
    // in steps of 1.2.
    static const double kAmp[] = {1.0, 0.45, 0.2, 0.1, 0.05};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 5; ++k)
            v += kAmp[k] * std::exp(-t * (0.8 + 1.2 * k)) * std::sin(kTwoPi * hz * (k + 1) * t);
        // The tine sits at 7.1 times the pitch, off the harmonic series, which makes it sound
        // metallic; it fades with a 30 ms time constant.
        v += 0.06 * std::exp(-t / 0.03) * std::sin(kTwoPi * hz * 7.1 * t);
        // Full level for the written length, then a straight line to zero: 0.125 s after the end
        // it stands at 0.5.
        const double release = t < length ? 1.0 : std::max(0.0, 1 - (t - length) / 0.25);
        b.Add(first + i, v * level * std::min(1.0, t / 0.003) * release, pan);
    }
}

// Three harmonics of steady pitch, so the phase can come straight from t. The level is fixed and
// the pan is centred; even a long note fades, with a time constant of 0.9 s.
void Bass(TBuffer& b, double start, double length, int midi) {
    const double hz = MidiHz(midi);
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t n = static_cast<std::size_t>((length + 0.08) * kRate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2 * hz * t) +
                         0.08 * std::sin(kTwoPi * 3 * hz * t);
        const double release = t < length ? 1.0 : std::max(0.0, 1 - (t - length) / 0.08);
        b.Add(first + i, 0.32 * v * std::min(1.0, t / 0.01) * std::exp(-t / 0.9) * release, 0);
    }
}

// A flute-like voice: a breath of attack, a slowly growing vibrato, a soft release.
void Flute(TBuffer& b, double start, double length, int midi) {
    const double hz = MidiHz(midi);
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t n = static_cast<std::size_t>((length + 0.15) * kRate);
    double phase = 0;
    // The same seed for each note, so the breath noise is alike in all of them and the file comes
    // out the same on each run.
    uint32_t noise = 99991;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // No vibrato for the first 0.15 s, then it grows to 0.4 percent of the pitch by 0.55 s.
        const double vibrato =
            0.004 * std::min(1.0, std::max(0.0, t - 0.15) / 0.4) * std::sin(kTwoPi * 5.2 * t);
        // Accumulated because the vibrato moves the frequency; the two overtones use multiples of
        // this phase and so bend along with it.
        phase += kTwoPi * hz * (1 + vibrato) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double breath =
            (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * 0.04 * std::exp(-t / 0.08);
        const double v = std::sin(phase) + 0.15 * std::sin(2 * phase) + 0.05 * std::sin(3 * phase);
        const double attack = std::min(1.0, t / 0.04);
        const double release = t < length ? 1.0 : std::max(0.0, 1 - (t - length) / 0.15);
        // Sinks slowly from 1.0 to 0.85 over the first two seconds, then holds.
        const double sustain = 1.0 - 0.15 * std::min(1.0, t / 2.0);
        b.Add(first + i, 0.30 * (v + breath) * attack * release * sustain, 0.15);
    }
}

void Shaker(TBuffer& b, double start, double level) {
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t n = static_cast<std::size_t>(0.06 * kRate);
    // Seeded from the start position, so hits at different places get different noise while a
    // rerun repeats them exactly.
    uint32_t noise = static_cast<uint32_t>(first) * 2654435761u + 1;
    double previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double x = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        const double v = x - previous;  // only the hiss
        previous = x;
        b.Add(first + i, v * level * std::min(1.0, t / 0.01) * std::exp(-t / 0.02), -0.3);
    }
}

// A small room: four damped combs and two all-passes per side, the sides a little apart.
void Room(TBuffer& b, double wet) {
    // Filters each side on its own and in place. The right side's delays are 11 samples, about 0.5
    // ms, longer, which keeps the two tails from being identical and widens the sound.
    for (int side = 0; side < 2; ++side) {
        std::vector<float>& x = side == 0 ? b.Left : b.Right;
        const int spread = side * 11;
        // Delays in samples, roughly 25 to 31 ms, all unequal so that the echoes do not pile up at
        // one pitch.
        const std::array<int, 4> combs = {558 + spread, 594 + spread, 638 + spread, 678 + spread};
        std::vector<double> out(x.size(), 0.0);
        for (int delay : combs) {
            // A circular buffer: the value read at this position was written one full delay
            // earlier, so it has to be read before it is overwritten.
            std::vector<double> line(static_cast<std::size_t>(delay), 0.0);
            double low = 0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                const double y = line[at];
                // A low-pass in the feedback path makes the high tones of the tail die sooner than
                // the low ones.
                low = y * 0.7 + low * 0.3;
                // The feedback factor has to stay below 1, or the echoes would grow instead of
                // fading.
                line[at] = x[i] + low * 0.8;
                at = (at + 1) % line.size();
                // A quarter from each of the four combs. They all read the dry signal, as x does
                // not change until the final mix.
                out[i] += y * 0.25;
            }
        }
        // These two run in series on out itself: the second takes in what the first has written
        // back.
        for (int delay : {278 + spread, 112 + spread}) {
            std::vector<double> line(static_cast<std::size_t>(delay), 0.0);
            std::size_t at = 0;
            for (double& v : out) {
                const double y = line[at];
                line[at] = v + y * 0.5;
                v = y - v * 0.5;
                at = (at + 1) % line.size();
            }
        }
        // With a wet share of 0.22 the result is 78 percent dry signal and 22 percent room.
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(x[i] * (1 - wet) + out[i] * wet);
    }
}

struct TChord {
    // MIDI note; Comp also plays the fifth (+ 7) and the octave (+ 12) above it.
    int Root;  // bass
    // Listed from the lowest key up, the order in which Comp rolls the chord and spreads it from
    // left to right.
    std::array<int, 3> Keys;  // the piano's voicing
};

const TChord kG{43, {59, 62, 67}};  // B3 D4 G4
const TChord kD{38, {57, 62, 66}};  // A3 D4 F#4
const TChord kEm{40, {59, 64, 67}};  // B3 E4 G4
const TChord kC{36, {60, 64, 67}};  // C4 E4 G4
const TChord kBm{47, {59, 62, 66}};  // B3 D4 F#4

// Reads one bar of "note:beats" tokens and plays each on the flute. Lengths may be fractions, and
// a rest "r" only moves the position on.
void Melody(TBuffer& b, double barStart, const std::string& line) {
    std::istringstream in(line);
    std::string token;
    double beat = 0;
    while (in >> token) {
        const std::size_t colon = token.find(':');
        const std::string note = token.substr(0, colon);
        const double length = std::stod(token.substr(colon + 1));
        // The held part is 95 percent of the written length; the flute's 0.15 s release then runs
        // on into the next note.
        if (note != "r") Flute(b, barStart + beat * kBeat, length * kBeat * 0.95, NoteOf(note));
        beat += length;
    }
    // The beats are sums of floating-point fractions, so they are compared with 4 within a
    // tolerance.
    if (std::fabs(beat - 4) > 1e-9) throw std::runtime_error("bar of wrong length: " + line);
}

// Accompanies one bar. A held bar, for intro and outro, has one rolled chord over a single bass
// note and ignores the shaker flag.
void Comp(TBuffer& b, double barStart, const TChord& chord, bool held, bool shaker) {
    if (held) {
        // Each key enters 30 ms after the one before and is shortened by as much, so all three are
        // released together at the end of the bar.
        for (int i = 0; i < 3; ++i)
            Piano(b, barStart + i * 0.03, kBar - i * 0.03, chord.Keys[i], 0.16, -0.25 + 0.25 * i);
        Bass(b, barStart, kBar * 0.95, chord.Root);
        return;
    }
    // Hits on one and on the "and" of three; a slight roll from the lowest key up.
    for (const auto& [beat, length] : {std::pair{0.0, 2.3}, std::pair{2.5, 1.4}})
        for (int i = 0; i < 3; ++i)
            Piano(b, barStart + beat * kBeat + i * 0.012, length * kBeat, chord.Keys[i], 0.15,
                  -0.3 + 0.3 * i);
    // The bass walks root, fifth, octave on beats one, three and four: 43, 50, 55 for kG.
    Bass(b, barStart, 1.7 * kBeat, chord.Root);
    Bass(b, barStart + 2 * kBeat, 0.9 * kBeat, chord.Root + 7);
    Bass(b, barStart + 3 * kBeat, 0.8 * kBeat, chord.Root + 12);
    // Eight half-beats to the bar; the odd ones, between the beats, are twice as loud.
    if (shaker)
        for (int e = 0; e < 8; ++e) Shaker(b, barStart + e * kBeat / 2, e % 2 ? 0.05 : 0.025);
}

// Finds the peak of both sides together and scales them by the same factor, which preserves the
// stereo balance. The small starting peak avoids dividing by zero when the buffer is silent.
void WriteWav(const std::string& path, const TBuffer& b) {
    float peak = 1e-9f;
    for (std::size_t i = 0; i < b.Left.size(); ++i)
        peak = std::max({peak, std::fabs(b.Left[i]), std::fabs(b.Right[i])});
    const double scale = 0.89 / peak;  // -1 dB
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // WAV fields are little-endian; writing them byte by byte with shifts gives the same file on
    // any host.
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    const auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    // Four bytes a frame: two channels of 16 bits.
    const uint32_t bytes = static_cast<uint32_t>(b.Left.size() * 4);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes; the rest of the header is 4 + 24 + 8 = 36
    // bytes.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM. The fields that follow are channels, sample rate, bytes a second,
    // bytes a frame and bits a sample.
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::size_t i = 0; i < b.Left.size(); ++i) {
        // The peak becomes 0.89 * 32767, about 29163, so the value fits int16_t. The second cast
        // keeps the two's complement bits for u16.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(b.Left[i] * scale * 32767))));
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(b.Right[i] * scale * 32767))));
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tune OUT.wav\n");
        return 2;
    }
    try {
        const std::array<const TChord*, 4> verse = {&kG, &kD, &kEm, &kC};
        const std::array<const TChord*, 4> bridge = {&kC, &kD, &kBm, &kEm};
        const std::array<std::array<const char*, 4>, 4> melodies = {{
            {"B4:1 D5:1 G5:1.5 F#5:0.5", "E5:1 F#5:1 A5:2", "G5:1.5 F#5:0.5 E5:1 B4:1",
             "C5:1 E5:1 D5:2"},
            {"D5:1 G5:1 B5:1.5 A5:0.5", "F#5:1 E5:1 F#5:1 A5:1", "G5:2 E5:1 G5:1",
             "E5:1.5 D5:0.5 C5:1 D5:1"},
            {"E5:1 G5:1 C6:1.5 B5:0.5", "A5:1 F#5:1 D5:2", "F#5:1 B5:1 A5:1 F#5:1", "G5:3 r:1"},
            {"B4:1 D5:1 G5:1.5 A5:0.5", "A5:1 F#5:1 D5:1 E5:1", "G5:1.5 F#5:0.5 E5:1 D5:1",
             "E5:2 G5:2"},
        }};
        // Two bars of intro, four sections of four bars and two bars of outro. The 3 seconds added
        // below hold the last piano note, which starts after the final bar and rings for 2.75 s.
        const int bars = 2 + 16 + 2;
        TBuffer b(bars * kBar + 3.0);
        double at = 0;
        for (const TChord* c : {&kG, &kC}) {  // intro: held chords
            Comp(b, at, *c, true, false);
            at += kBar;
        }
        for (int section = 0; section < 4; ++section)
            for (int bar = 0; bar < 4; ++bar) {
                // The third section takes the bridge chords; the shaker joins from the second
                // section on.
                Comp(b, at, section == 2 ? *bridge[bar] : *verse[bar], false, section != 0);
                Melody(b, at, melodies[section][bar]);
                at += kBar;
            }
        Comp(b, at, kC, true, false);  // outro: C to G, the melody coming home
        Melody(b, at, "E5:2 D5:2");
        at += kBar;
        Comp(b, at, kG, true, false);
        Piano(b, at + kBar, 2.5, 67, 0.12, 0.2);
        Melody(b, at, "B4:1 D5:1 G5:2");
        // Must come after the last voice and before the file is written, so that the whole mix
        // passes through the room and the peak is measured with the reverberation in it.
        Room(b, 0.22);
        WriteWav(argv[1], b);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_tune: %s\n", e.what());
        return 1;
    }
    return 0;
}
