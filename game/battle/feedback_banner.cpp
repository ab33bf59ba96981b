/*
 * Runs a timed banner from one clock, shownFor, which is negative while the banner is hidden. Show
 * zeroes the clock, and onFrame advances it through the hold and the fade, then makes it negative
 * again. Both set opacity through setAlpha, which works from colours saved by the first Show.
 */
#include "game/battle/feedback_banner.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

#include <algorithm>

namespace game {

namespace {

template <class T>
T* componentOn(const eng::ObjectRef& ref) {
    eng::GameObject* g = ref.get();
    return g ? g->getComponent<T>() : nullptr;
}

} // namespace

void FeedbackBanner::describe(eng::Describer<FeedbackBanner>& d) {
    d.field("panel", &FeedbackBanner::panel);
    d.field("label", &FeedbackBanner::label);
    d.field("holdSeconds", &FeedbackBanner::holdSeconds);
    d.field("fadeSeconds", &FeedbackBanner::fadeSeconds);
    d.op("Show", &FeedbackBanner::Show);
}

// Hidden until something happens; a Show before the first frame has already taken the colours.
void FeedbackBanner::onFirstFrame() {
    if (shownFor >= 0.f) return;
    if (eng::GameObject* p = panel.get()) p->setActive(false);
}

void FeedbackBanner::Show(const std::string& text) {
    // Saved once only: a later Show may arrive mid-fade, when the live colours are already dimmed.
    if (!colorsTaken) {
        if (const auto* image = componentOn<eng::Image>(panel)) panelColor = image->color;
        if (const auto* l = componentOn<eng::Label>(label)) labelColor = l->color;
        colorsTaken = true;
    }
    if (auto* l = componentOn<eng::Label>(label)) l->text = text;
    if (eng::GameObject* p = panel.get()) p->setActive(true);
    shownFor = 0.f;
    setAlpha(1.f);
}

void FeedbackBanner::onFrame() {
    if (shownFor < 0.f) return;
    shownFor += world().time().frame;
    const float fading = shownFor - holdSeconds;
    if (fading <= 0.f) return;
    // Tested before the division below, so a zero fadeSeconds hides the panel at once.
    if (fading >= fadeSeconds) {
        shownFor = -1.f;
        setAlpha(1.f); // hidden with its own colours, ready for the next Show
        if (eng::GameObject* p = panel.get()) p->setActive(false);
        return;
    }
    // With a 2 s hold and 0.4 s fade, 2.1 s gives 1 - 0.1 / 0.4 = 0.75.
    setAlpha(1.f - fading / fadeSeconds);
}

bool FeedbackBanner::shown() const { return shownFor >= 0.f; }

// Read from the label itself, so it survives hiding; empty without a label.
std::string FeedbackBanner::text() const {
    const auto* l = componentOn<eng::Label>(label);
    return l ? l->text : std::string();
}

void FeedbackBanner::setAlpha(float share) {
    const float s = std::clamp(share, 0.f, 1.f);
    if (auto* image = componentOn<eng::Image>(panel)) {
        image->color = panelColor;
        // Scales the saved alpha, not the current one, so per-frame calls don't compound.
        image->color.w = panelColor.w * s;
    }
    if (auto* l = componentOn<eng::Label>(label)) {
        l->color = labelColor;
        l->color.w = labelColor.w * s;
    }
}

} // namespace game
