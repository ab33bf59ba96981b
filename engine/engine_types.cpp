// Assembles the engine: the one file that sees every layer, so the core needs none of them.
#include "engine/audio/audio_source.h"
#include "engine/core/lifetime.h"
#include "engine/core/type_registry.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_visuals.h"
#include "engine/render/visibility_pass.h"
#include "engine/store/checkpoint_pass.h"
#include "engine/ui/widgets.h"

namespace eng {

void registerEngineTypes(TypeRegistry& r) {
    r.add<Rigidbody>();
    r.add<SphereCollider>();
    r.add<CylinderCollider>();
    r.add<BoxCollider>();
    r.add<Camera>();
    r.add<MeshRenderer>();
    r.add<SpriteRenderer>();
    r.add<TextMesh>();
    r.add<Canvas>();
    r.add<UiRect>();
    r.add<Label>();
    r.add<Image>();
    r.add<Button>();
    r.add<InputField>();
    r.add<Animator>();
    r.add<AudioSource>();
    r.add<Lifetime>();
    // Visibility before the checkpoint: the order the world ran them in when it did both itself.
    r.addWorldPass(VisibilityPass::make);
    r.addWorldPass(CheckpointPass::make);
}

} // namespace eng
