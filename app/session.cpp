#include "app/session.h"

#include "game/register_types.h"

#include <SDL.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace app {

namespace fs = std::filesystem;

std::string languageOf(std::string_view locale) {
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "en";
    std::string lang;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return "en";
        lang.push_back(c);
    }
    return lang.empty() || lang.size() > 3 ? "en" : lang;
}

std::string systemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageOf(v);
    }
    return "en";
}

static std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string findContent(const std::string& given, std::string* error) {
    std::error_code ec;
    auto usable = [&](const fs::path& p) { return fs::is_directory(p / "scenes", ec); };
    if (!given.empty()) {
        if (usable(given)) return given;
        *error = fmt::format("content folder '{}' has no scenes/ folder", given);
        return {};
    }
    const std::string exeDir = executableDir();
    for (const fs::path& p : {fs::path(exeDir) / "content", fs::path(exeDir) / ".." / "share" / "broadside" / "content",
                              fs::path(BROADSIDE_SOURCE_CONTENT)})
        if (!p.empty() && usable(p)) return fs::weakly_canonical(p, ec).string();
    *error = "cannot find the game's content folder; pass --content DIR";
    return {};
}

std::string defaultProfilePath() {
    char* pref = SDL_GetPrefPath("Broadside", "broadside");
    if (!pref) return "broadside-profile.db";
    std::string path = std::string(pref) + "profile.db";
    SDL_free(pref);
    return path;
}

std::string defaultSettingsPath(const std::string& profilePath) {
    if (profilePath.empty() || profilePath == ":memory:") return {};
    return (fs::path(profilePath).parent_path() / "settings.json").string();
}

namespace {

// Settings file first, then each --set over it. A broken file or a malformed override costs one log
// line and is ignored: a typo in a tuning file must not keep the game from starting.
void loadSettings(const Options& options, const std::string& profilePath, eng::Settings& settings, eng::Log& log) {
    const bool given = !options.settingsFile.empty();
    const std::string path = given ? options.settingsFile : defaultSettingsPath(profilePath);
    if (!path.empty()) {
        std::string error;
        switch (settings.loadFile(path, &error)) {
        case eng::Settings::FileResult::Loaded: break;
        case eng::Settings::FileResult::Missing:
            if (given) log.line(fmt::format("settings '{}' not found; using the defaults", path));
            break;
        case eng::Settings::FileResult::Broken: log.line(error + "; ignored, using the defaults"); break;
        }
    }
    for (const std::string& o : options.settingsOverrides) {
        std::string error;
        if (!settings.applyOverride(o, &error)) log.line("--set " + error + "; ignored");
    }
}

std::string besideProfile(const std::string& profilePath, const char* fileName) {
    return (fs::path(profilePath).parent_path() / fileName).string();
}

// Where delivered analytics events go: the endpoint, else the file, else analytics.jsonl beside the
// profile. A profile kept in memory keeps nothing on disk, so its events go nowhere unless asked.
std::unique_ptr<game::AnalyticsTransport> analyticsTransport(const Options& options, const std::string& profilePath,
                                                             eng::Log& log) {
    if (!options.analyticsUrl.empty()) return std::make_unique<game::HttpTransport>(options.analyticsUrl);
    if (!options.analyticsFile.empty()) return std::make_unique<game::FileTransport>(options.analyticsFile);
    if (profilePath == ":memory:") {
        log.line("analytics: the profile is in memory, so events are not written anywhere "
                 "(--analytics-file or --analytics-url to keep them)");
        return std::make_unique<game::DiscardTransport>();
    }
    return std::make_unique<game::FileTransport>(besideProfile(profilePath, "analytics.jsonl"));
}

} // namespace

std::unique_ptr<Session> Session::create(const Options& options, std::string* error) {
    auto s = std::unique_ptr<Session>(new Session());
    s->options_ = options;
    s->log_ = std::make_unique<eng::Log>();
    if (!options.logFile.empty() && !s->log_->toFile(options.logFile)) {
        *error = fmt::format("cannot write the log file '{}'", options.logFile);
        return nullptr;
    }
    s->log_->toStderr(options.logStderr);

    const std::string content = findContent(options.content, error);
    if (content.empty()) return nullptr;

    const std::string profile = options.profile.empty() ? defaultProfilePath() : options.profile;
    s->store_ = eng::KeyValueStore::open(profile, *s->log_);
    if (!s->store_) {
        // Still playable, but say loudly that nothing will be kept.
        s->log_->line(fmt::format("the profile '{}' cannot be opened; this session's progress will NOT be saved",
                                  profile));
        std::fprintf(stderr, "broadside: the profile '%s' cannot be opened; this session's progress will not be saved\n",
                     profile.c_str());
        s->store_ = eng::KeyValueStore::open(":memory:", *s->log_);
        s->storeIsTemporary_ = true;
        if (!s->store_) {
            *error = "cannot open even a temporary profile";
            return nullptr;
        }
    }
    if (!s->store_->movedAsidePath().empty())
        std::fprintf(stderr, "broadside: the profile was unreadable; it was kept as '%s' and a fresh one started\n",
                     s->store_->movedAsidePath().c_str());

    s->types_ = std::make_unique<eng::TypeRegistry>();
    eng::registerEngineTypes(*s->types_);
    game::registerGameTypes(*s->types_);

    eng::WorldConfig config;
    config.contentDir = content;
    // --lang takes what LANG takes ("pt-BR", "RU", "ru_RU.UTF-8"), through the same parser.
    config.language = options.lang.empty() ? systemLanguage() : languageOf(options.lang);
    config.seed = options.seedGiven
                      ? options.seed
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            std::random_device{}();
    s->world_ = std::make_unique<eng::World>(*s->types_, *s->store_, *s->log_, config);
    loadSettings(options, profile, s->world_->settings(), *s->log_);

    // The outside services read the settings and must be in place before the first scene.
    game::AnalyticsSettings analytics = game::analyticsSettingsFrom(s->world_->settings());
    analytics.outboxPath = profile == ":memory:" ? ":memory:" : besideProfile(profile, "analytics.db");
    s->analytics_ = game::OutboxAnalytics::open(analytics, analyticsTransport(options, profile, *s->log_), *s->log_);
    s->analyticsJournal_ = std::make_unique<game::AnalyticsJournal>(s->analytics_.get());
    s->world_->setService<game::AnalyticsService>(s->analyticsJournal_.get());
    s->ads_ = std::make_unique<game::HouseAdService>(*s->world_, game::houseAdSettingsFrom(s->world_->settings()));
    return s;
}

} // namespace app
