#include "game/services/house_ad_service.h"

#include "engine/core/game_object.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "game/services/house_ad_runner.h"

#include <algorithm>
#include <utility>

namespace game {

HouseAdSettings houseAdSettingsFrom(const eng::Settings& settings) {
    HouseAdSettings s;
    s.cardTemplate = settings.getString("ads.card", s.cardTemplate);
    s.loadSeconds = std::clamp(settings.getFloat("ads.loadSeconds", s.loadSeconds), 0.f, 600.f);
    s.failLoads = settings.getString("ads.failLoads", "false") == "true";
    return s;
}

class HouseAdService::Advert : public InterstitialAd {
public:
    enum class State { Idle, Loading, Loaded, Showing };

    Advert(HouseAdService& owner, std::string unit) : owner_(owner), unit_(std::move(unit)) {}

    void load(const AdRequest&) override { owner_.startLoad(*this); }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override { owner_.show(*this); }
    const std::string& unitId() const override { return unit_; }

    void fire(Note note, const std::string& message) {
        const AdEventArgs args{message};
        switch (note) {
        case Note::Loaded: notify(OnAdLoaded, args); break;
        case Note::Failed: notify(OnAdFailedToLoad, args); break;
        case Note::Opened: notify(OnAdOpened, args); break;
        case Note::Closed: notify(OnAdClosed, args); break;
        }
    }

    State state = State::Idle; // where this advert is in its load / show cycle
    float loadTimer = 0.f;     // seconds until the running load completes
    eng::ObjectRef card;       // the card on screen while showing

private:
    HouseAdService& owner_; // outlives every advert it made (it outlives the world that holds them)
    std::string unit_;      // advert unit identifier
};

HouseAdService::HouseAdService(eng::World& world, HouseAdSettings settings)
    : world_(world), settings_(std::move(settings)) {
    world_.setService<AdService>(this);
    world_.setService<HouseAdService>(this);
}

HouseAdService::~HouseAdService() = default;

void HouseAdService::ensureRunner() {
    if (runner_) return;
    runner_ = world_.createObject(kRunnerName);
    if (eng::GameObject* g = runner_.get()) g->addComponent<HouseAdRunner>();
    world_.keepAcrossScenes(runner_);
}

void HouseAdService::initialize(std::function<void()> onComplete) {
    ensureRunner();
    if (onComplete) initDone_.push_back(std::move(onComplete));
}

std::shared_ptr<InterstitialAd> HouseAdService::createInterstitial(const std::string& unitId) {
    auto advert = std::make_shared<Advert>(*this, unitId);
    adverts_.push_back(advert);
    return advert;
}

void HouseAdService::startLoad(Advert& advert) {
    // The card on screen is this advert; a new one loads once it has been closed.
    if (advert.state == Advert::State::Showing) return;
    ensureRunner();
    advert.state = Advert::State::Loading;
    advert.loadTimer = settings_.loadSeconds;
    ++loadsStarted_;
}

void HouseAdService::finishLoad(Advert& advert) {
    std::string why;
    if (settings_.failLoads) {
        why = "no house advert available";
    } else {
        std::string error;
        if (!world_.templates().findTemplate(settings_.cardTemplate, &error)) why = "house advert card missing: " + error;
    }
    if (why.empty()) {
        advert.state = Advert::State::Loaded;
        advert.fire(Note::Loaded, {});
    } else {
        advert.state = Advert::State::Idle;
        advert.fire(Note::Failed, why);
    }
}

void HouseAdService::show(Advert& advert) {
    if (advert.state != Advert::State::Loaded) return;
    const eng::ObjectRef card = world_.instantiate(eng::TemplateRef{settings_.cardTemplate});
    if (!card) {
        // The content changed under a loaded advert: this one is spent, the manager loads another.
        advert.state = Advert::State::Idle;
        queue(advert, Note::Failed, "house advert card could not be shown");
        return;
    }
    // The card stays over a scene change until the player closes it.
    world_.keepAcrossScenes(card);
    advert.card = card;
    advert.state = Advert::State::Showing;
    queue(advert, Note::Opened);
}

void HouseAdService::close(Advert& advert) {
    world_.destroy(advert.card);
    advert.card.reset();
    advert.state = Advert::State::Idle;
    queue(advert, Note::Closed);
}

void HouseAdService::cardClosed(eng::ObjectRef card) {
    for (const auto& advert : liveAdverts())
        if (advert->state == Advert::State::Showing && advert->card == card) {
            close(*advert);
            return;
        }
    world_.destroy(card); // a card no advert knows of (copied by hand): just take it away
}

eng::ObjectRef HouseAdService::shownCard() const {
    for (const auto& weak : adverts_)
        if (const auto advert = weak.lock())
            if (advert->state == Advert::State::Showing && advert->card) return advert->card;
    return {};
}

void HouseAdService::queue(Advert& advert, Note note, std::string message) {
    for (const auto& weak : adverts_)
        if (const auto a = weak.lock(); a.get() == &advert) {
            pending_.push_back(Pending{a, note, std::move(message)});
            return;
        }
}

void HouseAdService::deliver(const Pending& p) {
    if (const auto advert = p.advert.lock()) advert->fire(p.note, p.message);
}

std::vector<std::shared_ptr<HouseAdService::Advert>> HouseAdService::liveAdverts() {
    std::vector<std::shared_ptr<Advert>> live;
    std::erase_if(adverts_, [](const std::weak_ptr<Advert>& w) { return w.expired(); });
    for (const auto& weak : adverts_)
        if (auto advert = weak.lock()) live.push_back(std::move(advert));
    return live;
}

void HouseAdService::tick(float dt) {
    // Handlers may load, show or make adverts: everything they start is handled on a later frame.
    const std::vector<std::function<void()>> done = std::exchange(initDone_, {});
    for (const auto& callback : done) callback();
    const std::vector<Pending> due = std::exchange(pending_, {});
    for (const Pending& p : due) deliver(p);

    for (const auto& advert : liveAdverts()) {
        if (advert->state == Advert::State::Loading) {
            advert->loadTimer -= dt;
            if (advert->loadTimer <= 0.f) finishLoad(*advert);
        } else if (advert->state == Advert::State::Showing && !advert->card) {
            // Someone removed the card without the close button: the advert is over all the same.
            advert->state = Advert::State::Idle;
            advert->fire(Note::Closed, {});
        }
    }
}

} // namespace game
