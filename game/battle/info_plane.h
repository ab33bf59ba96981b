#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>
#include <vector>

namespace game {

// A short coloured notice: the banner unfolds vertically, stays open for about 1.4 seconds, then
// closes at once. The menu keeps one on the scene object "InfoText".
class InfoPlane final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "InfoPlane";
    static void describe(eng::Describer<InfoPlane>& d);

    eng::ObjectRef t_info;                 // the banner's label
    std::vector<eng::Color> ColorTemplate; // text colours, by index
    float speed = 5.f;                     // opening speed, vertical scale per second

    void onFrame() override;

    // Shows txt in colour ColorTemplate[clr] and opens the banner from closed. A colour index outside
    // ColorTemplate keeps the label's present colour.
    void ShowText(const std::string& txt, int32_t clr);

private:
    bool doit = false;   // the banner is opening
    float cordY = 0.f;   // vertical scale while opening, 0..1
    float timer = 0.f;   // seconds shown since fully open; 0 = not counting
};

} // namespace game
