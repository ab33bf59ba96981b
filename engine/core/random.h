#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The game's one random source. Seedable so a console session or a simulation replays exactly.
class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}

    void seed(uint64_t s) { engine_.seed(s); }

    // Float in [a, b], both ends included; the bounds may come in either order.
    float range(float a, float b);
    // Integer in [a, b): b excluded; gives a when b is not above a.
    int32_t range(int32_t a, int32_t b);
    // Value in [0, 1], both ends included.
    float value();

private:
    std::mt19937_64 engine_; // the generator; 64-bit so seeds from the command line are used whole
};

} // namespace eng
