#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "engine/core/types.h"

#include <string>

namespace game {

// On an interface object that stays active: shows its panel (a child, hidden otherwise) with a line of
// text for `holdSeconds`, then fades the panel out over `fadeSeconds` and hides it. The kill banner
// and the card shown when the player's ship sinks are two of these.
class FeedbackBanner final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "FeedbackBanner";
    static void describe(eng::Describer<FeedbackBanner>& d);

    eng::ObjectRef panel;       // the panel shown (an Image), a child of this object
    eng::ObjectRef label;       // the Label that carries the text, under the panel
    float holdSeconds = 2.f;    // seconds shown fully
    float fadeSeconds = 0.4f;   // seconds of fading after that

    void onFirstFrame() override;
    void onFrame() override;

    void Show(const std::string& text); // shows `text`, restarting the hold
    bool shown() const;                 // the panel is showing (fading included)
    std::string text() const;           // the text last shown

private:
    void setAlpha(float share);         // panel and text at `share` of their own opacity

    float shownFor = -1.f;              // seconds since Show; below 0 while hidden
    eng::Color panelColor{1.f};         // the panel's own colour
    eng::Color labelColor{1.f};         // the text's own colour
    bool colorsTaken = false;           // the two colours above are read from the content
};

} // namespace game
