#include "game/battle/on_model_ship.h"

#include "engine/core/world.h"
#include "game/battle/controll.h"

#include <array>
#include <string>
#include <vector>

namespace game {

void OnModelShip::describe(eng::Describer<OnModelShip>& d) {
    d.field("maxCannons", &OnModelShip::maxCannons);
    d.field("maxCnippel", &OnModelShip::maxCnippel);
    d.field("maxBackMine", &OnModelShip::maxBackMine);
    d.field("Icon", &OnModelShip::Icon);
    d.field("Price", &OnModelShip::Price);
    d.field("CannonsPos", &OnModelShip::CannonsPos);
    d.field("Capitan", &OnModelShip::Capitan);
    d.field("cnippelCannon", &OnModelShip::cnippelCannon);
    d.field("cnippelCannon2", &OnModelShip::cnippelCannon2);
    d.field("cnippelCannon3", &OnModelShip::cnippelCannon3);
    d.field("cnippelCannon4", &OnModelShip::cnippelCannon4);
    d.field("cnippelCannon5", &OnModelShip::cnippelCannon5);
    d.field("mineCannon", &OnModelShip::mineCannon);
    d.field("mineCannon2", &OnModelShip::mineCannon2);
    d.field("mineCannon3", &OnModelShip::mineCannon3);
    d.field("mineCannon4", &OnModelShip::mineCannon4);
    d.field("mineCannon5", &OnModelShip::mineCannon5);
    d.field("c1", &OnModelShip::c1);
    d.field("c2", &OnModelShip::c2);
    d.field("c3", &OnModelShip::c3);
    d.field("c4", &OnModelShip::c4);
    d.field("c5", &OnModelShip::c5);
    d.field("c6", &OnModelShip::c6);
    d.field("c7", &OnModelShip::c7);
    d.field("c8", &OnModelShip::c8);
    d.field("c9", &OnModelShip::c9);
    d.field("c10", &OnModelShip::c10);
    d.op("SetCannonsPos", &OnModelShip::SetCannonsPos);
}

namespace {

// Which marker of the hull carries each cannon of the rack, by the cannon's object name. A hull
// must carry the first mount of each kind; a cannon whose other mount is missing keeps its place on
// the ship template.
struct Mount {
    const char* cannon;                        // object name of the cannon under the rack
    eng::ObjectRef OnModelShip::*marker;       // the hull's marker for it
    bool required;                             // every hull carries this one
};

constexpr std::array<Mount, 20> kMounts = {{
    {"cnippelCannon", &OnModelShip::cnippelCannon, true},
    {"cnippelCannon2", &OnModelShip::cnippelCannon2, false},
    {"cnippelCannon3", &OnModelShip::cnippelCannon3, false},
    {"cnippelCannon4", &OnModelShip::cnippelCannon4, false},
    {"cnippelCannon5", &OnModelShip::cnippelCannon5, false},
    {"mineCannon", &OnModelShip::mineCannon, true},
    {"mineCannon2", &OnModelShip::mineCannon2, false},
    {"mineCannon3", &OnModelShip::mineCannon3, false},
    {"mineCannon4", &OnModelShip::mineCannon4, false},
    {"mineCannon5", &OnModelShip::mineCannon5, false},
    {"1", &OnModelShip::c1, true},
    {"2", &OnModelShip::c2, false},
    {"3", &OnModelShip::c3, false},
    {"4", &OnModelShip::c4, false},
    {"5", &OnModelShip::c5, false},
    {"6", &OnModelShip::c6, false},
    {"7", &OnModelShip::c7, false},
    {"8", &OnModelShip::c8, false},
    {"9", &OnModelShip::c9, false},
    {"10", &OnModelShip::c10, false},
}};

const Mount* mountFor(const std::string& cannonName) {
    for (const Mount& m : kMounts)
        if (cannonName == m.cannon) return &m;
    return nullptr;
}

} // namespace

void OnModelShip::SetCannonsPos() {
    // The model hangs under the ship's Body, and Body under the ship.
    const eng::ObjectRef body = transform().parent();
    const eng::ObjectRef shipObject = body ? body->transform().parent() : eng::ObjectRef();
    Controll* ship = shipObject ? shipObject->getComponent<Controll>() : nullptr;
    if (!ship) return;

    ship->maxCannons = maxCannons;
    ship->maxCnippel = maxCnippel;
    ship->maxBackMine = maxBackMine;

    if (eng::GameObject* seat = ship->Capitan.get())
        if (eng::GameObject* marker = Capitan.get()) seat->transform().setPosition(marker->transform().position());

    if (eng::GameObject* rack = ship->Cannons.get()) {
        const std::vector<eng::ObjectRef> cannons = rack->transform().children();
        for (const eng::ObjectRef& ref : cannons) {
            eng::GameObject* cannon = ref.get();
            const Mount* mount = cannon ? mountFor(cannon->name()) : nullptr;
            if (!mount) continue;
            if (eng::GameObject* marker = (this->*(mount->marker)).get()) {
                cannon->transform().setPosition(marker->transform().position()); // rotation stays the rack's
            } else if (mount->required) {
                world().log().line("hull " + object().name() + " has no mount for cannon \"" + cannon->name() +
                                   "\"; it stays where the ship template put it");
            }
        }
    }

    ship->Model = objectRef();
    // The hangar's cannon models and the seat marker have done their job once the ship is fitted.
    world().destroy(CannonsPos);
    world().destroy(Capitan);
}

} // namespace game
