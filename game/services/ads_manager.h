#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "game/services/ad_service.h"

#include <memory>
#include <string>

namespace eng {
class World;
}

namespace game {

// Keeps one interstitial advert loaded and shows it on request. The first manager of a world claims
// it and survives every scene load; a later one (its scene loaded again) removes its own object at
// once, so the first keeps its loaded advert.
class AdsManager final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "AdsManager";
    static void describe(eng::Describer<AdsManager>& d);

    // The first retry of a failed load waits firstRetrySeconds; each further failure doubles the
    // wait up to maxRetrySeconds, and a successful load starts again from the first. An advert that
    // cannot load (offline, no fill) is thus asked for a few times a minute at most, never in a
    // tight loop. These are the defaults; the scene may set others.
    static constexpr float kFirstRetrySeconds = 2.f;
    static constexpr float kMaxRetrySeconds = 60.f;
    // Shortest wait honoured, whatever the scene says: a zero would bring the tight loop back.
    static constexpr float kMinRetrySeconds = 0.1f;

    // The world's living manager: the one that claimed it; nullptr when there is none.
    static AdsManager* instance(eng::World& world);

    // The run setting that names the advert unit; unset, the scene's `interId` is used, and with
    // neither the game's own house unit.
    static constexpr const char* kUnitSetting = "ads.interstitialUnit";
    static constexpr const char* kDefaultUnit = "broadside-house-interstitial";

    // The advert unit adverts are requested for: the run setting, else `interId`, else kDefaultUnit.
    std::string unitId() const;

    std::string interId; // advert unit identifier under which adverts are requested, set on the scene
    float firstRetrySeconds = kFirstRetrySeconds; // wait after the first failed load, seconds
    float maxRetrySeconds = kMaxRetrySeconds;     // longest wait between retries, seconds

    void onCreate() override;
    void onFirstFrame() override;
    bool runsWhilePaused() const override { return true; } // a service, not play
    void onFrame() override;

    void loadInter(); // loads the advert with a default request
    void showInter(); // shows the advert when one is loaded; otherwise nothing

    void InterHandleOnAdLoaded(InterstitialAd& sender, const AdEventArgs& args);
    void InterHandleOnAdFailedToLoad(InterstitialAd& sender, const AdEventArgs& args);
    void InterHandleOnAdOpened(InterstitialAd& sender, const AdEventArgs& args);
    void InterHandleOnAdClosed(InterstitialAd& sender, const AdEventArgs& args);

    bool isInstance() const { return claimed; }
    float nextRetryDelay() const;                        // seconds the next failure will wait
    float retryPending() const { return retryTimer; }    // seconds until the waiting retry; 0 if none
    const InterstitialAd* advert() const { return interstitial.get(); }

private:
    void RequestInterstitial(); // creates the advert object once, subscribes, loads

    std::shared_ptr<InterstitialAd> interstitial; // the one advert object; created once per world
    bool claimed = false;                        // this manager is the world's instance
    float retryDelay = -1.f;                     // seconds the next failed load waits; below 0 = the first wait
    float retryTimer = 0.f;                      // seconds left before a retry; 0 = none waiting
};

} // namespace game
