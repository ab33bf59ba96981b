/*
 * Drives one stat button of the hangar: SetUp works out the key, value and limit for the chosen
 * hull and writes the labels, and onFrame lights the button and arrow from the gold and the saved
 * amount. The two share statKey and MaxLevel, so SetUp has to run again when the chosen hull
 * changes. A press hands the same values to a new upgrade window, and no gold is taken here.
 */
#include "game/hangar/button_upgrade.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/stat_view.h"
#include "game/hangar/upgrade_window.h"
#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <algorithm>

namespace game {

namespace {

void setLabel(eng::GameObject& g, const std::string& text) {
    if (auto* label = g.getComponent<eng::Label>()) label->text = text;
}

} // namespace

void ButtonUpgrade::describe(eng::Describer<ButtonUpgrade>& d) {
    d.field("PrefName", &ButtonUpgrade::PrefName);
    d.field("Price", &ButtonUpgrade::Price);
    d.field("MaxLevel", &ButtonUpgrade::MaxLevel);
    d.field("numberPlus", &ButtonUpgrade::numberPlus);
    d.field("upgradeArrow", &ButtonUpgrade::upgradeArrow);
    d.field("ico", &ButtonUpgrade::ico);
    d.field("FromV", &ButtonUpgrade::FromV);
    d.field("statKey", &ButtonUpgrade::statKey);
    d.op("SetUp", &ButtonUpgrade::SetUp);
    d.op("UpgradeThis", &ButtonUpgrade::UpgradeThis);
}

// A step of 0 or less would break the division into levels and sell nothing, so it is replaced by
// 1 and logged.
int32_t ButtonUpgrade::step() const {
    if (numberPlus > 0) return numberPlus;
    world().log().line("hangar: stat button '" + object().name() + "' has a step of " + std::to_string(numberPlus) +
                       "; using 1");
    return 1;
}

// Corrects only the number returned; the stored value stays as it is.
int32_t ButtonUpgrade::savedAmount(int32_t hull) const {
    const std::string key = profile::upgradeKey(hull, PrefName);
    const int32_t k = world().store().getInt(key);
    if (k >= 0) return k;
    world().log().line("hangar: " + key + " = " + std::to_string(k) + " is below 0; counted as 0");
    return 0;
}

void ButtonUpgrade::onFirstFrame() { SetUp(); }

void ButtonUpgrade::SetUp() {
    eng::World& w = world();
    const int32_t hull = hangar::chosenHull(w);
    const int32_t k = savedAmount(hull);
    statKey = profile::upgradeKey(hull, PrefName);
    readKept = false; // perhaps another key now
    const StatView view = StatView::of(w, hull, PrefName, k, MaxLevel);
    // Must be set before onFrame compares levels, since a counted stat takes its limit from the
    // hull and not from the button's own field.
    if (view.counted) MaxLevel = view.limit;
    FromV = view.value;

    for (const eng::ObjectRef& c : object().transform().children()) {
        eng::GameObject* g = c.get();
        if (!g) continue;
        const std::string& name = g->name();
        if (name == "t_count") {
            setLabel(*g, view.text());
        } else if (name == "upgradeArrow") {
            // Kept for onFrame, which switches its image on and off.
            upgradeArrow = c;
        } else if (name == "ico") {
            ico = c;
        } else if (name == "t_price") {
            setLabel(*g, std::to_string(Price));
        }
    }
}

void ButtonUpgrade::onFrame() {
    eng::World& w = world();
    // A purchase anywhere changes the gold and the amounts: read anew whenever the profile may have
    // changed (two reads a button a frame were most of a hangar frame).
    const uint64_t stamp = w.store().changeStamp(w.time().frameCount);
    if (!readKept || stamp != readStamp) {
        readAmount = w.store().getInt(statKey);
        readGold = w.store().getInt(profile::keys::kGold);
        readStamp = stamp;
        readKept = true;
    }
    const int32_t k = std::max(readAmount, 0);
    const int32_t g = readGold;
    // The same fallback as step(), written out here so that a bad step is not logged every frame.
    const int32_t s = numberPlus > 0 ? numberPlus : 1;
    // Whole steps only: with an amount of 7, a step of 2 and MaxLevel 4 the level is 3 and one
    // more may be bought; at 8 the level is 4 and the button goes dark.
    const bool on = g >= Price && k / s < MaxLevel;
    if (eng::GameObject* a = upgradeArrow.get())
        if (auto* image = a->getComponent<eng::Image>()) image->setEnabled(on);
    if (auto* button = getComponent<eng::Button>()) button->interactable = on;
}

void ButtonUpgrade::UpgradeThis() {
    eng::World& w = world();
    w.log().line(object().name());
    MenuManager* mm = hangar::menuManager(w);
    if (!mm) return;
    eng::GameObject* g = w.instantiate(mm->UpgradeWindow, w.find("Canvas")).get();
    if (!g) return;
    // MenuManager::closeUpgradeWindow finds open windows by this exact name.
    g->setName("UpgradeWindow");
    if (auto* window = g->getComponent<UpgradeWindow>()) {
        eng::GameObject* mine = ico.get();
        eng::GameObject* theirs = window->ico.get();
        auto* from = mine ? mine->getComponent<eng::Image>() : nullptr;
        auto* to = theirs ? theirs->getComponent<eng::Image>() : nullptr;
        if (from && to) to->sprite = from->sprite;
        window->vFrom = FromV;
        window->vCount = step();
        window->Price = Price;
        window->MaxLevel = MaxLevel;
        // The window gets the full key with the hull number in it, not the bare stat name, so it
        // belongs to the hull shown when it was opened.
        window->PrefName = statKey;
        window->Fill();
    }
    hangar::playClick(w);
}

void ButtonUpgrade::SetUpAll(eng::ObjectRef statsShip) {
    eng::GameObject* panel = statsShip.get();
    if (!panel) return;
    // A copy: nothing here changes the children, but a set-up must never walk a list that moves.
    const std::vector<eng::ObjectRef> children = panel->transform().children();
    for (const eng::ObjectRef& c : children) {
        eng::GameObject* g = c.get();
        if (!g || g->name() == "visual") continue;
        if (auto* b = g->getComponent<ButtonUpgrade>()) b->SetUp();
    }
}

} // namespace game
