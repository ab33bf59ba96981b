#pragma once
// Reading the frame back from GL and saving it as a PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The current read framebuffer as RGBA8, rows bottom to top (GL's order). Needs a current context.
void readFramebuffer(int width, int height, std::vector<uint8_t>& rgba);

// Writes RGBA8 pixels given bottom row first as a PNG (top row first, as viewers expect), opaque.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
              std::string* error);

// Reads a PNG back as RGBA8, rows top to bottom (checks, tools). False when it cannot be decoded.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgbaTopDown);

} // namespace eng
