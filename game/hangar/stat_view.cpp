#include "game/hangar/stat_view.h"

#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/on_model_ship.h"
#include "game/hangar/hangar_common.h"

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

std::string StatView::text() const {
    return counted ? std::to_string(value) + " / " + std::to_string(limit) : std::to_string(value);
}

StatView StatView::of(eng::World& w, int32_t hull, const std::string& stat, int32_t amount,
                      int32_t limitWithoutCatalogue) {
    const GameManager* gm = hangar::gameManager(w);
    Controll base;
    OnModelShip hullTemplate;
    if (gm) {
        hangar::peekTemplate(w, gm->ShipController, base);
        if (hull >= 0 && hull < hangar::countOf(gm->skinShip.size()))
            hangar::peekTemplate(w, gm->skinShip[static_cast<size_t>(hull)], hullTemplate);
    }
    StatView v;
    int32_t baseCount = 0;
    int32_t limit = 0;
    if (const float* b = floatBase(base, stat)) {
        v.value = truncToInt(*b + static_cast<float>(amount));
    } else if (cannonStat(base, hullTemplate, stat, &baseCount, &limit)) {
        v.counted = true;
        v.limit = gm ? limit : limitWithoutCatalogue;
        v.value = static_cast<int32_t>(std::min<int64_t>(v.limit, int64_t{baseCount} + amount));
    } else {
        v.value = amount; // a stat the ship template does not know: the saved amount alone
    }
    return v;
}

} // namespace game
