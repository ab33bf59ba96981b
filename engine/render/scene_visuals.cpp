#include "engine/render/scene_visuals.h"

namespace eng {

void SpriteRenderer::describe(Describer<SpriteRenderer>& d) {
    d.field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color);
    d.field("size", &SpriteRenderer::size).field("tiled", &SpriteRenderer::tiled);
    d.field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void TextMesh::describe(Describer<TextMesh>& d) {
    d.field("text", &TextMesh::text).field("color", &TextMesh::color);
    d.field("characterSize", &TextMesh::characterSize).field("sortingOrder", &TextMesh::sortingOrder);
}

} // namespace eng
