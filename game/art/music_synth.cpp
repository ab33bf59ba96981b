#include "game/art/music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace game::art {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kRest = -100; // melody pitch that sounds nothing

// A melody note: pitch in semitones above the song's key note, length in sequencer steps.
struct Note {
    int pitch = 0;
    int steps = 1;
};

// A bar's chord: root in semitones above the key note, and its quality.
struct Chord {
    int root = 0;
    bool minor = false;
};

struct Song {
    float bpm = 100.f;            // beats a minute
    int beatsPerBar = 4;
    int stepsPerBeat = 2;         // sequencer steps (eighth notes)
    int keyNote = 62;             // MIDI note of the key (62 = D4)
    std::vector<Chord> chords;    // one per bar; the loop is this many bars
    std::vector<Note> melody;     // in order from the loop's start; filling the bars exactly
    std::vector<int> bassSteps;   // per step of a bar: chord tone played (0 root, 1 third, 2 fifth, 3 octave), -1 none
    std::vector<int> chordSteps;  // per step of a bar: 1 = a short chord stab
    std::string_view kick;        // per step of a bar: 'x' = kick drum
    std::string_view snare;       // 'x' = snare
    std::string_view shaker;      // 'x' = loud, '.' = soft shaker, ' ' = none
    float melodyGain = 0.5f;      // relative levels
    float bassGain = 0.5f;
    float chordGain = 0.2f;
    float drumGain = 0.5f;
};

// A slow shanty in D minor, in three: oom-pah-pah under a rolling tune.
Song hangarSong() {
    Song s;
    s.bpm = 92.f;
    s.beatsPerBar = 3;
    s.keyNote = 62;
    s.chords = {{0, true}, {-2, false}, {0, true}, {7, true}, {3, false}, {-2, false}, {0, true}, {7, false}};
    s.melody = {{7, 2},  {12, 2}, {12, 2}, {10, 2}, {14, 2}, {10, 2}, {12, 3}, {10, 1}, {9, 2},  {7, 2},
                {10, 2}, {7, 2},  {15, 2}, {14, 1}, {12, 1}, {10, 2}, {14, 3}, {12, 1}, {10, 2}, {12, 2},
                {7, 2},  {5, 1},  {3, 1},  {7, 4},  {kRest, 2}};
    s.bassSteps = {0, -1, -1, -1, 2, -1};
    s.chordSteps = {0, 0, 1, 0, 1, 0};
    s.kick = "x     ";
    s.snare = "      ";
    s.shaker = "x.x.x.";
    s.melodyGain = 0.45f;
    s.bassGain = 0.55f;
    s.chordGain = 0.22f;
    s.drumGain = 0.35f;
    return s;
}

// A driving shanty in E minor, in four, for the fight.
Song battleSong() {
    Song s;
    s.bpm = 138.f;
    s.beatsPerBar = 4;
    s.keyNote = 64;
    s.chords = {{0, true}, {-2, false}, {-4, false}, {-5, false}, {0, true}, {3, false}, {-2, false}, {-5, false}};
    s.melody = {{7, 1},  {7, 1},  {12, 2}, {10, 1}, {7, 1},  {3, 2},  {2, 1},  {2, 1},  {5, 2},  {10, 2}, {5, 2},
                {3, 1},  {3, 1},  {8, 2},  {12, 2}, {8, 2},  {7, 2},  {11, 2}, {14, 4}, {12, 2}, {10, 1}, {7, 1},
                {12, 2}, {15, 2}, {14, 2}, {12, 1}, {10, 1}, {7, 4},  {10, 2}, {5, 2},  {2, 2},  {5, 2},  {7, 4},
                {11, 2}, {7, 2}};
    s.bassSteps = {0, 0, 2, 0, 0, 0, 2, 3};
    s.chordSteps = {0, 0, 1, 0, 0, 0, 1, 0};
    s.kick = "x   x x ";
    s.snare = "  x   x ";
    s.shaker = "x.x.x.x.";
    s.melodyGain = 0.42f;
    s.bassGain = 0.5f;
    s.chordGain = 0.16f;
    s.drumGain = 0.55f;
    return s;
}

float midiHz(int note) { return 440.f * std::pow(2.f, static_cast<float>(note - 69) / 12.f); }

// Noise from a small local generator, so every start-up plays the same loop.
class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
    }

private:
    uint32_t state_ = 0x2468aceu; // generator state
};

// The loop being rendered: two channels written around the end back into the start.
class Loop {
public:
    Loop(size_t frames, int rate) : left_(frames, 0.f), right_(frames, 0.f), rate_(rate) {}

    // Adds `voice(t)` (t in seconds from its start) for `seconds` from sample `start`, panned -1..1.
    template <class Voice> void add(size_t start, float seconds, float pan, float gain, Voice&& voice) {
        const auto n = static_cast<size_t>(seconds * static_cast<float>(rate_));
        const float l = gain * std::sqrt(0.5f * (1.f - pan)), r = gain * std::sqrt(0.5f * (1.f + pan));
        const float dt = 1.f / static_cast<float>(rate_);
        for (size_t i = 0; i < n; ++i) {
            const float v = voice(static_cast<float>(i) * dt);
            const size_t at = (start + i) % left_.size();
            left_[at] += v * l;
            right_[at] += v * r;
        }
    }
    int rate() const { return rate_; }
    std::vector<float>& left() { return left_; }
    std::vector<float>& right() { return right_; }

private:
    std::vector<float> left_, right_; // samples
    int rate_;                        // Hz
};

// Envelope: linear attack, held, then a linear release over `release` seconds after `length`.
float gate(float t, float length, float attack, float release) {
    if (t < attack) return t / attack;
    if (t < length) return 1.f;
    return std::max(0.f, 1.f - (t - length) / release);
}

// A squeeze-box reed: a few harmonics with a slight vibrato, swelling in.
void addMelodyNote(Loop& loop, size_t at, float hz, float seconds, float gain) {
    constexpr float kRelease = 0.08f;
    float phase = 0.f;
    const float dt = 1.f / static_cast<float>(loop.rate());
    loop.add(at, seconds + kRelease, 0.25f, gain, [&](float t) {
        phase += hz * (1.f + 0.004f * std::sin(kTwoPi * 5.5f * t)) * dt;
        phase -= std::floor(phase);
        const float p = kTwoPi * phase;
        const float reed = std::sin(p) + 0.45f * std::sin(2.f * p) + 0.25f * std::sin(3.f * p) + 0.12f * std::sin(4.f * p);
        return 0.55f * reed * gate(t, seconds, 0.02f, kRelease);
    });
}

// A plucked bass string: a triangle and its sine fundamental dying away.
void addBassNote(Loop& loop, size_t at, float hz, float seconds, float gain) {
    loop.add(at, seconds, -0.1f, gain, [&](float t) {
        float phase = hz * t;
        phase -= std::floor(phase);
        const float tri = 1.f - 4.f * std::fabs(phase - 0.5f);
        const float env = std::exp(-4.f * t) * std::min(t / 0.004f, 1.f) * std::min((seconds - t) / 0.02f, 1.f);
        return (0.6f * tri + 0.6f * std::sin(kTwoPi * hz * t)) * env;
    });
}

// A short chord stab: three soft reeds.
void addChordStab(Loop& loop, size_t at, const std::array<float, 3>& hz, float seconds, float gain) {
    loop.add(at, seconds, -0.35f, gain, [&](float t) {
        float v = 0.f;
        for (float f : hz) v += std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2.f * f * t);
        return v * 0.33f * gate(t, seconds * 0.6f, 0.01f, seconds * 0.4f);
    });
}

void addKick(Loop& loop, size_t at, float gain) {
    float phase = 0.f;
    const float dt = 1.f / static_cast<float>(loop.rate());
    loop.add(at, 0.3f, 0.f, gain, [&](float t) {
        phase += (45.f + 90.f * std::exp(-t * 30.f)) * dt;
        return std::sin(kTwoPi * phase) * std::exp(-t * 11.f) * std::min(t / 0.002f, 1.f) * std::min((0.3f - t) / 0.02f, 1.f);
    });
}

void addSnare(Loop& loop, size_t at, float gain, Noise& noise) {
    float low = 0.f;
    loop.add(at, 0.2f, 0.1f, gain, [&](float t) {
        low += (noise.next() - low) * 0.35f;
        const float env = std::exp(-t * 20.f) * std::min(t / 0.001f, 1.f) * std::min((0.2f - t) / 0.02f, 1.f);
        return (0.8f * low + 0.4f * std::sin(kTwoPi * 190.f * t)) * env;
    });
}

void addShaker(Loop& loop, size_t at, float gain, Noise& noise) {
    float prev = 0.f;
    loop.add(at, 0.06f, 0.4f, gain, [&](float t) {
        const float n = noise.next();
        const float high = n - prev; // the difference keeps the hiss, drops the rumble
        prev = n;
        return 0.4f * high * std::exp(-t * 70.f) * std::min(t / 0.002f, 1.f) * std::min((0.06f - t) / 0.01f, 1.f);
    });
}

// Semitones above the root of chord tone `tone` (0 root, 1 third, 2 fifth, 3 octave).
int chordTone(const Chord& c, int tone) {
    switch (tone) {
    case 1: return c.root + (c.minor ? 3 : 4);
    case 2: return c.root + 7;
    case 3: return c.root + 12;
    default: return c.root;
    }
}

// The whole loop, two channels, scaled so its loudest sample is `peak`.
Loop renderSong(const Song& s, int rate, float peak) {
    const float stepSeconds = 60.f / s.bpm / static_cast<float>(s.stepsPerBeat);
    const int stepsPerBar = s.beatsPerBar * s.stepsPerBeat;
    const int steps = stepsPerBar * static_cast<int>(s.chords.size());
    const auto stepSample = [&](int step) {
        return static_cast<size_t>(std::lround(static_cast<double>(step) * stepSeconds * rate));
    };
    Loop loop(stepSample(steps), rate);
    Noise noise;
    for (int step = 0; step < steps; ++step) {
        const Chord& chord = s.chords[static_cast<size_t>(step / stepsPerBar)];
        const auto inBar = static_cast<size_t>(step % stepsPerBar);
        const size_t at = stepSample(step);
        if (inBar < s.bassSteps.size() && s.bassSteps[inBar] >= 0)
            addBassNote(loop, at, midiHz(s.keyNote - 24 + chordTone(chord, s.bassSteps[inBar])), stepSeconds * 1.9f,
                        s.bassGain);
        if (inBar < s.chordSteps.size() && s.chordSteps[inBar] != 0)
            addChordStab(loop, at,
                         {midiHz(s.keyNote + chordTone(chord, 0)), midiHz(s.keyNote + chordTone(chord, 1)),
                          midiHz(s.keyNote + chordTone(chord, 2))},
                         stepSeconds * 1.5f, s.chordGain);
        if (inBar < s.kick.size() && s.kick[inBar] == 'x') addKick(loop, at, s.drumGain);
        if (inBar < s.snare.size() && s.snare[inBar] == 'x') addSnare(loop, at, s.drumGain * 0.8f, noise);
        if (inBar < s.shaker.size() && s.shaker[inBar] != ' ')
            addShaker(loop, at, s.drumGain * (s.shaker[inBar] == 'x' ? 0.5f : 0.25f), noise);
    }
    int step = 0;
    for (const Note& n : s.melody) {
        if (n.pitch != kRest)
            addMelodyNote(loop, stepSample(step), midiHz(s.keyNote + n.pitch),
                          static_cast<float>(n.steps) * stepSeconds * 0.92f, s.melodyGain);
        step += n.steps;
    }
    float top = 0.f;
    for (float v : loop.left()) top = std::max(top, std::fabs(v));
    for (float v : loop.right()) top = std::max(top, std::fabs(v));
    if (top > 1e-6f) {
        for (float& v : loop.left()) v *= peak / top;
        for (float& v : loop.right()) v *= peak / top;
    }
    return loop;
}

struct Entry {
    std::string_view name;
    Song (*song)();
    float peak; // loudness relative to full scale
};

constexpr Entry kLoops[] = {{"hangarMusic", hangarSong, 0.7f}, {"battleMusic", battleSong, 0.7f}};

int16_t toPcm(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }

} // namespace

const std::vector<std::string_view>& musicNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Entry& e : kLoops) out.push_back(e.name);
        return out;
    }();
    return names;
}

bool synthesizeMusic(std::string_view name, int sampleRate, int channels, std::vector<int16_t>& pcm) {
    pcm.clear();
    if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 2) return false;
    for (const Entry& e : kLoops) {
        if (e.name != name) continue;
        Loop loop = renderSong(e.song(), sampleRate, e.peak);
        const size_t frames = loop.left().size();
        pcm.reserve(frames * static_cast<size_t>(channels));
        for (size_t i = 0; i < frames; ++i) {
            if (channels == 1) {
                pcm.push_back(toPcm(0.5f * (loop.left()[i] + loop.right()[i])));
            } else {
                pcm.push_back(toPcm(loop.left()[i]));
                pcm.push_back(toPcm(loop.right()[i]));
            }
        }
        return true;
    }
    return false;
}

} // namespace game::art
