/*
 * Describes the sprite and text fields by name and converts a text's world-unit width limit to
 * pixels.
 */
#include "engine/render/scene_visuals.h"

#include <algorithm>

namespace eng {

void SpriteRenderer::describe(Describer<SpriteRenderer>& d) {
    d.field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color);
    d.field("size", &SpriteRenderer::size).field("tiled", &SpriteRenderer::tiled);
    d.field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void TextMesh::describe(Describer<TextMesh>& d) {
    d.field("text", &TextMesh::text).field("color", &TextMesh::color);
    d.field("characterSize", &TextMesh::characterSize).field("sortingOrder", &TextMesh::sortingOrder);
    d.field("maxWidth", &TextMesh::maxWidth);
}

int TextMesh::maxRasterWidth() const {
    if (!(maxWidth > 0.f) || !(characterSize > 0.f)) return 0;
    // A maxWidth of 2 at characterSize 0.5 gives 2 / 0.5 * 48 = 192 pixels.
    const float pixels = maxWidth / characterSize * static_cast<float>(kRasterPixels);
    // A tiny limit gives 1, since 0 would mean no limit.
    return pixels >= 1e6f ? 0 : std::max(1, static_cast<int>(pixels));
}

} // namespace eng
