#include "game/battle/cannons.h"

#include "engine/core/game_object.h"
#include "game/battle/on_cannon.h"

namespace game {

void Cannons::describe(eng::Describer<Cannons>& d) {
    d.op("Fire", &Cannons::Fire);
}

// Every direct child of the rack is a cannon. Pruned cannons have already left the child list.
void Cannons::SetTargetCannons(eng::ObjectRef target) {
    const std::vector<eng::ObjectRef> cannons = transform().children(); // copy: the list may change under us
    for (const eng::ObjectRef& c : cannons)
        if (eng::GameObject* g = c.get())
            if (OnCannon* cannon = g->getComponent<OnCannon>()) cannon->targetPlayer = target;
}

// No reload is kept here: the ship decides when a volley may be ordered.
void Cannons::Fire() {
    const std::vector<eng::ObjectRef> cannons = transform().children(); // copy: the list may change under us
    for (const eng::ObjectRef& c : cannons)
        if (eng::GameObject* g = c.get())
            if (OnCannon* cannon = g->getComponent<OnCannon>()) cannon->Fire();
}

bool Cannons::salvoInFlight() const {
    for (const eng::ObjectRef& c : transform().children())
        if (const eng::GameObject* g = c.get())
            if (const OnCannon* cannon = g->getComponent<OnCannon>(); cannon && cannon->salvoInFlight()) return true;
    return false;
}

} // namespace game
