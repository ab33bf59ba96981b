#include "game/hangar/button_buy.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/menu_manager.h"
#include "game/presentation/tr.h"
#include "game/profile/keys.h"

namespace game {

void ButtonBuy::describe(eng::Describer<ButtonBuy>& d) {
    d.field("textPrice", &ButtonBuy::textPrice);
    d.field("PrefName", &ButtonBuy::PrefName);
    d.field("skin_name", &ButtonBuy::skin_name);
    d.field("Price", &ButtonBuy::Price);
    d.op("TryBuy", &ButtonBuy::TryBuy);
    d.op("SetPrice", &ButtonBuy::SetPrice);
}

void ButtonBuy::SetPrice() {
    if (eng::GameObject* t = textPrice.get())
        if (auto* label = t->getComponent<eng::Label>()) label->text = std::to_string(Price);
}

void ButtonBuy::TryBuy() {
    eng::World& w = world();
    eng::KeyValueStore& store = w.store();
    MenuManager* mm = hangar::menuManager(w);
    if (!mm) return;
    // The offer is written by the grid; anything else (a stale or edited offer) must not write keys
    // or take gold.
    if (!hangar::isShopItem(w, PrefName) || Price < 0) {
        w.log().line("hangar: '" + PrefName + "' at " + std::to_string(Price) + " gold is not an item for sale");
        return;
    }
    // The checks and the writes under one write lock (an immediate transaction): another game or
    // tool writing the same profile in between could otherwise make gold negative or sell an item
    // twice. Ownership, the chosen item and the gold land together or not at all.
    eng::KeyValueStore::Transaction tx = store.transaction();
    if (store.getInt(PrefName) != 0) {
        w.log().line("hangar: " + PrefName + " is already owned; nothing bought");
        return;
    }
    if (store.getInt(profile::keys::kGold) < Price) {
        hangar::playClick(w);
        mm->InfoText(tr(world(), hangar::kNoMoneyKey), 0);
        return;
    }
    hangar::playCoins(w);
    // Copies: the purchase hides this button, and the offer must stay what was paid for.
    const std::string item = PrefName;
    const std::string kind = skin_name;
    const int32_t price = Price;
    mm->BuySkin(item, kind);
    mm->SetGold(-price);
    if (!tx.commit()) {
        // Nothing was saved; the hangar is rebuilt from the profile so it shows what the player has.
        w.log().line("hangar: the purchase of " + item + " could not be saved; the hangar is reloaded");
        w.loadScene(w.sceneName());
    }
}

} // namespace game
