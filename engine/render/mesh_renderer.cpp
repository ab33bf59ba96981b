#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace eng {

void MeshRenderer::describe(Describer<MeshRenderer>& d) {
    d.field("mesh", &MeshRenderer::mesh).field("color", &MeshRenderer::color);
    d.field("_Metallic", &MeshRenderer::metallic).field("_Glossiness", &MeshRenderer::glossiness);
    d.field("sortingOrder", &MeshRenderer::sortingOrder).field("boundsRadius", &MeshRenderer::boundsRadius);
    d.field("transparent", &MeshRenderer::transparent).field("effect", &MeshRenderer::effect);
}

bool MeshRenderer::listened() const {
    for (const auto& c : object().components())
        if (!c->destroyed() && c->type() && c->type()->hearsVisibility) return true;
    return false;
}

bool MeshRenderer::inView(const CameraView& view) const {
    if (!activeAndEnabled()) return false;
    const Transform& t = transform();
    const glm::vec3 s = t.lossyScale();
    const float radius = boundsRadius * std::max(std::max(std::fabs(s.x), std::fabs(s.y)), std::fabs(s.z));
    return view.sees(t.position(), radius);
}

bool MeshRenderer::visible() const {
    if (destroyed() || listened()) return visible_;
    GameObject* cam = world().mainCamera().get();
    const Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
    return camera && inView(camera->view(world().config().viewAspect));
}

float MeshRenderer::getFloat(std::string_view property) const {
    if (property == "_Metallic") return metallic;
    if (property == "_Glossiness") return glossiness;
    return 0.f;
}

void MeshRenderer::setFloat(std::string_view property, float value) {
    if (property == "_Metallic") metallic = value;
    else if (property == "_Glossiness") glossiness = value;
}

} // namespace eng
