/*
 * Prepares a throwaway copy of the game content for benchmarks and opens headless game sessions on
 * a content folder. The constructor copies the real content into a new temporary folder, adds an
 * empty scene, then writes a stress scene that enlarges scene 1 to the requested number of ships
 * at unchanged density. A step that fails leaves its message in error_ and ends the work there,
 * and the destructor removes the folder. headlessSession works on whichever content folder it is
 * given, so it also runs on the source content without a copy.
 */
#include "bench/stress_content.h"

#include "app/profile_invariants.h"
#include "game/profile/keys.h"
#include "game/profile/profile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kGoldenAngle = 2.399963;  // radians: successive points of a spiral never line up
constexpr double kMatchRadius = 70.0;      // the spawn ring of the real battle scenes, world units
constexpr int kMatchShips = 8;             // ships of a real battle
constexpr double kIslandClearance = 4.0;   // free water kept between an island and a spawn point or island
constexpr int kPlacementTries = 40;        // per island; a crowded spot is given up rather than forced

struct Disc {
    double x = 0.0; // world x
    double z = 0.0; // world z
    double r = 0.0; // radius, world units
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The island's footprint: collider radius times its horizontal scale.
double islandRadius(const json& island) {
    // Stays 1 when there is no CylinderCollider; with several, the last one counts. A collider
    // radius of 2 under scale (3, 1, -4) gives 2 * 4 = 8.
    double radius = 1.0;
    for (const auto& c : island.value("components", json::array()))
        if (c.value("type", "") == "CylinderCollider") radius = c.value("radius", 1.0);
    const json scale = island.value("scale", json::array({1.0, 1.0, 1.0}));
    return radius * std::max(std::fabs(scale[0].get<double>()), std::fabs(scale[2].get<double>()));
}

// `count` copies of the scene's objects of one kind, cycling through them, each put at `place(k)`.
template <class Place>
void replicate(const std::vector<json>& originals, int count, const std::string& stem, json& out, Place&& place) {
    // Also keeps the modulo below from dividing by zero.
    if (originals.empty()) return;
    for (int k = 0; k < count; ++k) {
        json copy = originals[static_cast<size_t>(k) % originals.size()];
        const std::optional<Disc> at = place(k, copy);
        // A skipped k leaves a gap in the numbered names, and fewer than `count` copies come out.
        if (!at) continue;
        copy["name"] = stem + std::to_string(k);
        copy["position"] = {at->x, 0.0, at->z};
        out.push_back(std::move(copy));
    }
}

} // namespace

StressContent::StressContent(int ships) {
    std::string pattern = (fs::temp_directory_path() / "broadside-stress-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder";
        return;
    }
    // Set before the copy starts, so the destructor also removes a half-filled folder when copying
    // fails.
    dir_ = pattern;
    std::error_code ec;
    fs::copy(BROADSIDE_SOURCE_CONTENT_DIR, dir_ / "content", fs::copy_options::recursive, ec);
    if (ec) {
        error_ = "cannot copy the content: " + ec.message();
        return;
    }
    dir_ /= "content";
    std::ofstream(dir_ / "scenes" / "bench-empty.json") << R"({"objects": []})";
    writeStressScene(ships);
}

StressContent::~StressContent() {
    if (dir_.empty()) return;
    std::error_code ec;
    // dir_ ends in "content" only once the copy has succeeded; before that it is the temporary
    // folder itself, whose parent must not be deleted.
    fs::remove_all(dir_.filename() == "content" ? dir_.parent_path() : dir_, ec);
}

void StressContent::writeStressScene(int ships) {
    std::ifstream in(dir_ / "scenes" / "1.json");
    json scene = json::parse(in, nullptr, false, true);
    if (scene.is_discarded() || !scene.contains("objects")) {
        error_ = "scene 1 does not parse";
        return;
    }
    const double density = static_cast<double>(ships) / kMatchShips; // how many matches' worth of sea
    // Area grows with the fleet, so the radius grows with its square root: 32 ships give density 4
    // and radius 140.
    arena_ = kMatchRadius * std::sqrt(density);

    json objects = json::array();
    std::vector<json> islands, pivots, spots;
    for (auto& o : scene["objects"]) {
        const std::string name = o.value("name", "");
        const std::string tag = o.value("tag", "");
        if (tag == "Respawn") continue;
        if (tag == "Pivot") { pivots.push_back(o); continue; }
        if (startsWith(name, "Island")) { islands.push_back(o); continue; }
        if (startsWith(name, "ExpSpot") || startsWith(name, "HpSpot")) { spots.push_back(o); continue; }
        if (name == "GameManager") {
            // A reference, so the edits land in o before push_back copies it into the output.
            auto& gm = o["components"][0];
            gm["startRadial"] = arena_ * 2.0 + 200.0; // beyond every ship, however far pushed
            gm["minRadial"] = 0.0;
            gm["speedZone"] = 0.0;
        }
        objects.push_back(o);
    }

    std::vector<Disc> taken; // spawn points and islands placed so far
    for (int k = 0; k < ships; ++k) {
        const double a = k * kGoldenAngle;
        // The square root gives each ship an equal share of the area. With 8 ships the radii run
        // from 17.5 (k = 0) to about 67.8 (k = 7).
        const double r = arena_ * std::sqrt((k + 0.5) / ships);
        // The radius of 2 counts in the island test below: an island of radius 5 stays at least 5
        // + 2 + 4 = 11 units from a spawn point.
        taken.push_back({r * std::sin(a), r * std::cos(a), 2.0});
        objects.push_back({{"name", "Spawn" + std::to_string(k)},
                           {"tag", "Respawn"},
                           {"position", {taken.back().x, 0.0, taken.back().z}}});
    }

    std::mt19937 rng(1234u); // a fixed layout: every run measures the same sea
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto inDisc = [&](double radius) {
        // Without the square root, points would crowd towards the centre. All placements share one
        // generator, so an added or reordered draw moves everything placed after it.
        const double a = unit(rng) * 6.283185307, d = radius * std::sqrt(unit(rng));
        return Disc{d * std::sin(a), d * std::cos(a), 0.0};
    };
    const auto count = [&](const std::vector<json>& v) {
        return static_cast<int>(std::lround(static_cast<double>(v.size()) * density));
    };
    replicate(islands, count(islands), "Island", objects, [&](int, const json& island) -> std::optional<Disc> {
        const double radius = islandRadius(island);
        for (int t = 0; t < kPlacementTries; ++t) {
            Disc d = inDisc(arena_ * 0.95);
            d.r = radius;
            bool clear = true;
            for (const Disc& o : taken)
                if (std::hypot(d.x - o.x, d.z - o.z) < d.r + o.r + kIslandClearance) {
                    clear = false;
                    break;
                }
            if (!clear) continue;
            // Recorded at once, so later islands keep clear of this one too.
            taken.push_back(d);
            return d;
        }
        return std::nullopt;
    });
    // Pivots and spots take a single draw with no clearance test, so none is given up.
    replicate(pivots, count(pivots), "Pivot", objects, [&](int, const json&) { return std::optional(inDisc(arena_ * 0.75)); });
    replicate(spots, count(spots), "Spot", objects, [&](int, const json&) { return std::optional(inDisc(arena_ * 0.65)); });

    // Only the object list is replaced; scene 1's other top-level values carry over.
    scene["objects"] = objects;
    std::ofstream(dir_ / "scenes" / "stress.json") << scene.dump();
}

std::unique_ptr<app::Session> headlessSession(const std::string& content, std::string* error) {
    app::Options o;
    o.headless = true;
    o.profile = ":memory:";
    o.content = content;
    o.seed = 5;
    o.seedGiven = true;
    auto session = app::Session::create(o, error);
    if (!session) return nullptr;
    app::ProfileLimits shipped;
    if (!app::readProfileLimits(content, &shipped, error)) return nullptr;
    game::profile::firstStartInit(session->store(), session->world().random(), shipped.startingUpgrades);
    session->store().setInt(game::profile::keys::kAuto, 1);
    return session;
}

} // namespace bench
