#include "game/hangar/upgrade_window.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/menu_manager.h"
#include "game/presentation/reading_direction.h"
#include "game/profile/keys.h"

#include <cmath>

namespace game {

namespace {

constexpr const char* kArrow = "UpArrow"; // the arrow label between the two values

void setLabel(eng::ObjectRef o, int32_t value) {
    if (eng::GameObject* g = o.get())
        if (auto* label = g->getComponent<eng::Label>()) label->text = std::to_string(value);
}

} // namespace

void UpgradeWindow::describe(eng::Describer<UpgradeWindow>& d) {
    d.field("t_from", &UpgradeWindow::t_from);
    d.field("t_to", &UpgradeWindow::t_to);
    d.field("ico", &UpgradeWindow::ico);
    d.field("price", &UpgradeWindow::price);
    d.field("vFrom", &UpgradeWindow::vFrom);
    d.field("vCount", &UpgradeWindow::vCount);
    d.field("PrefName", &UpgradeWindow::PrefName);
    d.field("Price", &UpgradeWindow::Price);
    d.field("MaxLevel", &UpgradeWindow::MaxLevel);
    d.op("Fill", &UpgradeWindow::Fill);
    d.op("BuyThis", &UpgradeWindow::BuyThis);
    d.op("CancelButton", &UpgradeWindow::CancelButton);
}

void UpgradeWindow::Fill() {
    faceReadingDirection();
    setLabel(t_from, vFrom);
    setLabel(t_to, hangar::saturatingAdd(vFrom, vCount));
    setLabel(price, Price);
}

void UpgradeWindow::faceReadingDirection() const {
    // The template reads left to right (old value left, new value right, the arrow "UpArrow" between
    // pointing right); a right-to-left language puts the old value on the right and turns the arrow.
    const bool rightToLeft = readsRightToLeft(world().language());
    const float side = rightToLeft ? -1.f : 1.f;
    auto place = [](eng::ObjectRef o, float sign) {
        if (eng::GameObject* g = o.get()) {
            glm::vec3 p = g->transform().localPosition();
            p.x = sign * std::abs(p.x);
            g->transform().setLocalPosition(p);
        }
    };
    place(t_from, -side);
    place(t_to, side);
    if (eng::GameObject* arrow = object().child(kArrow).get())
        if (auto* label = arrow->getComponent<eng::Label>()) label->text = rightToLeft ? "<-" : "->";
}

void UpgradeWindow::BuyThis() {
    eng::World& w = world();
    eng::KeyValueStore& store = w.store();
    MenuManager* mm = hangar::menuManager(w);
    if (!mm) return;
    // The window is filled by a stat button; anything else must not write keys or take gold.
    if (!hangar::isUpgradeKey(w, PrefName) || vCount <= 0 || Price < 0) {
        w.log().line("hangar: '" + PrefName + "' +" + std::to_string(vCount) + " at " + std::to_string(Price) +
                     " gold is not an upgrade for sale");
        return;
    }
    // The checks and the writes under one write lock (an immediate transaction), so no other writer
    // of the profile can slip in between: the gold and the new amount land together or not at all.
    eng::KeyValueStore::Transaction tx = store.transaction();
    if (store.getInt(profile::keys::kGold) < Price) {
        hangar::playClick(w);
        return;
    }
    const int32_t before = store.getInt(PrefName);
    if (before / vCount >= MaxLevel) { // only reachable by calling past a disabled stat button
        CancelButton();
        return;
    }
    hangar::playCoins(w);
    const int32_t after = hangar::saturatingAdd(before, vCount);
    mm->SetGold(-Price);
    store.setInt(PrefName, after);
    if (!tx.commit()) {
        w.log().line("hangar: the upgrade of " + PrefName + " could not be saved; nothing was paid");
        mm->SetGold(0);
        ButtonUpgrade::SetUpAll(mm->StatsShip);
        return;
    }
    vFrom = hangar::saturatingAdd(vFrom, vCount);
    Fill();
    ButtonUpgrade::SetUpAll(mm->StatsShip);
    if (after / vCount >= MaxLevel || store.getInt(profile::keys::kGold) < Price) CancelButton();
}

void UpgradeWindow::CancelButton() {
    hangar::playClick(world());
    world().destroy(objectRef());
}

} // namespace game
