/*
 * Gives each owner a texture of its text and does as little work as it can: it tries the owner's
 * present texture, then a spare one of the same look, then an image kept in memory, and only then
 * the rasterizer. A texture belongs either to one entry or to the spare list, and moves between
 * them without being copied. Both stores drop their oldest items beyond a count or byte limit. The
 * GL context must be current for these calls, the destructor included.
 */
#include "engine/render/text_cache.h"

#include <algorithm>

namespace eng {

TextCache::~TextCache() {
    for (auto& [uid, e] : entries_)
        if (e.tex.texture) glDeleteTextures(1, &e.tex.texture);
    for (Spare& s : spare_) glDeleteTextures(1, &s.tex.texture);
}

// One byte a texel, matching the GL_R8 storage in `upload`. The same sum is added and taken off,
// so spareBytes_ stays exact.
size_t TextCache::bytesOf(const TextTexture& tex) {
    return static_cast<size_t>(std::max(tex.width, 0)) * static_cast<size_t>(std::max(tex.height, 0));
}

void TextCache::setAside(const Look& look, const TextTexture& tex) {
    if (!tex.texture) return;
    spare_.push_back(Spare{look, tex});
    spareBytes_ += bytesOf(tex);
    size_t drop = 0;
    // Dropped items stay in the list until the single erase below, so the count leaves them out. A
    // texture larger than kSpareBytes by itself ends up dropped too.
    while (drop < spare_.size() && (spare_.size() - drop > kSpareTextures || spareBytes_ > kSpareBytes)) {
        spareBytes_ -= bytesOf(spare_[drop].tex);
        glDeleteTextures(1, &spare_[drop].tex.texture);
        ++drop;
    }
    spare_.erase(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool TextCache::takeSpare(const Look& look, TextTexture& tex) {
    // The newest first: a text shown again is most likely one set aside lately.
    for (auto it = spare_.rbegin(); it != spare_.rend(); ++it)
        if (it->look == look) {
            tex = it->tex;
            spareBytes_ -= bytesOf(tex);
            // A reverse iterator's base is one element further on, hence the std::next. Erasing
            // without deleting hands the texture to the caller.
            spare_.erase(std::next(it).base());
            return true;
        }
    return false;
}

const TextImage* TextCache::findRendered(const Look& look) const {
    for (auto it = rendered_.rbegin(); it != rendered_.rend(); ++it)
        if (it->look == look) return &it->image;
    return nullptr;
}

void TextCache::keepRendered(const Look& look, const TextImage& image) {
    const size_t bytes = image.alpha.size();
    // Such an image would push out all the others and then itself.
    if (bytes > kRenderedBytes) return;
    rendered_.push_back(Rendered{look, image});
    renderedBytes_ += bytes;
    size_t drop = 0;
    while (drop < rendered_.size() && (rendered_.size() - drop > kRenderedTexts || renderedBytes_ > kRenderedBytes)) {
        renderedBytes_ -= rendered_[drop].image.alpha.size();
        ++drop;
    }
    rendered_.erase(rendered_.begin(), rendered_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void TextCache::upload(const TextImage& image, TextTexture& tex) {
    glGenTextures(1, &tex.texture);
    glBindTexture(GL_TEXTURE_2D, tex.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    tex.width = image.width;
    tex.height = image.height;
    if (image.width > 0 && image.height > 0) {
        // Rows are packed: at the default alignment of 4, a width of 5 would be read as 8 bytes a
        // row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     image.alpha.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

// The returned pointer leads into the owner's entry, so it must not be used after `sweep` removes
// that entry.
const TextTexture* TextCache::get(uint64_t owner, const std::string& text, int pixelSize, bool bold,
                                  TextAlign align, uint64_t frame, int maxWidth) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    auto it = entries_.find(owner);
    if (it == entries_.end()) it = entries_.emplace(owner, Entry{}).first;
    Entry& e = it->second;
    e.lastUsed = frame;
    const bool same = e.tex.texture && e.look.pixelSize == pixelSize && e.look.maxWidth == maxWidth &&
                      e.look.bold == bold && e.look.align == align && e.look.text == text;
    // A text that came out empty still has a texture name, so it matches here and is not
    // rasterized again each frame.
    if (same) return e.tex.width > 0 && e.tex.height > 0 ? &e.tex : nullptr;
    setAside(e.look, e.tex);
    e.tex = TextTexture{};
    e.look = Look{text, pixelSize, maxWidth, bold, align};
    if (takeSpare(e.look, e.tex)) return e.tex.width > 0 && e.tex.height > 0 ? &e.tex : nullptr;
    if (const TextImage* made = findRendered(e.look)) {
        upload(*made, e.tex);
    } else {
        ++rasterizations_;
        if (rasterizer_.renderFitted(text, pixelSize, bold, align, maxWidth, scratch_) == 0) scratch_ = TextImage{};
        upload(scratch_, e.tex);
        keepRendered(e.look, scratch_);
    }
    return e.tex.width > 0 && e.tex.height > 0 ? &e.tex : nullptr;
}

void TextCache::sweep(uint64_t frame, uint64_t idleFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Adding avoids the unsigned wrap of frame - idleFrames in early frames. Last used at 100
        // with 60 idle frames, an entry goes at frame 161.
        if (it->second.lastUsed + idleFrames < frame) {
            setAside(it->second.look, it->second.tex);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace eng
