/*
 * Runs one shop-grid button from setup through preview to purchase. Setup copies the button's icon
 * and price into its child widgets and reads the item's ownership from the store. A press previews
 * the item through the MenuManager, then either saves it as the chosen one or loads the shared buy
 * button with its name, price and kind. While the item is unowned, the frame step feeds its price
 * into the manager's running minimum, which a purchase resets.
 */
#include "game/hangar/on_grid_button.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/on_model_ship.h"
#include "game/hangar/button_buy.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/menu_manager.h"
#include "game/presentation/tr.h"
#include "game/profile/keys.h"

namespace game {

namespace {

constexpr float kReportDelay = 0.5f; // seconds after the first frame before the price is reported
constexpr const char* kMaxCannonsKey = "menu.max_cannons"; // the hull badge: "max {}" broadside cannons

// A reference that resolves to no object is skipped, so a button without a cannon panel needs no
// check by the caller.
void setActive(eng::ObjectRef o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}

// The price tag is the parent of the price label; a label placed straight on the button goes alone,
// so a misbuilt template never takes the whole button with it.
void destroyPriceTag(eng::World& w, eng::ObjectRef priceLabel, eng::ObjectRef button) {
    eng::GameObject* label = priceLabel.get();
    if (!label) return;
    const eng::ObjectRef tag = label->transform().parent();
    w.destroy(tag && !(tag == button) ? tag : priceLabel);
}

} // namespace

void OnGridButton::describe(eng::Describer<OnGridButton>& d) {
    d.field("Icon", &OnGridButton::Icon);
    d.field("Price", &OnGridButton::Price);
    d.field("CannonPanel", &OnGridButton::CannonPanel);
    d.field("MaxCannon", &OnGridButton::MaxCannon);
    d.field("price", &OnGridButton::price);
    d.field("icon", &OnGridButton::icon);
    d.field("Ship", &OnGridButton::Ship);
    d.field("Capitan", &OnGridButton::Capitan);
    d.field("Num", &OnGridButton::Num);
    d.field("prefName", &OnGridButton::prefName);
    d.field("buy", &OnGridButton::buy);
    d.field("timer", &OnGridButton::timer);
    d.op("ButtonPress", &OnGridButton::ButtonPress);
    d.op("DelPrice", &OnGridButton::DelPrice);
}

// The icon and price fields must be filled before this call, since only the name and number arrive
// as arguments. The price text is written before the ownership test because an owned item loses
// its price tag there.
void OnGridButton::SetButtonElements(const std::string& PrefName, int32_t num) {
    eng::World& w = world();
    Num = num;
    prefName = PrefName;
    if (eng::GameObject* i = Icon.get())
        if (auto* image = i->getComponent<eng::Image>()) image->sprite = icon;
    if (eng::GameObject* p = Price.get())
        if (auto* label = p->getComponent<eng::Label>()) label->text = std::to_string(price);
    if (w.store().getInt(prefName) == 1) {
        destroyPriceTag(w, Price, objectRef());
        buy = true;
    }
    const eng::GameObject* parent = object().transform().parent().get();
    // The container's name, not the Ship flag, decides whether the cannon badge is filled or
    // hidden, so the button must already be parented to its grid.
    if (parent && parent->name() == "ContentShip") {
        const GameManager* gm = hangar::gameManager(w);
        OnModelShip hull;
        // With a Num outside the catalogue the template is not read, and the badge shows the
        // default maxCannons of a fresh OnModelShip.
        if (gm && Num >= 0 && Num < hangar::countOf(gm->skinShip.size()))
            hangar::peekTemplate(w, gm->skinShip[static_cast<size_t>(Num)], hull);
        if (eng::GameObject* m = MaxCannon.get())
            if (auto* label = m->getComponent<eng::Label>()) label->text = tr(w, kMaxCannonsKey, hull.maxCannons);
    } else {
        setActive(CannonPanel, false);
    }
}

void OnGridButton::ButtonPress() {
    eng::World& w = world();
    MenuManager* mm = hangar::menuManager(w);
    if (!mm) return;
    hangar::playClick(w);
    if (Ship) {
        mm->RespShip(Num);
        mm->RefreshShipColor(Num);
        // Previewing an item that is for sale leaves the saved choice alone; DelPrice saves it
        // once the item is bought.
        if (buy) w.store().setInt(profile::keys::kCurShips, Num);
    }
    if (Capitan) {
        mm->RespCapitan(Num);
        mm->RefreshCapitanColor(Num);
        if (buy) w.store().setInt(profile::keys::kCurCapitan, Num);
    }
    if (w.store().getInt(prefName) == 0) {
        setActive(mm->ButtonBuy, true);
        // Only a hull for sale hides the stat panel; a captain for sale leaves it as it was.
        if (Ship) setActive(mm->StatsShip, false);
        eng::GameObject* b = mm->ButtonBuy.get();
        if (auto* offer = b ? b->getComponent<game::ButtonBuy>() : nullptr) {
            offer->PrefName = prefName;
            offer->Price = price;
            offer->skin_name = Ship ? "ship" : "capitan";
            offer->SetPrice();
        }
    } else {
        setActive(mm->ButtonBuy, false);
        if (Ship) {
            setActive(mm->StatsShip, true);
            ButtonUpgrade::SetUpAll(mm->StatsShip);
        }
    }
}

void OnGridButton::DelPrice() {
    eng::World& w = world();
    MenuManager* mm = hangar::menuManager(w);
    // onFrame can only lower the minimum, so the sold item's price would otherwise stay there for
    // good. With hulls at 300 and 500 unowned the minimum is 300; buying the first puts it back to
    // 9999, and the other button then reports 500.
    if (mm && Ship) mm->minShipPrice = MenuManager::kNoPrice;
    if (mm && Capitan) mm->minCapitanPrice = MenuManager::kNoPrice;
    destroyPriceTag(w, Price, objectRef());
    // Stops this button's reports, so the sold price cannot return to the minimum just reset.
    buy = true;
    if (Ship) {
        w.store().setInt(profile::keys::kCurShips, Num);
        if (mm) {
            setActive(mm->StatsShip, true);
            ButtonUpgrade::SetUpAll(mm->StatsShip);
        }
    }
    if (Capitan) w.store().setInt(profile::keys::kCurCapitan, Num);
}

void OnGridButton::onFrame() {
    timer += world().time().frame;
    if (timer <= kReportDelay || buy) return;
    MenuManager* mm = hangar::menuManager(world());
    if (!mm) return;
    // Each unowned button compares on every frame past the delay, so the lowest price wins
    // whatever order the buttons run in. A price of 9999 or more never registers.
    if (Ship && price < mm->minShipPrice) mm->minShipPrice = price;
    if (Capitan && price < mm->minCapitanPrice) mm->minCapitanPrice = price;
}

} // namespace game
