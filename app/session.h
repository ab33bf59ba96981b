#pragma once
#include "app/content_check.h"
#include "app/profile_lock.h"
#include "app/scenes_ahead.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/services/analytics_journal.h"
#include "game/services/house_ad_service.h"
#include "game/services/outbox_analytics.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Options {
    bool headless = false;          // no window, no sound device
    bool console = false;           // read commands from standard input
    int64_t frames = -1;            // headless: run this many frames, then exit
    int64_t simulate = -1;          // headless: play this many battles with the autopilot, then exit
    std::string pilot = "expert";   // --simulate: "expert" or "novice" plays the ship
    uint64_t seed = 0;              // 0: seeded from the clock
    bool seedGiven = false;         // --seed was given (0 is then a real seed, not "from the clock")
    std::string profile;            // store path; "" = the user's data folder; ":memory:" for tests
    std::string content;            // content folder; "" = found beside the executable
    std::string logFile;            // copy the log here
    bool logStderr = false;         // copy the log to stderr
    std::string lang;               // system language override ("ru", "ar", ...)
    std::string scene = "firstScene"; // scene loaded at start
    std::string settingsFile;       // settings JSON; "" = settings.json beside the profile (none for ":memory:")
    std::vector<std::string> settingsOverrides; // "KEY=VALUE" from --set, applied over the file, in order
    std::string analyticsFile;      // JSON-lines file analytics events are delivered to; "" = analytics.jsonl beside the profile
    std::string analyticsUrl;       // HTTP endpoint analytics batches are posted to instead of the file
};

// The language of a locale name or language tag, lower case: "ru_RU.UTF-8", "RU" and "ru-RU" give
// "ru", "pt-BR" "pt"; "C", "POSIX", "C.UTF-8", an empty name and anything that is not a language give
// "en". Used for both the environment and --lang.
std::string languageOf(std::string_view locale);
// The language of the system: LC_ALL, then LC_MESSAGES, then LANG, the first one set, by languageOf;
// "en" when none is set.
std::string systemLanguage();
// The content folder: `given` when set, else content/ beside the executable, else the installed
// share/broadside/content, else the source tree's (a build that was never installed).
std::string findContent(const std::string& given, std::string* error);
// The default profile path: profile.db in the user's data folder. Without HOME, the account's home
// folder (or the current one) serves, and `note` says where the profile goes.
std::string defaultProfilePath(std::string* note = nullptr);
// The settings file read when none is given: settings.json in the profile's folder; "" for a profile
// that is not a file (":memory:").
std::string defaultSettingsPath(const std::string& profilePath);

// Everything one running game owns: log, store, component types and the world. Tests build one
// directly; two can run side by side.
class Session {
public:
    // Opens the store and creates the world; `error` explains a failure (content folder missing, a
    // profile path that cannot be a profile, the profile in use by another game).
    static std::unique_ptr<Session> create(const Options& options, std::string* error);

    eng::Log& log() { return *log_; }
    eng::KeyValueStore& store() { return *store_; }
    eng::World& world() { return *world_; }
    const Options& options() const { return options_; }
    bool storeIsTemporary() const { return storeIsTemporary_; }
    // Every analytics report and forced send since the last call (the console's `events`).
    eng::Json analyticsEventsSince() { return analyticsJournal_->takeSince(); }
    game::OutboxAnalytics* analytics() { return analytics_.get(); } // null when no outbox could be had
    game::HouseAdService& ads() { return *ads_; }
    // The course's scenes read ahead while one of them is shown (a frame loop calls it per shown frame).
    ScenesAhead& scenesAhead() { return scenesAhead_; }

private:
    Options options_;                           // as given at creation
    std::unique_ptr<eng::Log> log_;             // first made, last gone: everything below writes to it
    std::unique_ptr<ProfileLock> profileLock_;  // held while the profile is open; released after it closes
    std::unique_ptr<eng::KeyValueStore> store_; // the profile (or a temporary one)
    std::unique_ptr<eng::TypeRegistry> types_;  // engine and game component types
    std::unique_ptr<game::OutboxAnalytics> analytics_;        // the analytics outbox and its deliveries
    std::unique_ptr<game::AnalyticsJournal> analyticsJournal_; // the world's analytics service, in front of analytics_
    std::unique_ptr<game::HouseAdService> ads_;               // the world's advert provider; outlives the world
    std::unique_ptr<eng::World> world_;         // destroyed first; uses all of the above
    ScenesAhead scenesAhead_{courseScenes()};  // the window's frames read the course's scenes ahead
    bool storeIsTemporary_ = false; // the profile could not be opened; progress is not being saved
};

} // namespace app
