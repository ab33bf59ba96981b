#pragma once
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/render/camera.h"

#include <string>
#include <string_view>

namespace eng {

// Draws a procedural mesh (from the renderer's mesh library, named by `mesh`) with a simple material.
class MeshRenderer final : public Component {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    static void describe(Describer<MeshRenderer>& d);

    // What `effect` may say, besides nothing.
    static constexpr std::string_view kEffectSea = "sea";   // the sea pass draws it (waves, whitecaps, the zone's red)
    static constexpr std::string_view kEffectSurf = "surf"; // surf round it at the sea level (islands)
    static constexpr std::string_view kEffectZone = "zone"; // its x scale is the zone radius the sea shades outside
    static constexpr std::string_view kEffectWake = "wake"; // a hull: shadow and wake from its mesh's footprint

    std::string mesh = "cube";      // procedural mesh name ("cube", "sphere", "hull3", "sail", ...)
    std::string effect;             // what the renderer does with it besides drawing it: "" or a kEffect* word
    Color color{1.f, 1.f, 1.f, 1.f};
    float metallic = 0.f;           // material property "_Metallic", 0..1
    float glossiness = 0.5f;        // material property "_Glossiness", 0..1
    int32_t sortingOrder = 0;       // higher draws later (on top) among transparent things
    float boundsRadius = 1.f;       // local radius that encloses the mesh, for visibility tests
    bool transparent = false;       // blended, drawn after opaque geometry

    // Material float property by its shader name; unknown names read 0 and ignore writes.
    float getFloat(std::string_view property) const;
    void setFloat(std::string_view property, float value);

    // To the main camera: as of the last frame's visibility pass for a renderer whose object carries a
    // behaviour that hears onVisible / onInvisible (the pass tests only those), else as the camera
    // stands now.
    bool visible() const;
    // Some live behaviour of this object overrides onVisible or onInvisible.
    bool listened() const;
    // Active, enabled, and its bounding sphere (boundsRadius under the world scale) meets the view.
    bool inView(const CameraView& view) const;

private:
    friend class VisibilityPass;
    bool visible_ = false; // starts invisible; the first visibility pass may announce it
    bool heard_ = false;   // a component that hears visibility was attached to its object since this
                           // renderer was: only then can listened() be true, so only then is it asked
    bool listening_ = false; // listened() as of the last attach to or lone destroy on its object, the
                             // only changes that can turn it (kept by the pass, which reads it each frame)
};

} // namespace eng
