#include "engine/core/random.h"

namespace eng {

float Random::value() {
    // 24 random bits divided by 2^24 - 1: every representable step, both 0 and 1 reachable.
    const uint64_t bits = engine_() >> 40;
    return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::range(float a, float b) {
    const double t = value();
    // In double: b - a overflows a float for bounds of opposite sign near the float limits.
    float r = static_cast<float>(a + (static_cast<double>(b) - a) * t);
    // Rounding of a + (b - a) * t can step just outside [min, max]; keep the promise.
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return r;
}

int32_t Random::range(int32_t a, int32_t b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    std::uniform_int_distribution<uint64_t> dist(0, span - 1);
    return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(dist(engine_)));
}

} // namespace eng
