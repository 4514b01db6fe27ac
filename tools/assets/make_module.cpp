// make_module: writes "Sunny Lanes", a four-channel ProTracker module (M.K.), from code:
// the instruments are synthesised here as 8-bit samples and the song is written out as
// patterns. Melody, bass, a broken-chord accompaniment and soft drums over I-vi-IV-V.
//
// usage: make_module OUT.mod
#include "NoteNames.h"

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

// A sample played at this period sounds at its own rate (PAL Amiga clock / 2 / period).
constexpr double kPalClock = 3546894.6;
// Samples rendered at RateOf(428), about 8287 Hz, sound at their own pitch when this period is
// written; PeriodOf measures other notes from here.
constexpr int kBasePeriod = 428;  // ProTracker's C-2
// The M.K. layout fixes 64 rows to a pattern, so with 16 rows to a bar each pattern holds exactly
// four bars.
constexpr int kRows = 64;
constexpr int kChannels = 4;
constexpr int kRowsPerBar = 16;
// At 6 ticks a row, a row lasts 6 * 2.5 / 96 = 0.15625 s, and four rows make one beat of 0.625 s.
constexpr int kTempo = 96;  // beats a minute; speed stays at 6 ticks a row

double RateOf(int period) { return kPalClock / period; }

// --- instruments -----------------------------------------------------------------------

struct TSample {
    // Written into a 22-byte field, so anything longer is cut.
    std::string Name;
    int Volume = 64;  // 0..64
    int BaseMidi = 72;  // the note the sample sounds at period 428
    // Signed 8-bit samples, made by ToBytes and so of even length, because the file counts sample
    // length in 16-bit words.
    std::vector<int8_t> Data;
};

// Scales every wave to the same peak, so the balance between instruments comes from
// TSample::Volume and not from the synthesis levels. The tiny starting peak keeps an empty or
// silent wave from dividing by zero.
std::vector<int8_t> ToBytes(const std::vector<double>& wave) {
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    // Two silent bytes first: players loop over them when a sample has no loop.
    std::vector<int8_t> out = {0, 0};
    // The largest value lands on 124 or -124, inside the int8_t range, so the cast cannot wrap.
    for (double v : wave) out.push_back(static_cast<int8_t>(std::lround(v / peak * 124.0)));
    // An odd count gets one more silent byte; otherwise the word count in the header would lose
    // the last sample and shift every sample behind it.
    if (out.size() % 2) out.push_back(0);
    return out;
}

// Equal temperament around A = MIDI 69 = 440 Hz: 72 gives about 523.3 Hz and 48 about 130.8 Hz.
double MidiHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A tone of decaying partials: amplitudes[k] for harmonic k + 1.
std::vector<double> Tone(double rate, double hz, double seconds, double attack, double decay,
                         const std::vector<double>& amplitudes, double vibratoDepth = 0) {
    // The lead, 1.6 s at about 8287 Hz, comes to 13259 values; the two leading bytes and the
    // padding make that 13262 bytes, or 6631 words.
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The 5 Hz vibrato swells to its full depth over the first 0.4 s. The lead's depth of
        // 0.003 bends the pitch by 0.3 percent either way.
        const double vib =
            vibratoDepth * std::min(1.0, t / 0.4) * std::sin(2 * std::numbers::pi * 5.0 * t);
        // The phase is summed step by step because the frequency changes with the vibrato;
        // computing it as frequency times t would add phase errors that grow with t.
        phase += 2 * std::numbers::pi * hz * (1.0 + vib) / rate;
        double v = 0;
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
            // Upper partials fade faster, as struck and plucked things do.
            v += amplitudes[k] * std::exp(-t * static_cast<double>(k) * 2.5) *
                 std::sin(phase * static_cast<double>(k + 1));
        // The attack factor is 0 at t = 0, so the tone starts from silence without a click, then
        // dies away with the time constant decay.
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        const double tail = std::min(1.0, (seconds - t) / 0.02);  // no click at the end
        out[i] = v * env * tail;
    }
    return out;
}

// A linear congruential generator modulo 2^32. The fixed seed makes the drums come out the same on
// each run.
struct TNoise {
    uint32_t State = 22222;
    double Next() {
        State = State * 1664525u + 1013904223u;
        // The upper 24 bits are used, as the low bits of such a generator repeat quickly.
        // 0..16777215 divided by 2^23, less 1, gives -1 up to just under 1.
        return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
    }
};

// A sine whose pitch drops from 120 Hz to 45 Hz with a 30 ms time constant. The phase is
// accumulated so that the sweep stays continuous, and a 2 ms ramp softens the start.
std::vector<double> Kick(double rate) {
    const std::size_t n = static_cast<std::size_t>(0.35 * rate);
    std::vector<double> out(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = 45.0 + 75.0 * std::exp(-t / 0.03);
        phase += 2 * std::numbers::pi * hz / rate;
        out[i] = std::sin(phase) * std::exp(-t / 0.12) * std::min(1.0, t / 0.002);
    }
    return out;
}

// Mixes noise with a 190 Hz body that fades sooner than the noise. The rate passed in must belong
// to the period at which Accompany plays the sample.
std::vector<double> Snare(double rate) {
    const std::size_t n = static_cast<std::size_t>(0.22 * rate);
    std::vector<double> out(n);
    TNoise noise;
    double low = 0, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise.Next();
        // A one-pole low-pass follows the noise; subtracting it below leaves the brighter part.
        low += 0.35 * (x - low);
        phase += 2 * std::numbers::pi * 190.0 / rate;
        out[i] =
            (x - low) * 0.7 * std::exp(-t / 0.06) + std::sin(phase) * 0.5 * std::exp(-t / 0.04);
    }
    return out;
}

// Rendered at the rate of period 113, about 31388 Hz, since a hiss needs more bandwidth than the
// 8287 Hz of the pitched samples can carry.
std::vector<double> Hat(double rate) {
    const std::size_t n = static_cast<std::size_t>(0.07 * rate);
    std::vector<double> out(n);
    TNoise noise{777};
    double previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise.Next();
        out[i] = (x - previous) * std::exp(-t / 0.018);  // a first difference: only the hiss
        previous = x;
    }
    return out;
}

// --- song ------------------------------------------------------------------------------

enum : int { kLead = 1, kBass = 2, kArp = 3, kKick = 4, kSnare = 5, kHat = 6 };

// One channel's entry in one row. Zeros mean no new sample, no new note and no effect, so a
// value-initialised pattern is empty. Sample numbers start at 1.
struct TCell {
    int Sample = 0, Period = 0, Effect = 0, Param = 0;
};
using TPattern = std::array<std::array<TCell, kChannels>, kRows>;

// All values are MIDI notes. Accompany also plays Bass + 7 and Bass + 12, so those have to stay
// within PeriodOf's range for the bass sample as well.
struct TChord {
    int Bass;  // root, bass octave
    std::array<int, 4> Arp;  // root, fifth, octave, tenth
};

const TChord kC{48, {60, 67, 72, 76}};
const TChord kAm{45, {57, 64, 69, 72}};
const TChord kF{41, {53, 60, 65, 69}};
const TChord kG{43, {55, 62, 67, 71}};
const TChord kEm{40, {52, 59, 64, 67}};

// A semitone up divides the period by 2^(1/12): the base note gives 428, an octave above it 214,
// an octave below it 856.
int PeriodOf(int midi, int baseMidi) {
    const int period =
        static_cast<int>(std::lround(kBasePeriod * std::pow(2.0, (baseMidi - midi) / 12.0)));
    // ProTracker's three octaves run from period 856 to 113, so a sample reaches from 12 semitones
    // below its BaseMidi to 23 above. For the lead, based on 72, that is MIDI 60 to 95.
    if (period < 113 || period > 856) throw std::runtime_error("note out of the module's range");
    return period;
}

// Writes notes into patterns owned by the caller and keeps nothing but a reference to the samples,
// which must outlive it. Channel 0 is the melody, 1 the bass, 2 the broken chords and 3 the drums.
class TSong {
public:
    explicit TSong(const std::vector<TSample>& samples) : FSamples(samples) {}

    // Sets the sample and period and leaves any effect in the cell alone. The sample number counts
    // from 1, as in the file, hence the - 1 for the vector.
    void Put(TPattern& p, int row, int channel, int sample, int midi) const {
        p[row][channel].Sample = sample;
        p[row][channel].Period = PeriodOf(midi, FSamples[sample - 1].BaseMidi);
    }

    void Accompany(TPattern& p, int bar, const TChord& chord, bool drums) const {
        const int r0 = bar * kRowsPerBar;
        // Rows within the bar, paired with the notes below. Over kC the bass plays 48 at rows 0
        // and 6, 55 at row 8, 48 at row 12 and 60 at row 14.
        const int bassRows[] = {0, 6, 8, 12, 14};
        const int bassNotes[] = {chord.Bass, chord.Bass, chord.Bass + 7, chord.Bass,
                                 chord.Bass + 12};
        for (int i = 0; i < 5; ++i) Put(p, r0 + bassRows[i], 1, kBass, bassNotes[i]);
        // Indexes into Arp, one every second row; kC gives 60 67 72 76 72 67 72 76.
        const int arpOrder[] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int i = 0; i < 8; ++i) Put(p, r0 + 2 * i, 2, kArp, chord.Arp[arpOrder[i]]);
        if (!drums) return;
        // Eight hits, two rows apart: kick on beats one and three, snare on two and four, hats
        // between. In the second and fourth bars the hat at row 10 becomes an extra kick.
        for (int i = 0; i < 8; ++i) {
            const int row = r0 + 2 * i;
            if (i == 0 || i == 4 || (i == 5 && bar % 2 == 1))
                DrumAt(p, row, kKick, kBasePeriod);
            else if (i == 2 || i == 6)
                DrumAt(p, row, kSnare, 214);
            else
                DrumAt(p, row, kHat, 113);
        }
    }

    // "E5:4 G5:2 r:2": notes and rests with their lengths in rows.
    void Melody(TPattern& p, int bar, const std::string& line) const {
        std::istringstream in(line);
        std::string token;
        int row = bar * kRowsPerBar;
        while (in >> token) {
            // Without a colon, find gives npos and npos + 1 wraps to 0, so stoi receives the whole
            // token; for one like "E5" it throws, and main reports it.
            const std::size_t colon = token.find(':');
            const std::string note = token.substr(0, colon);
            const int length = std::stoi(token.substr(colon + 1));
            if (note == "r") {
                p[row][0].Effect = 0xC;  // volume 0: the last note stops ringing
                p[row][0].Param = 0;
            } else {
                // The length is not stored in the cell. A note sounds until the next one on the
                // channel replaces it or its sample runs out.
                Put(p, row, 0, kLead, NoteOf(note));
            }
            row += length;
        }
        // The lengths of a line must add up to the 16 rows of its bar, as in "C5:12 r:4".
        if (row != (bar + 1) * kRowsPerBar)
            throw std::runtime_error("bar of wrong length: " + line);
    }

private:
    // Takes the period directly instead of going through PeriodOf, since the drums have no pitch
    // and their BaseMidi is a placeholder 0.
    static void DrumAt(TPattern& p, int row, int sample, int period) {
        p[row][3].Sample = sample;
        p[row][3].Period = period;
    }

    const std::vector<TSample>& FSamples;
};

// Module files store words with the high byte first: the lead's 6631 words go out as 0x19 0xE7.
void Write16(std::ostream& out, int value) {
    out.put(static_cast<char>((value >> 8) & 0xFF));
    out.put(static_cast<char>(value & 0xFF));
}

// Writes exactly size bytes, cutting longer text and filling the rest with zeros, because the
// header fields are found by position.
void WriteText(std::ostream& out, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out.put(i < text.size() ? text[i] : '\0');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_module OUT.mod\n");
        return 2;
    }
    try {
        const double base = RateOf(kBasePeriod);
        std::vector<TSample> samples(6);
        // The MIDI number given to the tone must be the same as the BaseMidi beside it; if they
        // differ, PeriodOf puts each note of the instrument out of tune.
        samples[0] = {
            "lead", 46, 72,
            ToBytes(Tone(base, MidiHz(72), 1.6, 0.008, 0.9, {1.0, 0.35, 0.12, 0.05}, 0.003))};
        samples[1] = {"bass", 54, 48,
                      ToBytes(Tone(base, MidiHz(48), 1.2, 0.005, 0.45, {1.0, 0.5, 0.25, 0.1}))};
        samples[2] = {"keys", 24, 60,
                      ToBytes(Tone(base, MidiHz(60), 1.0, 0.004, 0.35, {1.0, 0.2, 0.3, 0.05}))};
        samples[3] = {"kick", 44, 0, ToBytes(Kick(base))};
        // Rendered at about 16574 Hz, twice the base rate, and played at the matching period 214.
        samples[4] = {"snare", 18, 0, ToBytes(Snare(RateOf(214)))};
        samples[5] = {"hat", 12, 0, ToBytes(Hat(RateOf(113)))};

        TSong song(samples);
        const std::array<const TChord*, 4> verse = {&kC, &kAm, &kF, &kG};
        const std::array<const TChord*, 4> bridge = {&kF, &kG, &kEm, &kAm};
        const std::array<const TChord*, 4> close = {&kF, &kG, &kC, &kC};
        const std::array<std::array<const char*, 4>, 4> melodies = {{
            {"E5:4 G5:2 E5:2 D5:4 C5:4", "C5:4 E5:4 A5:6 G5:2", "F5:4 A5:2 G5:2 F5:4 E5:4",
             "D5:6 E5:2 D5:4 B4:4"},
            {"G5:4 E5:4 C6:6 B5:2", "A5:4 E5:4 C5:4 E5:4", "F5:2 G5:2 A5:4 C6:4 A5:4",
             "G5:8 F5:4 D5:4"},
            {"A5:6 G5:2 F5:4 C5:4", "B4:4 D5:4 G5:6 F5:2", "E5:4 G5:4 B5:4 G5:4", "A5:8 E5:4 C5:4"},
            {"C6:4 A5:4 F5:4 A5:4", "B5:4 G5:4 D5:4 F5:4", "E5:6 G5:2 E5:4 D5:4", "C5:12 r:4"},
        }};

        // Pattern 0 is the intro, without melody or drums; patterns 1 to 4 each take one row of
        // the melodies.
        std::vector<TPattern> patterns(5);
        for (int bar = 0; bar < 4; ++bar) song.Accompany(patterns[0], bar, *verse[bar], false);
        patterns[0][0][3].Effect = 0xF;  // the tempo, on the drum channel's empty first row
        // Effect F sets the tempo only for values of 32 and above; a smaller one would change the
        // ticks in a row instead.
        patterns[0][0][3].Param = kTempo;
        for (int k = 0; k < 4; ++k) {
            // Patterns 1 and 2 use the verse chords, 3 the bridge and 4 the close.
            const auto& chords = k < 2 ? verse : (k == 2 ? bridge : close);
            for (int bar = 0; bar < 4; ++bar) {
                song.Accompany(patterns[k + 1], bar, *chords[bar], true);
                song.Melody(patterns[k + 1], bar, melodies[k][bar]);
            }
        }
        // The intro plays once and the four melody patterns twice: 9 * 64 rows of 0.15625 s make
        // 90 seconds.
        const std::vector<int> order = {0, 1, 2, 3, 4, 1, 2, 3, 4};

        // Opened only after the whole song is built, so a bad note or bar leaves an existing file
        // untouched.
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        WriteText(out, "Sunny Lanes", 20);
        // An M.K. header has 31 sample entries whether used or not; the unused ones get a zero
        // length.
        for (int i = 0; i < 31; ++i) {
            if (i < static_cast<int>(samples.size())) {
                const TSample& s = samples[i];
                WriteText(out, s.Name, 22);
                Write16(out, static_cast<int>(s.Data.size() / 2));
                out.put(0);  // finetune
                out.put(static_cast<char>(s.Volume));
                Write16(out, 0);
                Write16(out, 1);  // no loop
            } else {
                WriteText(out, "", 22);
                Write16(out, 0);
                out.put(0);
                out.put(0);
                Write16(out, 0);
                Write16(out, 1);
            }
        }
        out.put(static_cast<char>(order.size()));
        out.put(127);
        // The order table is 128 bytes long. Players take its highest entry to learn how many
        // patterns follow, so the patterns written below must run from 0 to that entry without a
        // gap.
        for (int i = 0; i < 128; ++i)
            out.put(static_cast<char>(i < static_cast<int>(order.size()) ? order[i] : 0));
        out.write("M.K.", 4);
        for (const TPattern& p : patterns)
            for (const auto& row : p)
                for (const TCell& c : row) {
                    // A cell packs into four bytes, with the sample number split around the 12-bit
                    // period. Sample 1 at period 428 (0x1AC) becomes 01 AC 10 00; the tempo cell
                    // becomes 00 00 0F 60.
                    out.put(static_cast<char>((c.Sample & 0xF0) | ((c.Period >> 8) & 0x0F)));
                    out.put(static_cast<char>(c.Period & 0xFF));
                    out.put(static_cast<char>(((c.Sample & 0x0F) << 4) | (c.Effect & 0x0F)));
                    out.put(static_cast<char>(c.Param));
                }
        // The sample data has no offsets: players add up the header lengths, so it must come in
        // header order and match those lengths.
        for (const TSample& s : samples)
            out.write(reinterpret_cast<const char*>(s.Data.data()),
                      static_cast<std::streamsize>(s.Data.size()));
        // Closing flushes the stream first, so that the check below also sees a write that fails
        // at the end.
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_module: %s\n", e.what());
        return 1;
    }
    return 0;
}
