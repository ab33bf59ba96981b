#include "engine/render/text_cache.h"

namespace eng {

TextCache::~TextCache() {
    for (auto& [uid, e] : entries_)
        if (e.tex.texture) glDeleteTextures(1, &e.tex.texture);
}

const TextTexture* TextCache::get(uint64_t owner, const std::string& text, int pixelSize, bool bold,
                                  TextAlign align, uint64_t frame, int maxWidth) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    auto it = entries_.find(owner);
    if (it == entries_.end()) it = entries_.emplace(owner, Entry{}).first;
    Entry& e = it->second;
    e.lastUsed = frame;
    const bool same = e.tex.texture && e.pixelSize == pixelSize && e.maxWidth == maxWidth && e.bold == bold &&
                      e.align == align && e.text == text;
    if (!same) {
        ++rasterizations_;
        e.text = text;
        e.pixelSize = pixelSize;
        e.maxWidth = maxWidth;
        e.bold = bold;
        e.align = align;
        if (rasterizer_.renderFitted(text, pixelSize, bold, align, maxWidth, scratch_) == 0) scratch_ = TextImage{};
        if (!e.tex.texture) {
            glGenTextures(1, &e.tex.texture);
            glBindTexture(GL_TEXTURE_2D, e.tex.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            glBindTexture(GL_TEXTURE_2D, e.tex.texture);
        }
        e.tex.width = scratch_.width;
        e.tex.height = scratch_.height;
        if (scratch_.width > 0 && scratch_.height > 0) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, scratch_.width, scratch_.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         scratch_.alpha.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
    }
    return e.tex.width > 0 && e.tex.height > 0 ? &e.tex : nullptr;
}

void TextCache::sweep(uint64_t frame, uint64_t idleFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed + idleFrames < frame) {
            if (it->second.tex.texture) glDeleteTextures(1, &it->second.tex.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace eng
