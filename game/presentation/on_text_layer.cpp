#include "game/presentation/on_text_layer.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_visuals.h"

namespace game {

namespace {

constexpr int32_t kDefaultOrder = 600; // above every scenery order used in the scenes

} // namespace

// In-world text carries its own drawing order, so it is lifted along with the mesh renderer.
void OnTextLayer::onFirstFrame() {
    if (Order == 0) Order = kDefaultOrder;
    if (eng::MeshRenderer* r = object().getComponent<eng::MeshRenderer>()) r->sortingOrder = Order;
    if (eng::TextMesh* t = object().getComponent<eng::TextMesh>()) t->sortingOrder = Order;
}

} // namespace game
