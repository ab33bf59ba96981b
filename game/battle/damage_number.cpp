/*
 * Puts a hit's amount on a text and its shadow, then each frame lifts the object, thins both
 * colours near the end and finally destroys it. Show restarts the clock and stores the
 * full-strength colours that onFrame fades from.
 */
#include "game/battle/damage_number.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

eng::TextMesh* meshOf(const eng::ObjectRef& ref) {
    eng::GameObject* g = ref.get();
    return g ? g->getComponent<eng::TextMesh>() : nullptr;
}

} // namespace

void DamageNumber::describe(eng::Describer<DamageNumber>& d) {
    d.field("text", &DamageNumber::text);
    d.field("shadow", &DamageNumber::shadow);
    d.field("riseSpeed", &DamageNumber::riseSpeed);
    d.field("lifetime", &DamageNumber::lifetime);
    d.field("fadeSeconds", &DamageNumber::fadeSeconds);
}

void DamageNumber::Show(float amount, eng::Color color) {
    baseColor = color;
    shownFor = 0.f;
    // A hit of a fraction of a point still shows as 1, never as a 0 that reads like a miss.
    const long whole = std::isfinite(amount) ? std::max(1L, std::lround(std::min(amount, 1e9f))) : 1L;
    // Negative, NaN and infinite amounts also end up as 1, and the 1e9 cap keeps the rounded value
    // within a 32-bit long.
    const std::string shown = std::to_string(whole);
    if (eng::TextMesh* mesh = meshOf(text)) {
        mesh->text = shown;
        mesh->color = color;
    }
    if (eng::TextMesh* mesh = meshOf(shadow)) {
        mesh->text = shown;
        // Remembered because onFrame overwrites the mesh's alpha; scaling that in place would
        // compound the fade.
        shadowColor = mesh->color;
    }
}

void DamageNumber::onFrame() {
    const float dt = world().time().frame;
    shownFor += dt;
    if (shownFor >= lifetime) {
        world().destroy(objectRef());
        return;
    }
    transform().setPosition(transform().position() + glm::vec3(0.f, riseSpeed * dt, 0.f));
    const float fadeLeft = lifetime - shownFor;
    // With the defaults the colours stay full until 0.55 s; at 0.725 s, 0.175 s remain and the
    // share is 0.5. A zero fadeSeconds returns here, before the division.
    if (!(fadeSeconds > 0.f) || fadeLeft >= fadeSeconds) return;
    const float share = std::clamp(fadeLeft / fadeSeconds, 0.f, 1.f);
    if (eng::TextMesh* mesh = meshOf(text)) mesh->color = {baseColor.x, baseColor.y, baseColor.z, baseColor.w * share};
    if (eng::TextMesh* mesh = meshOf(shadow))
        mesh->color = {shadowColor.x, shadowColor.y, shadowColor.z, shadowColor.w * share};
}

} // namespace game
