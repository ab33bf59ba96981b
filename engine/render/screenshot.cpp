/*
 * Moves pictures between GL, memory and PNG files as tightly packed RGBA, four bytes a pixel. The
 * bottom-up buffer filled from GL goes unchanged into the PNG writer, which flips the rows itself.
 * The PNG reader returns rows top first, so its result must be flipped before it is written again.
 */
#include "engine/render/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#ifdef __EMSCRIPTEN__
// Debian's libstb carries the implementation on the desktop; the browser build compiles it here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#endif
#include <stb_image_write.h>

#include <cstring>

namespace eng {

void readFramebuffer(int width, int height, std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (width <= 0 || height <= 0) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
              std::string* error) {
    const size_t stride = static_cast<size_t>(width) * 4;
    // A larger buffer passes; only its first height rows are used.
    if (width <= 0 || height <= 0 || rgbaBottomUp.size() < stride * static_cast<size_t>(height)) {
        *error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> topDown(stride * static_cast<size_t>(height));
    // With height 3, output row 0 comes from input row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * stride], &rgbaBottomUp[static_cast<size_t>(height - 1 - y) * stride],
                    stride);
    // Alpha is every fourth byte; the framebuffer's own values are dropped.
    for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(stride))) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgbaTopDown) {
    int channels = 0;
    // The 4 makes stb convert to RGBA; channels gets the file's own count.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgbaTopDown.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

} // namespace eng
