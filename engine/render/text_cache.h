#pragma once
// Rendered text kept as GL textures, one per text owner (a label or a text mesh, by component uid).
// A text is rasterised again only when its string, size, weight or alignment changes; textures of
// owners not drawn for a while are freed.
#include "engine/render/text_rasterizer.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eng {

struct TextTexture {
    GLuint texture = 0; // single-channel coverage, rows top to bottom
    int width = 0;      // pixels
    int height = 0;
};

class TextCache {
public:
    explicit TextCache(TextRasterizer& rasterizer) : rasterizer_(rasterizer) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture for `owner` showing `text`, never wider than `maxWidth` pixels when that is above 0
    // (TextRasterizer::renderFitted); nullptr when there is nothing to draw.
    const TextTexture* get(uint64_t owner, const std::string& text, int pixelSize, bool bold, TextAlign align,
                           uint64_t frame, int maxWidth = 0);
    // Frees the textures of owners not asked for since `frame - idleFrames`.
    void sweep(uint64_t frame, uint64_t idleFrames);

    uint64_t rasterizations() const { return rasterizations_; } // texts rendered since start
    size_t size() const { return entries_.size(); }
    TextRasterizer& rasterizer() { return rasterizer_; }

private:
    struct Entry {
        std::string text;     // as last rendered
        int pixelSize = 0;    // as asked for (the fitted size may be smaller)
        int maxWidth = 0;     // pixels, 0 = no limit
        bool bold = false;
        TextAlign align = TextAlign::Center;
        TextTexture tex;
        uint64_t lastUsed = 0; // frame
    };
    TextRasterizer& rasterizer_;
    std::unordered_map<uint64_t, Entry> entries_; // by owner uid
    TextImage scratch_;                           // reused pixels
    uint64_t rasterizations_ = 0;
};

} // namespace eng
