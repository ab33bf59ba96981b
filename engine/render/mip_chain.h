#pragma once
// The smaller levels of a picture, for drawing it minified, made on the CPU. Each pixel of a level is
// the mean of a 2 x 2 block of the level above: the two pixels of each row averaged with halves
// rounded up, then the two rows' results likewise, channel by channel. That is bit for bit what
// Mesa's software renderer makes for glGenerateMipmap, so pictures look the same; but the driver
// compiles a blit shader at its first glGenerateMipmap, about 110 ms of the game's first frame.
#include <cstdint>
#include <vector>

namespace eng {

// The level below a `size` x `size` RGBA8 picture (`size` a power of two, at least 2) into `out`,
// (size / 2) x (size / 2). Rows keep their order (bottom to top stays bottom to top).
void halvePicture(const std::vector<uint8_t>& rgba, int size, std::vector<uint8_t>& out);

} // namespace eng
