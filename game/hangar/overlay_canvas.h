#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>

namespace game {

// The in-match overlay: its menu button opens a copy of the menu panel, the panel's buttons close it
// or leave the match. The match goes on behind the panel. Esc opens the panel, or closes the one shown.
class OverlayCanvas final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OverlayCanvas";
    static void describe(eng::Describer<OverlayCanvas>& d);

    // When leaving, the match manager's end countdown is set past its wait, so the result is saved
    // and "Reward" loaded in its next step.
    static constexpr float kLeaveCountdown = 2.51f; // seconds

    eng::ObjectRef MenuPlane;        // the menu panel as placed in the scene; kept inactive
    // The template MenuPlane was made from. Copies are made from templates, so the shown panel is a
    // fresh copy of this template placed where MenuPlane stands.
    eng::TemplateRef menuTemplate;

    void onFirstFrame() override;
    void onFrame() override;

    // The overlay buttons pass their own names: "ButtonHome", "ButtonClose" or "ButtonExit".
    void ButtonPress(const std::string& str);

    eng::ObjectRef shownMenu() const { return menuPlane; } // the copy now shown, if any

private:
    void openMenu();
    void closeMenu();
    void leaveMatch();
    void bindButtons(eng::GameObject& copy); // the copy's overlay buttons call this behaviour

    eng::ObjectRef menuPlane;  // the copy currently shown, if any
};

} // namespace game
