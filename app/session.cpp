#include "app/session.h"

#include "app/profile_path.h"

#include "game/register_types.h"

#include <SDL.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace app {

namespace fs = std::filesystem;

// Analytics reports and sends kept for the console's `events` until it asks (a script that never
// asks loses the oldest), and kept in a session without a console, where nothing reads them.
constexpr size_t kConsoleJournalEntries = 10'000;
constexpr size_t kUnreadJournalEntries = 64;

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

// The folder of the running executable: /proc/self/exe, else SDL's answer (a system without /proc).
static std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = fs::path(base).parent_path().string(); // SDL ends it with a separator
    SDL_free(base);
    return dir;
}

std::string findContent(const std::string& given, std::string* error) {
    std::error_code ec;
    auto usable = [&](const fs::path& p) { return fs::is_directory(p / "scenes", ec); };
    if (!given.empty()) {
        if (usable(given)) return given;
        *error = fmt::format("content folder '{}' has no scenes/ folder", given);
        return {};
    }
    // Beside the executable (a copied folder), then the installed prefix's share/ (a package), then
    // the source tree this binary was built from. An unknown executable folder is skipped, not taken
    // as the working directory.
    const std::string exeDir = executableDir();
    std::vector<fs::path> candidates;
    if (!exeDir.empty()) candidates = {fs::path(exeDir) / "content", fs::path(exeDir) / ".." / "share" / "broadside" / "content"};
    candidates.emplace_back(BROADSIDE_SOURCE_CONTENT);
    for (const fs::path& p : candidates)
        if (usable(p)) return fs::weakly_canonical(p, ec).string();
    *error = "cannot find the game's content folder; pass --content DIR";
    return {};
}

std::string defaultProfilePath(std::string* note) {
    if (char* pref = SDL_GetPrefPath("Broadside", "broadside")) {
        std::string path = std::string(pref) + "profile.db";
        SDL_free(pref);
        return path;
    }
    // No HOME (nor XDG_DATA_HOME): the account's home folder from the system, else the current
    // folder; either way the player is told where the profile is.
    std::string path;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        const fs::path folder = fs::path(pw->pw_dir) / ".local" / "share" / "Broadside" / "broadside";
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!ec) path = (folder / "profile.db").string();
    }
    if (path.empty()) {
        std::error_code ec;
        path = (fs::current_path(ec) / "broadside-profile.db").string();
    }
    if (note)
        *note = fmt::format("HOME is not set, so the profile is kept in '{}' (--profile PATH puts it elsewhere)", path);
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

    std::string where;
    const std::string profile = options.profile.empty() ? defaultProfilePath(&where) : options.profile;
    if (!where.empty()) {
        s->log_->line(where);
        std::fprintf(stderr, "broadside: %s\n", where.c_str());
    }
    if (!checkProfilePath(profile, error)) return nullptr;
    // One game per profile file: two would each spend the same gold. A profile in memory is nobody
    // else's.
    if (profile != ":memory:") {
        s->profileLock_ = ProfileLock::acquire(profile, error);
        if (!s->profileLock_) return nullptr;
    }
    std::error_code ec;
    const bool exists = profile != ":memory:" && fs::exists(profile, ec);
    if (exists && !profileFolderWritable(profile)) {
        // Played as it is, progress visible; the game says on screen that it cannot be saved.
        s->store_ = eng::KeyValueStore::openReadOnly(profile, *s->log_);
        if (s->store_)
            std::fprintf(stderr,
                         "broadside: the folder of the profile '%s' cannot be written; playing on it read-only, "
                         "progress of this session will not be saved\n",
                         profile.c_str());
    } else {
        s->store_ = eng::KeyValueStore::open(profile, *s->log_);
        // A file that cannot be written (its folder can): still the player's progress, read-only.
        if (!s->store_ && exists) s->store_ = eng::KeyValueStore::openReadOnly(profile, *s->log_);
    }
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
    // Only a console reads the journal; anywhere else it keeps the last few reports (for tests and
    // tools), so a long run or a long game holds no more memory at its thousandth battle than at its
    // tenth.
    s->analyticsJournal_ = std::make_unique<game::AnalyticsJournal>(
        s->analytics_.get(), options.console ? kConsoleJournalEntries : kUnreadJournalEntries);
    s->world_->setService<game::AnalyticsService>(s->analyticsJournal_.get());
    s->ads_ = std::make_unique<game::HouseAdService>(*s->world_, game::houseAdSettingsFrom(s->world_->settings()));
    return s;
}

} // namespace app
