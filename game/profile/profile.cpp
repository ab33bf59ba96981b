#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <algorithm>
#include <cstdint>

namespace game::profile {

namespace {

constexpr int32_t kNicknameMin = 32341;    // smallest nickname number
constexpr int32_t kNicknameEnd = 99898;    // one past the largest nickname number

// The starting amount of `stat` on `hull`: row `hull`, column `stat` of the table.
int32_t startingUpgrade(const std::vector<int32_t>& table, int hull, size_t stat) {
    const size_t at = static_cast<size_t>(hull) * kStatNames.size() + stat;
    return at < table.size() ? std::max(table[at], 0) : 0;
}

} // namespace

std::string shipKey(int hull) {
    return std::string(keys::kShipPrefix) + std::to_string(hull);
}

std::string capitanKey(int captain) {
    return std::string(keys::kCapitanPrefix) + std::to_string(captain);
}

std::string upgradeKey(int hull, std::string_view stat) {
    return shipKey(hull) + std::string(stat);
}

void resetDebugFlags(eng::KeyValueStore& store) {
    for (const std::string_view flag : keys::kDebugFlags) store.setInt(flag, 0);
}

bool firstStartInit(eng::KeyValueStore& store, eng::Random& random, const std::vector<int32_t>& startingUpgrades) {
    // One transaction for the whole profile: "firstStart12" = 1 is what stops this from ever running
    // again, so if a crash could land it without the rest, the player would be left with no hull to
    // sail and no way to get the starting one back. Reading the flag inside the transaction also keeps
    // two game processes from both initialising.
    eng::KeyValueStore::Transaction tx = store.transaction();
    if (store.getInt(keys::kFirstStart) != 0) return false;

    store.setInt(keys::kFirstStart, 1);
    store.setInt(keys::kLevelCount, 0);
    store.setInt(keys::kStartCounts, 0);
    const int32_t nickname = random.range(kNicknameMin, kNicknameEnd);
    store.setString(keys::kNickname, "Player" + std::to_string(nickname));
    store.setInt(keys::kAuto, 0);
    for (int hull = 0; hull < kHullCount; ++hull) store.setInt(shipKey(hull), hull == 0 ? 1 : 0);
    for (int captain = 0; captain < kCaptainCount; ++captain) store.setInt(capitanKey(captain), captain == 0 ? 1 : 0);
    store.setInt(keys::kGold, 0);
    for (int hull = 0; hull < kHullCount; ++hull)
        for (size_t stat = 0; stat < kStatNames.size(); ++stat)
            store.setInt(upgradeKey(hull, kStatNames[stat]), startingUpgrade(startingUpgrades, hull, stat));
    // A failed write dooms the transaction, so commit() alone tells whether the profile was saved.
    return tx.commit();
}

} // namespace game::profile
