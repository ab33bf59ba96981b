#include "app/hangar_pilot.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/hangar/button_buy.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/on_grid_button.h"
#include "game/hangar/upgrade_window.h"
#include "game/profile/keys.h"
#include "game/profile/profile.h"

#include <fmt/format.h>

namespace app {

namespace {

// A hand between two presses, frames of 1/60 s.
constexpr int kMinPause = 4;
constexpr int kMaxPause = 24;
// The tutorial counts an upgrade window once it has been open this long (frames, with a margin).
constexpr int kTutorialWindowFrames = 30;
// Share of shop visits that go for an item still for sale that the gold covers, when there is one;
// the rest press any item, so the too-dear ones meet "NOT ENOUGH MONEY" too.
constexpr float kAffordableShare = 0.65f;
// Share of visits that buy no upgrades, saving the gold for a hull or captain.
constexpr float kSavingShare = 0.4f;

int between(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(std::mt19937& rng, float p) { return std::uniform_real_distribution<float>(0.f, 1.f)(rng) < p; }

eng::Button* buttonOf(eng::GameObject* g) {
    return g && g->activeInHierarchy() ? g->getComponent<eng::Button>() : nullptr;
}

// The grid buttons of one shop, in item order.
std::vector<game::OnGridButton*> gridOf(eng::World& world, bool hulls) {
    std::vector<game::OnGridButton*> out;
    auto* mm = world.findComponent<game::MenuManager>("MenuManager");
    eng::GameObject* grid = mm ? (hulls ? mm->ContentShip : mm->ContentCapitan).get() : nullptr;
    if (!grid) return out;
    for (const eng::ObjectRef& child : grid->transform().children())
        if (auto* b = child ? child->getComponent<game::OnGridButton>() : nullptr) out.push_back(b);
    return out;
}

template <class T>
T* pickOne(std::mt19937& rng, const std::vector<T*>& from) {
    return from.empty() ? nullptr : from[static_cast<size_t>(between(rng, 0, static_cast<int>(from.size()) - 1))];
}

} // namespace

void HangarPilot::beginVisit(eng::World& world, std::mt19937& rng) {
    plan_.clear();
    started_ = false;
    ++tally_.visits;
    wait_ = between(rng, 10, 40); // the hangar appears; a look around first
    // The hangar tutorial takes itself out on its first frame when this is not its visit; it is
    // still there only on the visit that runs it.
    if (world.find("TutorialMenu")) planTutorial();
    // A player who can afford something new goes for it first; some visits save up for a dearer one.
    const int32_t gold = world.store().getInt(game::profile::keys::kGold);
    for (const bool hulls : {true, false}) {
        bool affordable = false;
        for (const game::OnGridButton* b : gridOf(world, hulls)) affordable = affordable || (!b->owned() && b->price <= gold);
        if (affordable && chance(rng, 0.7f)) planShop(rng, hulls);
    }
    const bool saving = chance(rng, kSavingShare);
    const int errands = between(rng, 1, 4);
    for (int i = 0; i < errands; ++i) planErrand(rng, saving);
    plan_.push_back({Act::Start, "b_start", 0});
}

void HangarPilot::planTutorial() {
    // Wait for the tutorial's first frame, then follow its arrows: the hull panel, an upgrade.
    plan_.push_back({Act::Wait, "", 2});
    plan_.push_back({Act::Press, "b_ships", 0});
    plan_.push_back({Act::PickStat, "", 0});
    plan_.push_back({Act::Wait, "", kTutorialWindowFrames});
    plan_.push_back({Act::BuySteps, "", 1});
    plan_.push_back({Act::CloseWindow, "", 0});
    plan_.push_back({Act::Press, "b_shipsBack", 0});
}

void HangarPilot::planShop(std::mt19937& rng, bool hulls) {
    plan_.push_back({Act::Press, hulls ? "b_ships" : "b_capitan", 0});
    plan_.push_back({hulls ? Act::PickHull : Act::PickCaptain, "", 0});
    plan_.push_back({Act::BuyOffer, "", 0});
    if (chance(rng, 0.5f)) plan_.push_back({hulls ? Act::ChooseOwnedHull : Act::ChooseOwnedCaptain, "", 0});
    plan_.push_back({Act::Press, hulls ? "b_shipsBack" : "b_capitanBack", 0});
}

void HangarPilot::planErrand(std::mt19937& rng, bool saving) {
    switch (between(rng, 0, 9)) {
    case 0:
    case 1:
    case 2: // the hull shop: a look, perhaps a purchase, perhaps another owned hull chosen
        planShop(rng, true);
        break;
    case 3:
    case 4:
    case 5: // upgrades of the chosen hull (or of another owned one), unless saving up
        if (saving) {
            planShop(rng, true);
            break;
        }
        plan_.push_back({Act::Press, "b_ships", 0});
        if (chance(rng, 0.3f)) plan_.push_back({Act::ChooseOwnedHull, "", 0});
        for (int i = between(rng, 1, 3); i > 0; --i) {
            plan_.push_back({Act::PickStat, "", 0});
            plan_.push_back({Act::BuySteps, "", between(rng, 1, 4)});
            plan_.push_back({Act::CloseWindow, "", 0});
        }
        plan_.push_back({Act::Press, "b_shipsBack", 0});
        break;
    case 6:
    case 7: // the captain shop
        planShop(rng, false);
        break;
    case 8: // the cannons panel, only to read it
        plan_.push_back({Act::Press, "b_cannons", 0});
        plan_.push_back({Act::Wait, "", between(rng, 10, 60)});
        plan_.push_back({Act::Press, "b_cannonsBack", 0});
        break;
    default: // the main panel's small things
        if (chance(rng, 0.5f)) {
            plan_.push_back({Act::Nickname, "", 0});
        } else {
            plan_.push_back({Act::Press, "b_sounds", 0});
            plan_.push_back({Act::Press, "b_sounds", 0});
        }
        break;
    }
}

bool HangarPilot::drive(eng::World& world, std::mt19937& rng) {
    if (started_) return true;
    if (wait_ > 0) {
        --wait_;
        return false;
    }
    if (plan_.empty()) return started_;
    const Step step = plan_.front();
    plan_.pop_front();
    if (step.act == Act::Wait) {
        wait_ = step.count;
        return false;
    }
    run(world, step, rng);
    wait_ = between(rng, kMinPause, kMaxPause);
    return started_;
}

void HangarPilot::run(eng::World& world, const Step& step, std::mt19937& rng) {
    switch (step.act) {
    case Act::Press: press(world, step.name); break;
    case Act::PickHull: pickItem(world, rng, true); break;
    case Act::PickCaptain: pickItem(world, rng, false); break;
    case Act::BuyOffer: buyOffer(world); break;
    case Act::ChooseOwnedHull: chooseOwned(world, rng, true); break;
    case Act::ChooseOwnedCaptain: chooseOwned(world, rng, false); break;
    case Act::PickStat: pickStat(world, rng); break;
    case Act::BuySteps: buySteps(world, step.count); break;
    case Act::CloseWindow:
        if (world.find("UpgradeWindow")) press(world, "b_upClose");
        break;
    case Act::Nickname: {
        auto* field = world.findComponent<eng::InputField>("InputField");
        if (!field || !field->interactable) break;
        field->text.clear();
        // A blank name is refused by the field's check and the saved one comes back.
        field->type(chance(rng, 0.2f) ? std::string("   ") : fmt::format("Skipper{}", between(rng, 1, 99999)));
        field->commit();
        break;
    }
    case Act::Start: started_ = press(world, step.name); break;
    case Act::Wait: break;
    }
}

bool HangarPilot::press(eng::World& world, const std::string& name) {
    eng::Button* b = buttonOf(world.find(name).get());
    if (!b || !b->press()) return false;
    ++tally_.presses;
    return true;
}

void HangarPilot::pickItem(eng::World& world, std::mt19937& rng, bool hulls) {
    const std::vector<game::OnGridButton*> grid = gridOf(world, hulls);
    const int32_t gold = world.store().getInt(game::profile::keys::kGold);
    std::vector<game::OnGridButton*> affordable;
    for (game::OnGridButton* b : grid)
        if (!b->owned() && b->price <= gold) affordable.push_back(b);
    game::OnGridButton* pick = !affordable.empty() && chance(rng, kAffordableShare) ? pickOne(rng, affordable)
                                                                                     : pickOne(rng, grid);
    if (!pick) return;
    if (eng::Button* b = buttonOf(&pick->object()); b && b->press()) ++tally_.presses;
}

void HangarPilot::chooseOwned(eng::World& world, std::mt19937& rng, bool hulls) {
    std::vector<game::OnGridButton*> owned;
    for (game::OnGridButton* b : gridOf(world, hulls))
        if (b->owned()) owned.push_back(b);
    game::OnGridButton* pick = pickOne(rng, owned);
    if (!pick) return;
    const std::string_view key = hulls ? game::profile::keys::kCurShips : game::profile::keys::kCurCapitan;
    eng::Button* b = buttonOf(&pick->object());
    if (!b || !b->press()) return;
    ++tally_.presses;
    ++tally_.choices;
    if (world.store().getInt(key) != pick->Num)
        violation("choice_not_saved", fmt::format("pressed the owned {} but {} = {}", pick->prefName, key,
                                                  world.store().getInt(key)));
}

void HangarPilot::buyOffer(eng::World& world) {
    auto* mm = world.findComponent<game::MenuManager>("MenuManager");
    eng::GameObject* buyButton = mm ? mm->ButtonBuy.get() : nullptr;
    auto* offer = buyButton && buyButton->activeInHierarchy() ? buyButton->getComponent<game::ButtonBuy>() : nullptr;
    if (!offer) return; // an owned item was pressed: nothing on offer
    eng::KeyValueStore& store = world.store();
    const std::string item = offer->PrefName;
    const int32_t price = offer->Price;
    const int32_t goldBefore = store.getInt(game::profile::keys::kGold);
    if (!press(world, "ButtonBuy")) return;
    const int32_t goldAfter = store.getInt(game::profile::keys::kGold);
    const int32_t owned = store.getInt(item);
    if (goldBefore >= price) {
        ++tally_.purchases;
        tally_.spent += goldBefore - goldAfter;
        if (owned != 1 || goldAfter != goldBefore - price)
            violation("purchase_wrong", fmt::format("bought {} at {} with {} gold: now {} = {}, gold {}", item, price,
                                                    goldBefore, item, owned, goldAfter));
        const bool hull = item.rfind(game::profile::keys::kShipPrefix, 0) == 0;
        const std::string_view chosenKey = hull ? game::profile::keys::kCurShips : game::profile::keys::kCurCapitan;
        const int32_t chosen = store.getInt(chosenKey);
        if (item != (hull ? game::profile::shipKey(chosen) : game::profile::capitanKey(chosen)))
            violation("purchase_not_chosen", fmt::format("bought {} but {} = {}", item, chosenKey, store.getInt(chosenKey)));
    } else {
        ++tally_.refusedNoMoney;
        if (owned != 0 || goldAfter != goldBefore)
            violation("purchase_without_money", fmt::format("{} at {} with {} gold: now {} = {}, gold {}", item, price,
                                                            goldBefore, item, owned, goldAfter));
    }
}

void HangarPilot::pickStat(eng::World& world, std::mt19937& rng) {
    auto* mm = world.findComponent<game::MenuManager>("MenuManager");
    eng::GameObject* stats = mm ? mm->StatsShip.get() : nullptr;
    if (!stats || !stats->activeInHierarchy()) return;
    std::vector<eng::GameObject*> buttons;
    for (const eng::ObjectRef& child : stats->transform().children())
        if (child && child->getComponent<game::ButtonUpgrade>()) buttons.push_back(child.get());
    eng::GameObject* pick = pickOne(rng, buttons);
    eng::Button* b = buttonOf(pick);
    // A stat button is off while its limit is reached or the gold is short.
    if (!b || !b->press()) {
        ++tally_.upgradeRefused;
        return;
    }
    ++tally_.presses;
}

void HangarPilot::buySteps(eng::World& world, int count) {
    eng::KeyValueStore& store = world.store();
    for (int i = 0; i < count; ++i) {
        auto* window = world.findComponent<game::UpgradeWindow>("UpgradeWindow");
        if (!window) return; // closed itself: the limit was reached or the gold ran short
        const std::string key = window->PrefName;
        const int32_t price = window->Price;
        const int32_t step = window->vCount;
        const int32_t goldBefore = store.getInt(game::profile::keys::kGold);
        const int32_t before = store.getInt(key);
        if (!press(world, "b_upBuy")) return;
        const int32_t goldAfter = store.getInt(game::profile::keys::kGold);
        const int32_t after = store.getInt(key);
        if (goldBefore >= price) {
            ++tally_.upgrades;
            tally_.spent += goldBefore - goldAfter;
            if (goldAfter != goldBefore - price || after != before + step)
                violation("upgrade_wrong", fmt::format("{} +{} at {} with {} gold: {} -> {}, gold {}", key, step, price,
                                                       goldBefore, before, after, goldAfter));
        } else if (goldAfter != goldBefore || after != before) {
            violation("upgrade_without_money",
                      fmt::format("{} at {} with {} gold: {} -> {}, gold {}", key, price, goldBefore, before, after, goldAfter));
        }
    }
}

void HangarPilot::violation(const char* check, std::string detail) { violations_.push_back({check, std::move(detail)}); }

std::vector<InvariantViolation> HangarPilot::takeViolations() {
    std::vector<InvariantViolation> out;
    out.swap(violations_);
    return out;
}

} // namespace app
