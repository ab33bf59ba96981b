#include "engine/render/mip_chain.h"

#include <cstddef>

namespace eng {

namespace {

// The mean of two 8-bit values, a half rounded up.
constexpr uint8_t mean(unsigned a, unsigned b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

} // namespace

void halvePicture(const std::vector<uint8_t>& rgba, int size, std::vector<uint8_t>& out) {
    const auto half = static_cast<size_t>(size / 2);
    const auto row = static_cast<size_t>(size) * 4; // bytes per row of the level above
    out.resize(half * half * 4);
    for (size_t y = 0; y < half; ++y) {
        const uint8_t* lower = rgba.data() + 2 * y * row;
        const uint8_t* upper = lower + row;
        uint8_t* to = out.data() + y * half * 4;
        for (size_t x = 0; x < half; ++x)
            for (size_t c = 0; c < 4; ++c) {
                const size_t left = 8 * x + c, right = left + 4;
                to[4 * x + c] = mean(mean(lower[left], lower[right]), mean(upper[left], upper[right]));
            }
    }
}

} // namespace eng
