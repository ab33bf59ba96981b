#include "game/services/ads_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>

namespace game {

void AdsManager::describe(eng::Describer<AdsManager>& d) {
    d.field("interId", &AdsManager::interId);
    d.field("firstRetrySeconds", &AdsManager::firstRetrySeconds);
    d.field("maxRetrySeconds", &AdsManager::maxRetrySeconds);
    d.op("loadInter", &AdsManager::loadInter);
    d.op("showInter", &AdsManager::showInter);
}

AdsManager* AdsManager::instance(eng::World& world) {
    // Few objects, asked rarely (a manager's creation, an advert trigger): a scan keeps the claim in
    // the world itself rather than in process-wide state.
    for (const eng::ObjectRef& ref : world.allObjectsIncludingInactive()) {
        eng::GameObject* g = ref.get();
        if (!g) continue;
        for (AdsManager* m : g->getComponents<AdsManager>())
            if (m->claimed) return m;
    }
    return nullptr;
}

void AdsManager::onCreate() {
    if (instance(world())) {
        world().destroy(objectRef());
        return;
    }
    claimed = true;
    world().keepAcrossScenes(objectRef());
}

void AdsManager::onFirstFrame() {
    if (!claimed) return;
    AdService* ads = world().service<AdService>();
    if (!ads) return;
    ads->initialize([] {});
    RequestInterstitial();
}

void AdsManager::RequestInterstitial() {
    AdService* ads = world().service<AdService>();
    if (!ads || interstitial) return;
    interstitial = ads->createInterstitial(unitId());
    if (!interstitial) return;
    // The handlers reach this manager through a reference that reads absent once it is gone.
    const eng::CompRef<AdsManager> self(this);
    interstitial->OnAdLoaded = [self](InterstitialAd& s, const AdEventArgs& a) {
        if (AdsManager* m = self.get()) m->InterHandleOnAdLoaded(s, a);
    };
    interstitial->OnAdFailedToLoad = [self](InterstitialAd& s, const AdEventArgs& a) {
        if (AdsManager* m = self.get()) m->InterHandleOnAdFailedToLoad(s, a);
    };
    interstitial->OnAdOpened = [self](InterstitialAd& s, const AdEventArgs& a) {
        if (AdsManager* m = self.get()) m->InterHandleOnAdOpened(s, a);
    };
    interstitial->OnAdClosed = [self](InterstitialAd& s, const AdEventArgs& a) {
        if (AdsManager* m = self.get()) m->InterHandleOnAdClosed(s, a);
    };
    loadInter();
}

float AdsManager::nextRetryDelay() const {
    // NaN or nonsense from the scene falls back to the defaults rather than to no wait at all.
    const float first = firstRetrySeconds >= kMinRetrySeconds ? firstRetrySeconds : kFirstRetrySeconds;
    return retryDelay >= kMinRetrySeconds ? retryDelay : first;
}

std::string AdsManager::unitId() const {
    std::string unit = world().settings().getString(kUnitSetting, interId);
    return unit.empty() ? std::string(kDefaultUnit) : unit;
}

void AdsManager::onFrame() {
    if (!(retryTimer > 0.f)) return;
    retryTimer -= world().time().frame;
    if (retryTimer > 0.f) return;
    retryTimer = 0.f;
    loadInter();
}

void AdsManager::loadInter() {
    if (interstitial) interstitial->load(AdRequest{});
}

void AdsManager::showInter() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void AdsManager::InterHandleOnAdLoaded(InterstitialAd&, const AdEventArgs&) {
    retryDelay = -1.f; // the next failure waits the first wait again
    world().log().line("HandleAdLoaded event received");
}

void AdsManager::InterHandleOnAdFailedToLoad(InterstitialAd&, const AdEventArgs&) {
    retryTimer = nextRetryDelay();
    // A cap below the first wait (or NaN) from the scene: the default cap, never unbounded doubling.
    const float cap = maxRetrySeconds >= retryTimer ? maxRetrySeconds : std::max(kMaxRetrySeconds, retryTimer);
    retryDelay = std::min(retryTimer * 2.f, cap);
}

void AdsManager::InterHandleOnAdOpened(InterstitialAd&, const AdEventArgs&) {
    world().log().line("HandleAdOpened event received");
}

void AdsManager::InterHandleOnAdClosed(InterstitialAd&, const AdEventArgs&) {
    world().log().line("HandleAdClosed event received");
    loadInter();
}

} // namespace game
