#include "engine/render/mesh_renderer.h"

namespace eng {

void MeshRenderer::describe(Describer<MeshRenderer>& d) {
    d.field("mesh", &MeshRenderer::mesh).field("color", &MeshRenderer::color);
    d.field("_Metallic", &MeshRenderer::metallic).field("_Glossiness", &MeshRenderer::glossiness);
    d.field("sortingOrder", &MeshRenderer::sortingOrder).field("boundsRadius", &MeshRenderer::boundsRadius);
    d.field("transparent", &MeshRenderer::transparent).field("effect", &MeshRenderer::effect);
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
