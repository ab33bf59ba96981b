#include "game/presentation/remove_render.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace game {

// Only the renderer goes: the object stays active, so its colliders, behaviours and children work on.
void removeRender::onCreate() {
    if (eng::MeshRenderer* r = object().getComponent<eng::MeshRenderer>()) r->setEnabled(false);
}

} // namespace game
