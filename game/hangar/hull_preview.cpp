/*
 * Shows the stats of the hull on offer by asking each frame which hull the buy button holds and
 * refilling the rows only when that answer changes. The offer is read from the button itself, so
 * there is no call to make when a grid item is pressed.
 */
#include "game/hangar/hull_preview.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/hangar/button_buy.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/stat_view.h"
#include "game/profile/profile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace game {

namespace {

constexpr const char* kRowPrefix = "p_"; // a row's name is this plus the stat's name

} // namespace

void HullPreview::describe(eng::Describer<HullPreview>& d) {
    d.field("buyButton", &HullPreview::buyButton);
    d.field("panel", &HullPreview::panel);
    d.field("shown", &HullPreview::shown);
}

int32_t HullPreview::offeredHull() const {
    eng::World& w = world();
    const MenuManager* mm = hangar::menuManager(w);
    eng::GameObject* b = buyButton.get();
    // The button must be active in the whole hierarchy, because its last offer stays in its fields
    // after it is hidden.
    if (!mm || mm->curMode != "Ships" || !b || !b->activeInHierarchy()) return -1;
    const auto* offer = b->getComponent<ButtonBuy>();
    if (!offer || !hangar::isShopItem(w, offer->PrefName)) return -1;
    const GameManager* gm = hangar::gameManager(w);
    const int32_t hulls = gm ? hangar::countOf(gm->skinShip.size()) : 0;
    // Finds the number by comparing keys: an offer of "Ship2" matches at i = 2.
    for (int32_t i = 0; i < hulls; ++i)
        if (offer->PrefName == profile::shipKey(i)) return i;
    return -1; // a captain on offer
}

void HullPreview::onFrame() {
    const int32_t hull = offeredHull();
    // Amounts are therefore read once per offer, not while the same hull stays on offer.
    if (hull == shown) return;
    shown = hull;
    if (eng::GameObject* p = panel.get()) p->setActive(hull >= 0);
    if (hull >= 0) fill(hull);
}

void HullPreview::fill(int32_t hull) {
    eng::World& w = world();
    eng::GameObject* p = panel.get();
    if (!p) return;
    const std::vector<eng::ObjectRef> rows = p->transform().children();
    for (const eng::ObjectRef& r : rows) {
        eng::GameObject* row = r.get();
        // Only names that begin with the prefix are rows; other children of the panel are left
        // alone.
        if (!row || row->name().rfind(kRowPrefix, 0) != 0) continue;
        // "p_maxHp" gives "maxHp", which is used as is in the upgrade key, so a row's name must
        // spell the stat exactly.
        const std::string stat = row->name().substr(std::char_traits<char>::length(kRowPrefix));
        // An edited negative amount counts as none, as on the stat panel.
        const int32_t amount = std::max(w.store().getInt(profile::upgradeKey(hull, stat)), 0);
        const StatView view = StatView::of(w, hull, stat, amount, 0);
        if (eng::GameObject* value = row->child("t_value").get())
            if (auto* label = value->getComponent<eng::Label>()) label->text = view.text();
    }
}

} // namespace game
