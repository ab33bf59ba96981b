#include "game/hangar/button_upgrade.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/on_model_ship.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/upgrade_window.h"
#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Truncation toward zero that stays defined for values no int32 can hold.
int32_t truncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

void setLabel(eng::GameObject& g, const std::string& text) {
    if (auto* label = g.getComponent<eng::Label>()) label->text = text;
}

// Base value of a float stat on the ship template, or nullptr for a stat that is not one.
const float* floatBase(const Controll& base, const std::string& stat) {
    if (stat == "maxHp") return &base.maxHp;
    if (stat == "damage") return &base.damage;
    if (stat == "speed") return &base.speed;
    return nullptr;
}

// For the three cannon stats: the ship template's count and the hull's limit.
bool cannonStat(const Controll& base, const OnModelShip& hull, const std::string& stat, int32_t* count,
                int32_t* limit) {
    if (stat == "cannons") {
        *count = base.cannons;
        *limit = hull.maxCannons;
    } else if (stat == "cnippel") {
        *count = base.cnippelCount;
        *limit = hull.maxCnippel;
    } else if (stat == "backMine") {
        *count = base.backMineCount;
        *limit = hull.maxBackMine;
    } else {
        return false;
    }
    return true;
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

int32_t ButtonUpgrade::step() const {
    if (numberPlus > 0) return numberPlus;
    world().log().line("hangar: stat button '" + object().name() + "' has a step of " + std::to_string(numberPlus) +
                       "; using 1");
    return 1;
}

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
    const GameManager* gm = hangar::gameManager(w);
    Controll base;
    OnModelShip hullTemplate;
    if (gm) {
        hangar::peekTemplate(w, gm->ShipController, base);
        if (hull < hangar::countOf(gm->skinShip.size()))
            hangar::peekTemplate(w, gm->skinShip[static_cast<size_t>(hull)], hullTemplate);
    }
    int32_t baseCount = 0;
    int32_t limit = 0;
    const bool cannon = cannonStat(base, hullTemplate, PrefName, &baseCount, &limit);
    if (cannon && gm) MaxLevel = limit;

    for (const eng::ObjectRef& c : object().transform().children()) {
        eng::GameObject* g = c.get();
        if (!g) continue;
        const std::string& name = g->name();
        if (name == "t_count") {
            if (const float* b = floatBase(base, PrefName)) {
                FromV = truncToInt(*b + static_cast<float>(k));
                setLabel(*g, std::to_string(FromV));
            } else if (cannon) {
                FromV = static_cast<int32_t>(std::min<int64_t>(MaxLevel, int64_t{baseCount} + k));
                setLabel(*g, std::to_string(FromV) + " / " + std::to_string(MaxLevel));
            } else {
                FromV = k; // a stat the ship template does not know: the saved amount alone
                setLabel(*g, std::to_string(FromV));
            }
        } else if (name == "upgradeArrow") {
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
    // Read anew each frame: a purchase anywhere changes the gold and the amounts.
    const int32_t k = std::max(w.store().getInt(statKey), 0);
    const int32_t g = w.store().getInt(profile::keys::kGold);
    const int32_t s = numberPlus > 0 ? numberPlus : 1;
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
