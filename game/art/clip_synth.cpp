#include "game/art/clip_synth.h"

#include "engine/audio/clip_library.h"
#include "game/art/music_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace game::art {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Noise from a small local generator, so every start-up makes the same sounds.
class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
    }

private:
    uint32_t state_ = 0x1234567u; // generator state
};

// A mono signal of `seconds` built by `sample(t)`, one call per sample in time order.
std::vector<float> render(float seconds, int rate, const std::function<float(float)>& sample) {
    const auto n = static_cast<size_t>(std::max(seconds, 0.f) * static_cast<float>(rate));
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = sample(static_cast<float>(i) / static_cast<float>(rate));
    return out;
}

// Short fades at both ends (no clicks) and the peak brought to `peak`.
void finish(std::vector<float>& s, int rate, float peak) {
    const size_t fade = std::min(s.size() / 2, static_cast<size_t>(rate / 500));
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    float top = 0.f;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (top > 1e-6f)
        for (float& v : s) v *= peak / top;
}

std::vector<float> cannon(int rate) {
    Noise noise;
    float low = 0.f, phase = 0.f;
    return render(1.1f, rate, [&](float t) {
        const float f = 40.f + 70.f * std::exp(-t * 9.f);
        phase += kTwoPi * f / static_cast<float>(rate);
        const float boom = std::sin(phase) * std::exp(-t * 3.6f);
        const float cutoff = 0.05f + 0.4f * std::exp(-t * 14.f); // the blast darkens as it rolls away
        low += (noise.next() - low) * cutoff;
        const float blast = low * (std::exp(-t * 9.f) * 1.6f + 0.25f * std::exp(-t * 2.5f));
        return 0.9f * boom + blast;
    });
}

std::vector<float> mine(int rate) {
    Noise noise;
    float phase = 0.f, band = 0.f, prev = 0.f;
    return render(0.9f, rate, [&](float t) {
        phase += kTwoPi * (60.f + 90.f * std::exp(-t * 20.f)) / static_cast<float>(rate);
        const float thunk = std::sin(phase) * std::exp(-t * 14.f);
        const float n = noise.next();
        band += (n - band) * 0.25f;
        const float hiss = band - prev; // a crude band of splashing water
        prev = band;
        const float s = t > 0.06f ? (t - 0.06f) : 0.f;
        const float splash = hiss * 3.f * (1.f - std::exp(-s * 60.f)) * std::exp(-s * 4.5f);
        return thunk + splash;
    });
}

std::vector<float> click(int rate) {
    Noise noise;
    return render(0.035f, rate, [&](float t) {
        return (std::sin(kTwoPi * 2100.f * t) + 0.3f * noise.next()) * std::exp(-t * 220.f);
    });
}

float chimeTone(float f, float t) {
    return std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * f * 3.f * t) * std::exp(-t * 10.f);
}

std::vector<float> coin(int rate) {
    return render(0.5f, rate, [&](float t) {
        if (t < 0.07f) return chimeTone(988.f, t) * 0.8f;
        const float s = t - 0.07f;
        return chimeTone(1319.f, s) * std::exp(-s * 7.f);
    });
}

std::vector<float> pickup(int rate) {
    const float notes[3] = {1047.f, 1319.f, 1568.f};
    return render(0.4f, rate, [&](float t) {
        float v = 0.f;
        for (int k = 0; k < 3; ++k) {
            const float s = t - 0.065f * static_cast<float>(k);
            if (s < 0.f) continue;
            const float tri = std::asin(std::sin(kTwoPi * notes[k] * s)) * 0.637f; // triangle wave
            v += tri * std::exp(-s * (k == 2 ? 9.f : 22.f));
        }
        return v;
    });
}

std::vector<float> select(int rate) {
    float phase = 0.f;
    return render(0.18f, rate, [&](float t) {
        phase += kTwoPi * (660.f + 330.f * std::min(t / 0.06f, 1.f)) / static_cast<float>(rate);
        return std::sin(phase) * std::exp(-t * 18.f);
    });
}

// A struck bell: inharmonic partials, the high ones dying first.
float bellTone(float f, float t) {
    return std::sin(kTwoPi * f * t) * std::exp(-t * 3.f) + 0.5f * std::sin(kTwoPi * f * 2.76f * t) * std::exp(-t * 6.f) +
           0.25f * std::sin(kTwoPi * f * 5.4f * t) * std::exp(-t * 11.f);
}

std::vector<float> cue(int rate) {
    return render(0.8f, rate, [&](float t) {
        float v = bellTone(784.f, t) * 0.8f;
        if (t > 0.14f) v += bellTone(1175.f, t - 0.14f);
        return v;
    });
}

std::vector<float> bell(int rate) {
    return render(1.4f, rate, [&](float t) { return bellTone(523.f, t); });
}

// ---------------------------------------------------------------- layered recipes
// The battle's own sounds are stacks of simple layers: an oscillator or noise with a pitch glide, an
// attack-and-decay envelope and a one-pole low-pass. The recipes below are data; render() mixes them.

enum class Wave { Sine, Triangle, Square, Noise };

struct Layer {
    Wave wave = Wave::Sine;
    float delay = 0.f;   // seconds from the clip's start
    float length = 0.f;  // seconds it sounds (its tail is faded over the last 10 ms)
    float startHz = 0.f; // pitch at its start (ignored by noise)
    float endHz = 0.f;   // pitch it glides toward
    float glide = 0.f;   // 1/s: how fast the pitch reaches endHz (0 = stays at startHz)
    float attack = 0.f;  // seconds of linear rise
    float decay = 0.f;   // 1/s of exponential fall after the attack
    float cutoff = 0.f;  // Hz of the low-pass; 0 = open
    float gain = 1.f;    // relative level
};

struct Recipe {
    float seconds = 0.f;       // whole clip
    std::vector<Layer> layers; // mixed together
};

float wave(Wave w, float phase, Noise& noise) {
    switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 1.f - 4.f * std::fabs(phase - 0.5f);
    case Wave::Square: return phase < 0.5f ? 1.f : -1.f;
    case Wave::Noise: return noise.next();
    }
    return 0.f;
}

// Adds one layer into `out` (mono, `rate` Hz).
void addLayer(const Layer& l, int rate, std::vector<float>& out) {
    Noise noise;
    const float dt = 1.f / static_cast<float>(rate);
    const float smooth = l.cutoff > 0.f ? 1.f - std::exp(-kTwoPi * l.cutoff * dt) : 1.f;
    const auto first = static_cast<size_t>(std::max(l.delay, 0.f) * static_cast<float>(rate));
    const auto count = static_cast<size_t>(std::max(l.length, 0.f) * static_cast<float>(rate));
    const size_t tail = std::min(count, static_cast<size_t>(rate / 100));
    float phase = 0.f, low = 0.f;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) * dt;
        const float hz = l.glide > 0.f ? l.endHz + (l.startHz - l.endHz) * std::exp(-l.glide * t) : l.startHz;
        phase += hz * dt;
        phase -= std::floor(phase);
        low += (wave(l.wave, phase, noise) - low) * smooth;
        float env = l.attack > 0.f && t < l.attack ? t / l.attack : std::exp(-l.decay * (t - l.attack));
        if (count - i <= tail) env *= static_cast<float>(count - i) / static_cast<float>(tail);
        out[first + i] += low * env * l.gain;
    }
}

std::vector<float> layered(const Recipe& r, int rate) {
    std::vector<float> out(static_cast<size_t>(r.seconds * static_cast<float>(rate)), 0.f);
    for (const Layer& l : r.layers) addLayer(l, rate, out);
    return out;
}

// A note of a tune: a triangle with a square's edge softened by the low-pass.
Layer note(float at, float hz, float length, float decay, float gain) {
    return {Wave::Triangle, at, length, hz, hz, 0.f, 0.006f, decay, 0.f, gain};
}
Layer brass(float at, float hz, float length, float decay, float gain) {
    return {Wave::Square, at, length, hz, hz, 0.f, 0.02f, decay, 1800.f, gain};
}

// A shot striking timber: a sharp crack, a low thud and splinters.
Recipe hitRecipe() {
    return {0.5f,
            {{Wave::Noise, 0.f, 0.2f, 0.f, 0.f, 0.f, 0.001f, 32.f, 6000.f, 1.f},
             {Wave::Sine, 0.f, 0.45f, 190.f, 55.f, 22.f, 0.002f, 11.f, 0.f, 1.f},
             {Wave::Noise, 0.025f, 0.4f, 0.f, 0.f, 0.f, 0.004f, 10.f, 1800.f, 0.45f}}};
}

// A hull going down: a long groan of timber, the rush of water and bubbles rising.
Recipe sinkingRecipe() {
    Recipe r{1.9f,
             {{Wave::Triangle, 0.f, 1.9f, 95.f, 42.f, 0.9f, 0.25f, 1.1f, 500.f, 0.8f},
              {Wave::Noise, 0.f, 1.9f, 0.f, 0.f, 0.f, 0.15f, 1.3f, 350.f, 1.4f}}};
    // Bubbles: short rising chirps, quicker and higher as the hull empties. Times and pitches are a
    // fixed table, so the clip is the same at every start.
    constexpr float kBubbleAt[] = {0.30f, 0.42f, 0.51f, 0.66f, 0.74f, 0.85f, 0.93f, 1.05f, 1.12f, 1.24f, 1.33f, 1.47f};
    constexpr float kBubbleHz[] = {320.f, 410.f, 360.f, 480.f, 390.f, 520.f, 450.f, 600.f, 500.f, 640.f, 560.f, 700.f};
    for (size_t i = 0; i < std::size(kBubbleAt); ++i)
        r.layers.push_back({Wave::Sine, kBubbleAt[i], 0.07f, kBubbleHz[i], kBubbleHz[i] * 2.2f, 30.f, 0.004f, 35.f, 0.f, 0.35f});
    return r;
}

// Level up: a quick rising arpeggio and a high sparkle.
Recipe levelUpRecipe() {
    return {1.f,
            {note(0.f, 523.f, 0.6f, 6.f, 0.8f), note(0.08f, 659.f, 0.6f, 6.f, 0.8f), note(0.16f, 784.f, 0.6f, 6.f, 0.8f),
             note(0.24f, 1047.f, 0.75f, 4.f, 1.f), {Wave::Sine, 0.3f, 0.7f, 2093.f, 2093.f, 0.f, 0.01f, 6.f, 0.f, 0.3f}}};
}

// The danger zone bites: a two-tone alarm, four beeps.
Recipe zoneWarningRecipe() {
    Recipe r{0.8f, {}};
    for (int k = 0; k < 4; ++k)
        r.layers.push_back({Wave::Square, 0.17f * static_cast<float>(k), 0.13f, k % 2 ? 660.f : 880.f, 0.f, 0.f, 0.005f,
                            3.f, 1600.f, 0.7f});
    return r;
}

// A won match: a rising call and a held major chord.
Recipe victoryRecipe() {
    return {1.9f,
            {brass(0.f, 392.f, 0.13f, 2.f, 0.8f), brass(0.13f, 523.f, 0.13f, 2.f, 0.8f), brass(0.26f, 659.f, 0.13f, 2.f, 0.8f),
             brass(0.4f, 784.f, 1.5f, 1.6f, 1.f), brass(0.4f, 523.f, 1.5f, 1.6f, 0.6f), brass(0.4f, 659.f, 1.5f, 1.6f, 0.6f),
             note(0.4f, 262.f, 1.5f, 1.4f, 0.7f)}};
}

// A lost match: three falling steps and a long sagging note.
Recipe defeatRecipe() {
    return {1.9f,
            {brass(0.f, 392.f, 0.3f, 1.5f, 0.9f), brass(0.3f, 370.f, 0.3f, 1.5f, 0.9f), brass(0.6f, 349.f, 0.3f, 1.5f, 0.9f),
             {Wave::Square, 0.9f, 1.f, 330.f, 300.f, 1.2f, 0.03f, 1.6f, 1100.f, 1.f}, note(0.9f, 165.f, 1.f, 1.5f, 0.6f)}};
}

std::vector<float> hit(int rate) { return layered(hitRecipe(), rate); }
std::vector<float> sinking(int rate) { return layered(sinkingRecipe(), rate); }
std::vector<float> levelUp(int rate) { return layered(levelUpRecipe(), rate); }
std::vector<float> zoneWarning(int rate) { return layered(zoneWarningRecipe(), rate); }
std::vector<float> victory(int rate) { return layered(victoryRecipe(), rate); }
std::vector<float> defeat(int rate) { return layered(defeatRecipe(), rate); }

struct Entry {
    std::string_view name;
    std::vector<float> (*make)(int rate);
    float peak; // loudness relative to full scale
};

constexpr Entry kClips[] = {{"cannon", cannon, 0.9f}, {"mine", mine, 0.8f},    {"click", click, 0.5f},
                            {"coin", coin, 0.6f},     {"pickup", pickup, 0.6f}, {"select", select, 0.55f},
                            {"cue", cue, 0.6f},       {"bell", bell, 0.6f},     {"hit", hit, 0.85f},
                            {"sinking", sinking, 0.8f}, {"levelUp", levelUp, 0.6f}, {"zoneWarning", zoneWarning, 0.6f},
                            {"victory", victory, 0.65f}, {"defeat", defeat, 0.65f}};

} // namespace

const std::vector<std::string_view>& clipNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Entry& e : kClips) out.push_back(e.name);
        return out;
    }();
    return names;
}

bool synthesizeClip(std::string_view name, int sampleRate, int channels, std::vector<int16_t>& pcm) {
    pcm.clear();
    if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 2) return false;
    for (const Entry& e : kClips) {
        if (e.name != name) continue;
        std::vector<float> mono = e.make(sampleRate);
        finish(mono, sampleRate, e.peak);
        pcm.reserve(mono.size() * static_cast<size_t>(channels));
        for (float v : mono) {
            const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
            for (int c = 0; c < channels; ++c) pcm.push_back(s);
        }
        return true;
    }
    return false;
}

void addClips(eng::ClipLibrary& library) {
    for (std::string_view name : clipNames())
        library.add(std::string(name), [name](int sampleRate, int channels, std::vector<int16_t>& pcm) {
            return synthesizeClip(name, sampleRate, channels, pcm);
        });
    // After the effects: a mixer making clips in order has every effect before the longer loops.
    for (std::string_view name : musicNames())
        library.add(std::string(name), [name](int sampleRate, int channels, std::vector<int16_t>& pcm) {
            return synthesizeMusic(name, sampleRate, channels, pcm);
        });
}

} // namespace game::art
