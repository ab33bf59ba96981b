// Fuzz target "settings": the bytes are a settings file, and each of their lines a --set override.
//
// The file goes through Settings::loadFile (from a scratch folder) and loadText; every line through
// applyOverride. Every reader then runs over every key the input names, the game's own readers (house
// adverts, analytics) build their settings, and a hangar runs on them: the advert provider made from
// them, the three debug nickname codes typed into the nickname field.
#include "fuzz_game.h"

#include "app/console.h"
#include "engine/core/settings.h"
#include "game/services/house_ad_service.h"
#include "game/services/outbox_analytics.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxOverrides = 64; // lines tried as overrides; the rest of a long input is file only
constexpr int kHangarFrames = 40;    // long enough for an advert load (0.5 s by default) to finish

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir("broadside-fuzz-settings");
    return dir;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty() && out.size() < kMaxOverrides) {
        const size_t nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// The keys the input names: an object's keys, and the KEY of each KEY=VALUE line.
std::vector<std::string> keysNamed(std::string_view text, const std::vector<std::string_view>& overrides) {
    std::vector<std::string> keys = {"debug.codeExp", "debug.codeFierce", "debug.codeFleet", "ads.card",
                                     "ads.loadSeconds", "ads.failLoads"};
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_object())
        for (const auto& [key, value] : j.items()) keys.push_back(key);
    for (std::string_view line : overrides)
        if (const size_t eq = line.find('='); eq != std::string_view::npos) keys.emplace_back(line.substr(0, eq));
    return keys;
}

void readEverything(const eng::Settings& s, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        (void)s.has(k);
        (void)s.getString(k, "fallback");
        (void)s.getInt(k, -7);
        const float f = s.getFloat(k, 0.5f);
        if (!std::isfinite(f)) std::abort(); // getFloat promises a finite value
    }
    const game::HouseAdSettings ads = game::houseAdSettingsFrom(s);
    if (!(ads.loadSeconds >= 0.f && ads.loadSeconds <= 600.f)) std::abort();
    const game::AnalyticsSettings analytics = game::analyticsSettingsFrom(s);
    if (!(analytics.firstRetrySeconds > 0.f && analytics.maxRetrySeconds > 0.f)) std::abort();
}

// The hangar on these settings: the advert provider they configure, and the debug codes typed in.
void runHangar(std::string_view text, const std::vector<std::string_view>& overrides) {
    // Declared first so it goes last: the provider must outlive the world that calls it.
    std::unique_ptr<game::HouseAdService> ads;
    fuzz::FuzzGame play(fuzz::shippedContent());
    eng::World& w = play.world();
    eng::Settings& s = w.settings();
    std::string error;
    s.loadText(text, "fuzz settings", &error);
    for (std::string_view line : overrides) s.applyOverride(line, &error);
    ads = std::make_unique<game::HouseAdService>(w, game::houseAdSettingsFrom(s));
    if (!w.loadSceneNow("Menu", &error)) std::abort(); // the shipped hangar must load
    play.run(2);
    app::Console console(w);
    for (const char* key : {"debug.codeExp", "debug.codeFierce", "debug.codeFleet"})
        console.execute("text InputField " + s.getString(key, ""));
    play.run(kHangarFrames);
}

} // namespace

extern "C" int BROADSIDE_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> overrides = lines(text);
    const std::vector<std::string> keys = keysNamed(text, overrides);
    std::string error;

    eng::Settings fromFile;
    if (scratch().write("settings.json", text)) fromFile.loadFile(scratch().path() + "/settings.json", &error);
    readEverything(fromFile, keys);

    eng::Settings fromText;
    const bool loaded = fromText.loadText(text, "fuzz", &error);
    if (!loaded && fromText.size() != 0) std::abort(); // a broken file changes nothing
    for (std::string_view line : overrides) fromText.applyOverride(line, &error);
    readEverything(fromText, keys);

    runHangar(text, overrides);
    return 0;
}
