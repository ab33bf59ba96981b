// Fuzz target "store": the bytes are hostile values for the saved profile, then a player's presses.
//
// Input: one byte N, then N assignments (a key byte, a kind byte, the value's bytes: see
// assignValue), then button choices. Keys are every key of the profile plus the first numbers past
// each catalogue ("Ship6", "Capitan11", "Ship6cannons"); values are small, huge and negative numbers,
// catalogue edges, and strings (very long, not UTF-8, number-like text under integer keys).
//
// Over a normal first-start profile the values are written into a fresh in-memory store; then the
// game starts as it does ("firstScene", with the house advert provider, on to "Menu"), real Button
// objects of the hangar are pressed as the console's `press` does (buy, select, upgrade, start),
// "Reward" shows the saved result, battle "1" is played until the player's ship sinks, and "Reward"
// follows with its buttons pressed. Nothing may crash, and the profile's invariants must hold throughout: ownership is
// never lost, gold only goes below zero if it started there, the chosen hull and captain are owned
// catalogue items whenever the game changed them, upgrade keys only rise, one step at a time, from
// below their limit, and the scene rotation stays in 0..3 when the game moved it.
#include "fuzz_game.h"

#include "app/profile_invariants.h"

#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/on_model_ship.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/hangar_common.h"
#include "game/profile/keys.h"
#include "game/profile/profile.h"
#include "game/services/house_ad_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHullKeys = game::profile::kHullCount + 1;       // hulls 0..6: one past the catalogue
constexpr int kCaptainKeys = game::profile::kCaptainCount + 1; // captains 0..11
constexpr size_t kMaxAssignments = 64;
constexpr int kMaxFramesToMenu = 10; // the start-up scene hands over to the hangar on its first frame
constexpr int kMaxMenuPresses = 24;
constexpr int kMaxRewardPresses = 3;
constexpr int kFramesPerPress = 2;
constexpr int kBattleFrames = 40;            // of 1/60 s: the battle under way before the player's ship sinks
constexpr float kWaitFrameSeconds = 0.1f;    // long frames while the end of the match plays out
constexpr int kMaxFramesToReward = 60;       // 6 s; the result screen follows about 2.5 s after the end
constexpr size_t kLongTextBytes = 64 * 1024;

std::vector<std::string> profileKeys() {
    std::vector<std::string> keys;
    for (std::string_view key : game::profile::keys::kIntegers) keys.emplace_back(key);
    keys.emplace_back(game::profile::keys::kNickname);
    for (int h = 0; h < kHullKeys; ++h) keys.push_back(game::profile::shipKey(h));
    for (int c = 0; c < kCaptainKeys; ++c) keys.push_back(game::profile::capitanKey(c));
    for (int h = 0; h < kHullKeys; ++h)
        for (std::string_view stat : game::profile::kStatNames) keys.push_back(game::profile::upgradeKey(h, stat));
    return keys;
}

// Numbers at the edges of what the game compares with: catalogue sizes, limits, int32 ends.
constexpr int32_t kEdges[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                              -2147483647, -1000000, -1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 16, 24, 399, 400,
                              1000000, 2147483647 - 100};

void assignValue(eng::KeyValueStore& store, const std::string& key, fuzz::ByteCursor& in) {
    switch (in.byte() % 7) {
    case 0: store.setInt(key, static_cast<int8_t>(in.byte())); break;
    case 1: store.setInt(key, static_cast<int32_t>(in.u32())); break;
    case 2: store.setInt(key, kEdges[in.byte() % std::size(kEdges)]); break;
    case 3: store.setString(key, in.bytes(in.byte())); break; // raw bytes: often not UTF-8
    case 4: {                                                 // very long: one chunk repeated
        const std::string_view chunk = in.bytes(1 + in.byte() % 8);
        std::string text;
        while (!chunk.empty() && text.size() < kLongTextBytes) text += chunk;
        store.setString(key, text);
        break;
    }
    case 5: store.setString(key, std::to_string(static_cast<int32_t>(in.u32()))); break; // a number as text
    default: store.setString(key, ""); break;
    }
}

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "profile invariant broken: %s\n", what.c_str());
    std::abort();
}

// What the game may do to the profile, measured against the values it found in the hangar.
class ProfileWatch {
public:
    // Called once the hangar's first frames ran (a first start is already behind it).
    void snapshot(eng::World& w) {
        eng::KeyValueStore& s = w.store();
        for (const std::string& k : profileKeys()) before_[k] = s.getInt(k);
        const game::GameManager* gm = game::hangar::gameManager(w);
        if (!gm) broken("the hangar has no GameManager");
        hulls_ = game::hangar::countOf(gm->skinShip.size());
        captains_ = game::hangar::countOf(gm->skinCapitan.size());
        for (const eng::ObjectRef& r : w.allObjectsIncludingInactive())
            if (const auto* b = r->getComponent<game::ButtonUpgrade>()) steps_[b->PrefName] = {b->numberPlus, b->MaxLevel};
        for (int32_t h = 0; h < hulls_; ++h) {
            game::OnModelShip om;
            game::hangar::peekTemplate(w, gm->skinShip[static_cast<size_t>(h)], om);
            hullLimits_.push_back({{"cannons", om.maxCannons}, {"cnippel", om.maxCnippel}, {"backMine", om.maxBackMine}});
        }
    }

    void check(eng::KeyValueStore& s) const {
        for (const auto& [key, was] : before_) {
            const int32_t now = s.getInt(key);
            if (now == was) continue;
            checkChanged(s, key, was, now);
        }
    }

private:
    struct Step {
        int32_t amount = 1; // numberPlus
        int32_t levels = 0; // MaxLevel of the stat button (the hull's limit for the cannon stats)
    };

    void checkChanged(eng::KeyValueStore& s, const std::string& key, int32_t was, int32_t now) const {
        const std::string change = key + " went from " + std::to_string(was) + " to " + std::to_string(now);
        for (int32_t h = 0; h < hulls_; ++h)
            if (key == game::profile::shipKey(h) && (was != 0 || now != 1)) broken(change + " (ownership)");
        for (int32_t c = 0; c < captains_; ++c)
            if (key == game::profile::capitanKey(c) && (was != 0 || now != 1)) broken(change + " (ownership)");
        if (key == game::profile::keys::kGold && now < std::min(was, 0)) broken(change);
        if (key == game::profile::keys::kCurShips && (now < 0 || now >= hulls_ || s.getInt(game::profile::shipKey(now)) != 1))
            broken(change + ", not an owned hull");
        if (key == game::profile::keys::kCurCapitan && (now < 0 || now >= captains_ || s.getInt(game::profile::capitanKey(now)) != 1))
            broken(change + ", not an owned captain");
        if (key == game::profile::keys::kStartCounts && (now < 0 || now > 3)) broken(change);
        checkUpgrade(key, was, now, change);
    }

    void checkUpgrade(const std::string& key, int32_t was, int32_t now, const std::string& change) const {
        for (int32_t h = 0; h < kHullKeys; ++h)
            for (std::string_view stat : game::profile::kStatNames) {
                if (key != game::profile::upgradeKey(h, stat)) continue;
                if (h >= hulls_) broken(change + ": no such hull");
                const auto st = steps_.find(std::string(stat));
                if (st == steps_.end()) broken(change + ": no stat button sells it");
                Step step = st->second;
                if (const auto lim = hullLimits_[static_cast<size_t>(h)].find(std::string(stat));
                    lim != hullLimits_[static_cast<size_t>(h)].end())
                    step.levels = lim->second;
                const int64_t rise = int64_t{now} - was;
                if (step.amount <= 0 || rise <= 0 || rise % step.amount != 0)
                    broken(change + ": not whole steps of " + std::to_string(step.amount));
                if ((int64_t{now} - step.amount) / step.amount >= step.levels)
                    broken(change + ": bought past " + std::to_string(step.levels) + " levels");
            }
    }

    std::map<std::string, int32_t> before_;                 // every profile key as the hangar found it
    std::map<std::string, Step> steps_;                     // stat name -> its button's step and levels
    std::vector<std::map<std::string, int32_t>> hullLimits_; // per hull: cannon stat -> its limit
    int32_t hulls_ = 0;                                      // hull catalogue size
    int32_t captains_ = 0;                                   // captain catalogue size
};

// Presses `count` buttons chosen by the input among the live, active ones (as `press` finds them),
// running frames after each; stops early when the input runs out.
void pressButtons(fuzz::FuzzGame& play, fuzz::ByteCursor& in, int count) {
    for (int i = 0; i < count && !in.empty(); ++i) {
        std::vector<eng::Button*> buttons;
        for (const eng::ObjectRef& r : play.world().allObjects())
            if (auto* b = r->getComponent<eng::Button>()) buttons.push_back(b);
        if (buttons.empty()) return;
        std::string error;
        buttons[in.byte() % buttons.size()]->press(&error); // a refusal is an answer, not a fault
        play.run(kFramesPerPress);
    }
}

// Battle "1" until the player's ship is sunk and the result screen is up (loaded directly if the
// battle never gets there, so the result screen always runs on whatever the battle saved).
void playBattle(fuzz::FuzzGame& play) {
    eng::World& w = play.world();
    std::string error;
    if (!w.loadSceneNow("1", &error)) broken("battle 1 did not load: " + error);
    play.run(kBattleFrames);
    if (auto* gm = w.findComponent<game::GameManager>("GameManager"))
        if (eng::GameObject* me = gm->Character.get())
            if (auto* ship = me->getComponent<game::Controll>()) ship->DoDamage(1e9f);
    for (int i = 0; i < kMaxFramesToReward && w.sceneName() != "Reward"; ++i) play.run(1, kWaitFrameSeconds);
    if (w.sceneName() != "Reward" && !w.loadSceneNow("Reward", &error)) broken("Reward did not load: " + error);
    play.run(2);
}

} // namespace

extern "C" int BROADSIDE_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    fuzz::ByteCursor in(data, size);
    std::unique_ptr<game::HouseAdService> ads; // declared first so it goes last: it outlives the world
    fuzz::FuzzGame play(fuzz::shippedContent());
    eng::World& w = play.world();
    ads = std::make_unique<game::HouseAdService>(w, game::HouseAdSettings{});
    app::ProfileLimits shipped;
    std::string unreadable;
    (void)app::readProfileLimits(fuzz::shippedContent(), &shipped, &unreadable); // empty table if unreadable
    game::profile::firstStartInit(play.store(), w.random(), shipped.startingUpgrades);

    const std::vector<std::string> keys = profileKeys();
    const size_t assignments = std::min<size_t>(in.byte(), kMaxAssignments);
    for (size_t i = 0; i < assignments && !in.empty(); ++i) assignValue(play.store(), keys[in.byte() % keys.size()], in);

    // The game's own start: the start-up scene's services, which move on to the hangar.
    std::string error;
    if (!w.loadSceneNow("firstScene", &error)) broken("firstScene did not load: " + error);
    for (int i = 0; i < kMaxFramesToMenu && w.sceneName() != "Menu"; ++i) play.run(1);
    if (w.sceneName() != "Menu" && !w.loadSceneNow("Menu", &error)) broken("Menu did not load: " + error);
    play.run(2);
    ProfileWatch watch;
    watch.snapshot(w);
    pressButtons(play, in, kMaxMenuPresses);
    watch.check(play.store());

    // The result screen on whatever "place" and "kills" hold, then a real battle and its result.
    if (!w.loadSceneNow("Reward", &error)) broken("Reward did not load: " + error);
    play.run(2);
    watch.check(play.store());
    playBattle(play);
    watch.check(play.store());
    pressButtons(play, in, kMaxRewardPresses);
    play.run(4);
    watch.check(play.store());
    return 0;
}
