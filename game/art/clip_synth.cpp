/*
 * Turns eight named recipes into 16-bit PCM using plain maths. synthesizeClip looks a name up in
 * kClips, has its recipe render a mono float signal, lets finish fade and level it, then converts
 * each sample and repeats it for every channel. addClips registers callbacks that lead back to
 * synthesizeClip, so samples are computed when a callback runs. Recipes keep phase, filter and
 * noise state in locals, so each render starts afresh and depends on samples being asked for in
 * time order.
 */
#include "game/art/clip_synth.h"

#include "engine/audio/clip_library.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace game::art {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Noise from a small local generator, so every start-up makes the same sounds.
class Noise {
public:
    float next() {
        // Unsigned overflow wraps, which the generator relies on. The top 24 bits fit a float
        // exactly, giving values from -1 up to just below 1.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
    }

private:
    uint32_t state_ = 0x1234567u; // generator state
};

// A mono signal of `seconds` built by `sample(t)`, one call per sample in time order.
std::vector<float> render(float seconds, int rate, const std::function<float(float)>& sample) {
    // Clamping first keeps a negative length from becoming a huge size_t; 0.5 s at 44100 Hz gives
    // 22050 samples.
    const auto n = static_cast<size_t>(std::max(seconds, 0.f) * static_cast<float>(rate));
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = sample(static_cast<float>(i) / static_cast<float>(rate));
    return out;
}

// Short fades at both ends (no clicks) and the peak brought to `peak`.
void finish(std::vector<float>& s, int rate, float peak) {
    // The ramps last 2 ms, 88 samples at 44100 Hz; capping them at half the signal stops them
    // overlapping in a very short clip.
    const size_t fade = std::min(s.size() / 2, static_cast<size_t>(rate / 500));
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    // The peak is measured after the fades, so they cannot lower the final level. Near silence is
    // left alone to avoid dividing by almost zero.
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
        // The pitch falls from 110 Hz towards 40 Hz, so the phase is summed step by step;
        // sin(kTwoPi * f * t) with a moving f would give the wrong pitch.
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
        // s stays 0 for the first 60 ms, which makes the factor 1 - exp(0) zero: the thunk is
        // heard before the splash.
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
        // The second note runs on its own clock, so it starts at phase zero and full strength.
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
            // asin returns up to pi/2 either way; 0.637 is about 2/pi and brings that back to 1.
            const float tri = std::asin(std::sin(kTwoPi * notes[k] * s)) * 0.637f; // triangle wave
            v += tri * std::exp(-s * (k == 2 ? 9.f : 22.f));
        }
        return v;
    });
}

std::vector<float> select(int rate) {
    float phase = 0.f;
    return render(0.18f, rate, [&](float t) {
        // Glides from 660 to 990 Hz in 60 ms, then holds.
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

struct Entry {
    std::string_view name;
    std::vector<float> (*make)(int rate);
    float peak; // loudness relative to full scale
};

// Both clipNames and synthesizeClip read this table, so a new row is enough to add a clip. The
// names are literals, so views of them stay valid.
constexpr Entry kClips[] = {{"cannon", cannon, 0.9f}, {"mine", mine, 0.8f},    {"click", click, 0.5f},
                            {"coin", coin, 0.6f},     {"pickup", pickup, 0.6f}, {"select", select, 0.55f},
                            {"cue", cue, 0.6f},       {"bell", bell, 0.6f}};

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
            // The clamp keeps the rounded value within -32767..32767, so the cast to int16_t
            // cannot overflow.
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
}

} // namespace game::art
