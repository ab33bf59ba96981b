#pragma once
// The advert service as the game sees it: initialise, create an interstitial for an advert unit,
// load it with a request, ask whether it is loaded, show it, and hear back through four
// notifications. One service per world, reached with world.service<AdService>().
//
// Notifications arrive on the frame-loop thread, never from inside the call that caused them, so a
// handler may call load() or show() again without recursion.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// What a load asks for. The default request asks for any advert.
struct AdRequest {
    std::vector<std::string> keywords; // targeting hints; none by default
};

// What a notification carries.
struct AdEventArgs {
    std::string message; // why a load failed; empty otherwise
};

class InterstitialAd {
public:
    using Handler = std::function<void(InterstitialAd& sender, const AdEventArgs& args)>;

    virtual ~InterstitialAd() = default;

    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Shows the loaded advert full-screen; nothing when none is loaded.
    virtual void show() = 0;
    // The advert unit this object requests adverts for.
    virtual const std::string& unitId() const = 0;

    // Subscriptions: one handler each; assigning again replaces it.
    Handler OnAdLoaded;       // a load completed; isLoaded() is now true
    Handler OnAdFailedToLoad; // a load failed; args.message says why
    Handler OnAdOpened;       // the advert covers the screen
    Handler OnAdClosed;       // the player closed it; a new load is needed for the next one

protected:
    // Calls a handler through a copy, so a handler that re-subscribes does not destroy itself mid-call.
    void notify(const Handler& handler, const AdEventArgs& args) {
        if (const Handler h = handler) h(*this, args);
    }
};

class AdService {
public:
    virtual ~AdService() = default;

    // Starts the service; `onComplete` runs once it is ready (from a later frame).
    virtual void initialize(std::function<void()> onComplete) = 0;
    // A new interstitial object for `unitId`; it can be loaded and shown many times.
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
};

} // namespace game
