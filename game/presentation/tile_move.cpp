#include "game/presentation/tile_move.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"

namespace game {

namespace {

constexpr float kGrowth = 1.f; // height added to the sprite per second of frame time, world units

} // namespace

// The sprite is expected in tiled mode: the pattern then repeats over the growing height instead of
// stretching, which reads as a stripe creeping along.
void TileMove::onFrame() {
    eng::SpriteRenderer* sprite = object().getComponent<eng::SpriteRenderer>();
    if (!sprite) return;
    sprite->size.y += kGrowth * world().time().frame;
}

} // namespace game
