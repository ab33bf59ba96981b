/*
 * Turns the game's JSON content into limits, then tests a stored profile against them.
 * readProfileLimits walks the hangar scene and each hull template it names, and fills one
 * ProfileLimits. A ProfileInvariants built from that takes a snapshot of the integer keys on each
 * check, judges it alone, then compares it with the snapshot kept from the check before. Both
 * passes look keys up with map::at, so a key that a rule uses must be in the snapshot or
 * std::out_of_range is thrown. Checks of different profiles need forget() between them, since the
 * kept snapshot carries no profile identity.
 */
#include "app/profile_invariants.h"

#include "engine/store/key_value_store.h"
#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

namespace {

namespace fs = std::filesystem;
namespace keys = game::profile::keys;
using nlohmann::json;

// Content files allow comments.
bool readJson(const fs::path& path, json* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = fmt::format("cannot read '{}'", path.string());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    *out = json::parse(text.str(), nullptr, false, true);
    // The parse is told not to throw, so a syntax error arrives here as a discarded value. An
    // array or a bare number parses well but is refused too, because the callers look members up
    // by name.
    if (out->is_discarded() || !out->is_object()) {
        *error = fmt::format("'{}' is not a JSON object", path.string());
        return false;
    }
    return true;
}

// Every component of type `type` in an object tree (a scene's objects or one template), in order.
void componentsOf(const json& object, const std::string& type, std::vector<const json*>& out) {
    if (!object.is_object()) return;
    if (const auto c = object.find("components"); c != object.end() && c->is_array())
        for (const json& comp : *c)
            if (comp.is_object() && comp.value("type", "") == type) out.push_back(&comp);
    if (const auto ch = object.find("children"); ch != object.end() && ch->is_array())
        for (const json& child : *ch) componentsOf(child, type, out);
}

// Accepts both file shapes: a scene, whose "objects" array is walked root by root, and a template,
// which is itself the root object. The pointers lead into `file`, so it must outlive the result
// and stay unchanged. An object's own components come before those of its children.
std::vector<const json*> componentsIn(const json& file, const std::string& type) {
    std::vector<const json*> out;
    if (const auto objects = file.find("objects"); objects != file.end() && objects->is_array())
        for (const json& o : *objects) componentsOf(o, type, out);
    else componentsOf(file, type, out);
    return out;
}

// A JSON integer within int32, else the fallback.
int32_t intValue(const json& v, int32_t fallback) {
    if (!v.is_number_integer()) return fallback;
    // The value is compared in 64 bits before narrowing, so 3000000000 gives the fallback instead
    // of wrapping to a negative number.
    const int64_t n = v.get<int64_t>();
    return n < INT32_MIN || n > INT32_MAX ? fallback : static_cast<int32_t>(n);
}

int32_t intOf(const json& comp, const char* field, int32_t fallback) {
    const auto f = comp.find(field);
    return f == comp.end() ? fallback : intValue(*f, fallback);
}

// Template names of a catalogue array: plain names or {"template": NAME} entries.
std::vector<std::string> templateNames(const json& comp, const char* field) {
    std::vector<std::string> out;
    const auto f = comp.find(field);
    if (f == comp.end() || !f->is_array()) return out;
    for (const json& e : *f) {
        if (e.is_string()) out.push_back(e.get<std::string>());
        else if (e.is_object() && e.contains("template") && e["template"].is_string()) out.push_back(e["template"]);
        else out.emplace_back();
    }
    return out;
}

bool isFlag(int32_t v) { return v == 0 || v == 1; }

// An empty string counts as blank as well, since the search finds nothing in it. Only the space
// character is skipped: a lone tab is not blank.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

} // namespace

int32_t ProfileLimits::maxLevel(int32_t hull, const Stat& stat) const {
    // A hull number outside the list gets limit 0, which allows no full step, rather than an
    // out-of-range read.
    const auto byHull = [&](const std::vector<int32_t>& v) {
        return hull >= 0 && static_cast<size_t>(hull) < v.size() ? v[static_cast<size_t>(hull)] : 0;
    };
    if (stat.name == "cannons") return byHull(hullMaxCannons);
    if (stat.name == "cnippel") return byHull(hullMaxCnippel);
    if (stat.name == "backMine") return byHull(hullMaxBackMine);
    return stat.maxLevel;
}

bool readProfileLimits(const std::string& contentDir, ProfileLimits* out, std::string* error) {
    const fs::path root(contentDir);
    json menu;
    if (!readJson(root / "scenes" / "Menu.json", &menu, error)) return false;
    const std::vector<const json*> managers = componentsIn(menu, "GameManager");
    if (managers.empty()) {
        *error = "the hangar scene has no GameManager with its catalogues";
        return false;
    }
    // Filled locally and moved to `out` only at the end, so a failure halfway leaves the caller's
    // limits as they were.
    ProfileLimits limits;
    for (const json* m : componentsIn(menu, "MenuManager"))
        if (const auto t = m->find("startingUpgrades"); t != m->end() && t->is_array())
            for (const json& v : *t) limits.startingUpgrades.push_back(intValue(v, 0));
    const std::vector<std::string> hulls = templateNames(*managers.front(), "skinShip");
    limits.hulls = static_cast<int32_t>(hulls.size());
    limits.captains = static_cast<int32_t>(templateNames(*managers.front(), "skinCapitan").size());
    // Each pass adds one entry to all three hullMax lists or leaves the function, which keeps
    // their indices equal to the hull numbers.
    for (const std::string& name : hulls) {
        json hull;
        // The empty name is tested first, so no file is opened for it and the message is set
        // below; otherwise readJson has already written the error.
        if (name.empty() || !readJson(root / "templates" / (name + ".json"), &hull, error)) {
            if (name.empty()) *error = "a hull of the hangar's catalogue is not a template name";
            return false;
        }
        const std::vector<const json*> models = componentsIn(hull, "OnModelShip");
        if (models.empty()) {
            *error = fmt::format("hull template '{}' has no OnModelShip", name);
            return false;
        }
        limits.hullMaxCannons.push_back(intOf(*models.front(), "maxCannons", 0));
        limits.hullMaxCnippel.push_back(intOf(*models.front(), "maxCnippel", 0));
        limits.hullMaxBackMine.push_back(intOf(*models.front(), "maxBackMine", 0));
    }
    for (const json* b : componentsIn(menu, "ButtonUpgrade")) {
        ProfileLimits::Stat s;
        s.name = b->value("PrefName", "");
        s.step = intOf(*b, "numberPlus", 1);
        s.maxLevel = intOf(*b, "MaxLevel", 0);
        // The step must be positive because checkState divides by it. An absent or non-integer
        // numberPlus has already become 1.
        if (s.name.empty() || s.step <= 0) {
            *error = fmt::format("a stat button of the hangar has no name or a step below 1 ('{}')", s.name);
            return false;
        }
        limits.stats.push_back(s);
    }
    // The state check looks up hull 0 and captain 0 unconditionally, so empty catalogues have to
    // be refused here.
    if (limits.hulls == 0 || limits.captains == 0 || limits.stats.empty()) {
        *error = "the hangar scene lists no hulls, captains or stat buttons";
        return false;
    }
    *out = std::move(limits);
    return true;
}

ProfileInvariants::ProfileInvariants(ProfileLimits limits) : limits_(std::move(limits)) {}

// The set of keys depends on the limits and the fixed key list, not on the store's contents. Two
// snapshots from one checker therefore hold the same keys and can be compared key by key.
std::map<std::string, int32_t> ProfileInvariants::snapshot(const eng::KeyValueStore& store) const {
    std::map<std::string, int32_t> s;
    for (const std::string_view key : keys::kIntegers) s[std::string(key)] = store.getInt(key);
    for (int32_t h = 0; h < limits_.hulls; ++h) {
        s[game::profile::shipKey(h)] = store.getInt(game::profile::shipKey(h));
        for (const ProfileLimits::Stat& stat : limits_.stats) {
            const std::string key = game::profile::upgradeKey(h, stat.name);
            s[key] = store.getInt(key);
        }
    }
    for (int32_t c = 0; c < limits_.captains; ++c) s[game::profile::capitanKey(c)] = store.getInt(game::profile::capitanKey(c));
    return s;
}

std::vector<InvariantViolation> ProfileInvariants::check(const eng::KeyValueStore& store) {
    ++checks_;
    const std::map<std::string, int32_t> now = snapshot(store);
    std::vector<InvariantViolation> out;
    checkState(store, now, out);
    if (!previous_.empty()) checkAgainstPrevious(now, out);
    // The new state becomes the baseline even when rules were broken, so a loss is reported once:
    // ownership going 1 to 0 fails this check, while 0 to 0 passes the next.
    previous_ = now;
    return out;
}

void ProfileInvariants::checkState(const eng::KeyValueStore& store, const std::map<std::string, int32_t>& now,
                                   std::vector<InvariantViolation>& out) const {
    const auto at = [&](std::string_view key) { return now.at(std::string(key)); };
    const auto fail = [&](const char* check, std::string detail) { out.push_back({check, std::move(detail)}); };

    if (at(keys::kGold) < 0) fail("gold_negative", fmt::format("Gold = {}", at(keys::kGold)));
    if (at(keys::kFirstStart) == 0) {
        // A profile never initialised (the game stopped before its first hangar) owns nothing yet;
        // one that owns something without the mark was half written.
        for (int32_t h = 0; h < limits_.hulls; ++h)
            if (at(game::profile::shipKey(h)) != 0)
                fail("half_initialised", fmt::format("firstStart12 = 0 but {} = {}", game::profile::shipKey(h),
                                                     at(game::profile::shipKey(h))));
        // The remaining rules would fail on such a profile, for example Ship0 = 0 as
        // first_item_not_owned. check() still compares it with the previous snapshot afterwards,
        // so a fall of the mark from 1 to 0 is reported.
        return;
    }
    if (at(keys::kFirstStart) != 1) fail("flag_range", fmt::format("firstStart12 = {}", at(keys::kFirstStart)));
    for (int32_t h = 0; h < limits_.hulls; ++h)
        if (!isFlag(at(game::profile::shipKey(h))))
            fail("ownership_range", fmt::format("{} = {}", game::profile::shipKey(h), at(game::profile::shipKey(h))));
    for (int32_t c = 0; c < limits_.captains; ++c)
        if (!isFlag(at(game::profile::capitanKey(c))))
            fail("ownership_range",
                 fmt::format("{} = {}", game::profile::capitanKey(c), at(game::profile::capitanKey(c))));
    if (at(game::profile::shipKey(0)) != 1) fail("first_item_not_owned", "Ship0 is not owned");
    if (at(game::profile::capitanKey(0)) != 1) fail("first_item_not_owned", "Capitan0 is not owned");

    const int32_t hull = at(keys::kCurShips);
    // The range comes first because a hull outside the catalogue has no key in the snapshot, and
    // looking it up would throw. The captain below follows the same order.
    if (hull < 0 || hull >= limits_.hulls) fail("chosen_out_of_range", fmt::format("CurShips = {}", hull));
    else if (at(game::profile::shipKey(hull)) != 1)
        fail("chosen_not_owned", fmt::format("CurShips = {} but {} = 0", hull, game::profile::shipKey(hull)));
    const int32_t captain = at(keys::kCurCapitan);
    if (captain < 0 || captain >= limits_.captains) fail("chosen_out_of_range", fmt::format("CurCapitan = {}", captain));
    else if (at(game::profile::capitanKey(captain)) != 1)
        fail("chosen_not_owned",
             fmt::format("CurCapitan = {} but {} = 0", captain, game::profile::capitanKey(captain)));

    for (int32_t h = 0; h < limits_.hulls; ++h)
        for (const ProfileLimits::Stat& stat : limits_.stats) {
            const std::string key = game::profile::upgradeKey(h, stat.name);
            const int32_t k = at(key);
            const int32_t limit = limits_.maxLevel(h, stat);
            // Negative amounts are caught before the division, which rounds toward zero: with step
            // 5, -3 would count as level 0 and pass. A partial step is also dropped, so with limit
            // 4 an amount of 23 is level 4 and passes, while 25 is level 5 and fails.
            if (k < 0) fail("upgrade_negative", fmt::format("{} = {}", key, k));
            else if (k / stat.step > limit)
                fail("upgrade_over_limit",
                     fmt::format("{} = {}: level {} over the limit {} (step {})", key, k, k / stat.step, limit, stat.step));
        }

    for (const std::string_view key : {keys::kLevelCount, keys::kPlace, keys::kKills})
        if (at(key) < 0) fail("counter_negative", fmt::format("{} = {}", key, at(key)));
    if (at(keys::kStartCounts) < 0 || at(keys::kStartCounts) > 3)
        fail("counter_range", fmt::format("StartCounts = {} (0 to 3)", at(keys::kStartCounts)));
    for (const std::string_view key : keys::kFlags)
        if (!isFlag(at(key))) fail("flag_range", fmt::format("{} = {}", key, at(key)));
    // The nickname is text and the snapshot holds integers, so this rule reads the store directly.
    if (blank(store.getString(game::profile::keys::kNickname))) fail("nickname_blank", "Nickname is empty or only spaces");
}

void ProfileInvariants::checkAgainstPrevious(const std::map<std::string, int32_t>& now,
                                             std::vector<InvariantViolation>& out) const {
    // Reports only a decrease; an equal or higher value passes. Both lookups rely on the two
    // snapshots having been taken with the same limits.
    const auto fell = [&](std::string_view name, const char* check) {
        const std::string key(name);
        const int32_t before = previous_.at(key);
        const int32_t after = now.at(key);
        if (after < before) out.push_back({check, fmt::format("{} went from {} to {}", key, before, after)});
    };
    for (int32_t h = 0; h < limits_.hulls; ++h) {
        fell(game::profile::shipKey(h), "ownership_lost");
        for (const ProfileLimits::Stat& stat : limits_.stats) fell(game::profile::upgradeKey(h, stat.name), "upgrade_lost");
    }
    for (int32_t c = 0; c < limits_.captains; ++c) fell(game::profile::capitanKey(c), "ownership_lost");
    // Gold, the chosen hull and captain, and the place and kills keys are left out of this
    // comparison, so they may go down between checks.
    fell(keys::kLevelCount, "counter_fell");
    fell(keys::kTutorMenu, "tutorial_undone");
    fell(keys::kFirstStart, "profile_reset");
}

} // namespace app
