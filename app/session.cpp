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

std::string systemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return "en";
        std::string lang;
        for (char c : s) {
            if (c == '_' || c == '.' || c == '@' || c == '-') break;
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c < 'a' || c > 'z') return "en";
            lang.push_back(c);
        }
        return lang.empty() || lang.size() > 3 ? "en" : lang;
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
    config.language = options.lang.empty() ? systemLanguage() : options.lang;
    config.seed = options.seedGiven
                      ? options.seed
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            std::random_device{}();
    s->world_ = std::make_unique<eng::World>(*s->types_, *s->store_, *s->log_, config);
    return s;
}

} // namespace app
