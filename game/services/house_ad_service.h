#pragma once
// The advert provider of the desktop game: a house advert, a full-screen card for our own game built
// from a content template when shown. Loading takes a moment, as a network advert would, and can be
// made to fail (a setting) so the game's retry path runs for real.
//
// It lives beside the world (created after it, destroyed after it) and is driven from the world's
// frame by a small surviving object ("HouseAds", behaviour HouseAdRunner) made on initialise, so its
// notifications arrive on later frames like any provider's.
#include "engine/core/handle.h"
#include "game/services/ad_service.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Settings;
class World;
}

namespace game {

struct HouseAdSettings {
    std::string cardTemplate = "HouseAd"; // content template of the card shown
    float loadSeconds = 0.5f;             // a load completes this long after it was asked for
    bool failLoads = false;               // every load fails ("no advert available")
};

// The run settings "ads.card" (template), "ads.loadSeconds" and "ads.failLoads" (true / false) over
// the defaults above.
HouseAdSettings houseAdSettingsFrom(const eng::Settings& settings);

class HouseAdService : public AdService {
public:
    // Name of the object that drives the provider each frame.
    static constexpr const char* kRunnerName = "HouseAds";

    // Registers itself in `world` as its AdService (and as itself, for the runner and the card).
    // Must outlive the world's frames: create it after the world and destroy it after the world.
    HouseAdService(eng::World& world, HouseAdSettings settings);
    ~HouseAdService() override;
    HouseAdService(const HouseAdService&) = delete;
    HouseAdService& operator=(const HouseAdService&) = delete;

    void initialize(std::function<void()> onComplete) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;

    // Loads from now on fail (true) or succeed again (false).
    void setFailLoads(bool fail) { settings_.failLoads = fail; }
    const HouseAdSettings& settings() const { return settings_; }

    // One frame of `dt` seconds: completes initialisation and due loads, notices cards gone. Called by
    // the runner object.
    void tick(float dt);
    // The card `card` was closed by the player (its close button).
    void cardClosed(eng::ObjectRef card);
    // The card on screen, absent when none is shown.
    eng::ObjectRef shownCard() const;
    uint64_t loadsStarted() const { return loadsStarted_; } // every load asked of any advert since start

private:
    class Advert;
    friend class Advert;

    // Which notification a queued delivery makes.
    enum class Note { Loaded, Failed, Opened, Closed };
    struct Pending {
        std::weak_ptr<Advert> advert; // the sender; skipped if its owner let it go meanwhile
        Note note = Note::Loaded;
        std::string message;          // for Failed: why
    };

    void ensureRunner();                  // the driving object exists (made again if destroyed)
    void startLoad(Advert& advert);
    void show(Advert& advert);
    void finishLoad(Advert& advert);
    void close(Advert& advert);
    void queue(Advert& advert, Note note, std::string message = {});
    void deliver(const Pending& p);
    std::vector<std::shared_ptr<Advert>> liveAdverts(); // drops the ones let go

    eng::World& world_;                            // where cards are shown; outlived by this provider
    HouseAdSettings settings_;
    std::vector<std::weak_ptr<Advert>> adverts_;   // every advert made, while its owner keeps it
    std::vector<std::function<void()>> initDone_;  // initialisation callbacks still to run
    std::vector<Pending> pending_;                 // notifications for the next frame, in order
    eng::ObjectRef runner_;                        // the driving object
    uint64_t loadsStarted_ = 0;
};

} // namespace game
