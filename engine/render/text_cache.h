#pragma once
// Rendered text kept as GL textures, one per text owner (a label or a text mesh, by component uid).
// A text is rasterised again only when its string, size, weight or alignment changes. Textures of
// owners not drawn for a while, and the old texture of a text that changed, are kept aside for a while
// by what they show: a new owner showing the same text takes one instead of rasterising it again (the
// hangar's labels when it is entered again after a battle, a counter going back to a value it showed).
// The pixels of the texts rasterised lately are kept too (bounded): owners showing the same text at
// once (every ship's plates show "100" as a battle starts) rasterise it once, each with a texture
// of its own made from the same pixels.
#include "engine/render/text_rasterizer.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

    // A text's texture as every text gets it: one channel of coverage, linear, clamped (the renderer
    // also makes one to have llvmpipe compile the text drawing state ahead of a first text).
    static void upload(const TextImage& image, TextTexture& tex);

    // The texture for `owner` showing `text`, never wider than `maxWidth` pixels when that is above 0
    // (TextRasterizer::renderFitted); nullptr when there is nothing to draw.
    const TextTexture* get(uint64_t owner, const std::string& text, int pixelSize, bool bold, TextAlign align,
                           uint64_t frame, int maxWidth = 0);
    // Sets aside the textures of owners not asked for since `frame - idleFrames`.
    void sweep(uint64_t frame, uint64_t idleFrames);

    uint64_t rasterizations() const { return rasterizations_; } // texts rendered since start
    size_t size() const { return entries_.size(); }
    size_t spareCount() const { return spare_.size(); } // textures set aside, at most kSpareTextures
    size_t renderedCount() const { return rendered_.size(); } // texts whose pixels are kept, at most kRenderedTexts
    // Textures set aside at most: the oldest set aside goes first beyond these.
    static constexpr size_t kSpareTextures = 256;
    static constexpr size_t kSpareBytes = size_t{8} << 20; // of their pixels
    // Texts whose pixels are kept at most (the oldest rasterised goes first beyond these).
    static constexpr size_t kRenderedTexts = 64;
    static constexpr size_t kRenderedBytes = size_t{2} << 20; // of their pixels
    TextRasterizer& rasterizer() { return rasterizer_; }

private:
    struct Look { // what a texture shows
        std::string text;     // as rendered
        int pixelSize = 0;    // as asked for (the fitted size may be smaller)
        int maxWidth = 0;     // pixels, 0 = no limit
        bool bold = false;
        TextAlign align = TextAlign::Center;
        bool operator==(const Look&) const = default;
    };
    struct Entry {
        Look look;             // as last rendered
        TextTexture tex;
        uint64_t lastUsed = 0; // frame
    };
    struct Spare {
        Look look;
        TextTexture tex;
    };
    struct Rendered {
        Look look;
        TextImage image; // as the rasteriser made it
    };
    void setAside(const Look& look, const TextTexture& tex);
    bool takeSpare(const Look& look, TextTexture& tex); // true with the texture when one shows `look`
    static size_t bytesOf(const TextTexture& tex);
    const TextImage* findRendered(const Look& look) const;
    void keepRendered(const Look& look, const TextImage& image);

    TextRasterizer& rasterizer_;
    std::unordered_map<uint64_t, Entry> entries_; // by owner uid
    std::vector<Spare> spare_;                    // set aside, oldest first
    size_t spareBytes_ = 0;                       // pixels held by spare_
    std::vector<Rendered> rendered_;              // rasterised lately, oldest first
    size_t renderedBytes_ = 0;                    // pixels held by rendered_
    TextImage scratch_;                           // reused pixels
    uint64_t rasterizations_ = 0;
};

} // namespace eng
