/*
 * Fills a shop grid once, on its first frame: counts the catalogue entries, copies the button
 * template for each, and gives the copy the icon, price and name of its item. Prices and icons are
 * read from the item templates without putting a ship or captain into the scene. The item number
 * links it all: it picks the template, the profile key and the cell.
 */
#include "game/hangar/fill_grid.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/on_model_ship.h"
#include "game/hangar/character_icon.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/on_grid_button.h"
#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <string>

namespace game {

namespace {

const eng::Color kGridChosen{1.f, 0.85f, 0.4f, 1.f}; // the chosen item's button

} // namespace

void FillGrid::describe(eng::Describer<FillGrid>& d) {
    d.field("buttonTemplate", &FillGrid::buttonTemplate);
    d.field("Ships", &FillGrid::Ships);
    d.field("Capitan", &FillGrid::Capitan);
    d.field("columns", &FillGrid::columns);
    d.field("cellSpacing", &FillGrid::cellSpacing);
    d.field("numberToCreate", &FillGrid::numberToCreate);
}

void FillGrid::onFirstFrame() { Populate(); }

void FillGrid::place(eng::GameObject& button, int32_t index) const {
    // Also keeps the remainder and division below from dividing by zero.
    if (columns <= 0) return;
    // Each copy starts at the template's own position, so the offset is counted from there and
    // does not add up from button to button.
    const glm::vec3 origin = button.transform().localPosition();
    const float col = static_cast<float>(index % columns);
    const int32_t rowIndex = index / columns; // whole rows: the division drops the partial one on purpose
    const float row = static_cast<float>(rowIndex);
    // Rows grow downwards, hence the minus: with 3 columns, index 7 lands in column 1 of row 2,
    // one spacing right and two down.
    button.transform().setLocalPosition(origin + glm::vec3(col * cellSpacing.x, -row * cellSpacing.y, 0.f));
}

void FillGrid::Populate() {
    eng::World& w = world();
    const GameManager* gm = hangar::gameManager(w);
    if (!gm) return;
    // Taken from the catalogue, so the loop index stays within the list it reads.
    if (Ships) numberToCreate = hangar::countOf(gm->skinShip.size());
    if (Capitan) numberToCreate = hangar::countOf(gm->skinCapitan.size());
    const int32_t curShips = w.store().getInt(profile::keys::kCurShips);
    const int32_t curCapitan = w.store().getInt(profile::keys::kCurCapitan);

    for (int32_t i = 0; i < numberToCreate; ++i) {
        const eng::ObjectRef copy = w.instantiate(buttonTemplate, objectRef());
        eng::GameObject* g = copy.get();
        OnGridButton* button = g ? g->getComponent<OnGridButton>() : nullptr;
        if (!button) return; // a template without its button behaviour: nothing to fill
        const size_t index = static_cast<size_t>(i);
        std::string name;
        bool chosen = false;
        if (Ships) {
            OnModelShip hull;
            hangar::peekTemplate(w, gm->skinShip[index], hull);
            button->icon = hull.Icon;
            button->price = hull.Price;
            button->Ship = true;
            name = profile::shipKey(i);
            chosen = i == curShips;
        } else if (Capitan) {
            CharacterIcon captain;
            hangar::peekTemplate(w, gm->skinCapitan[index], captain);
            button->icon = captain.Icon;
            button->price = captain.Price;
            button->Capitan = true;
            name = profile::capitanKey(i);
            chosen = i == curCapitan;
        }
        button->SetButtonElements(name, i);
        // The ownership key doubles as the object's name: MenuManager finds the bought button by
        // it and compares it when tinting the grid.
        g->setName(name);
        place(*g, i);
        if (chosen)
            if (auto* image = g->getComponent<eng::Image>()) image->color = kGridChosen;
    }
}

} // namespace game
