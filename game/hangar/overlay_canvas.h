#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>
#include <vector>

namespace game {

// The in-match overlay: its menu button (or Esc, or the gamepad's Start) opens a copy of the menu
// panel, the pause menu; the panel's buttons resume the match or leave it, and it carries the music
// and effects levels. While a copy is open the match is paused (`pauses`). Esc or Start again, and
// the panel's way back (B), resume.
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
    bool pauses = true;              // the match stands still while a copy of the panel is open
    // Text key of the exit button's caption in this scene ("" keeps the panel's own, LEAVE MATCH):
    // the tutorial match names what its exit does there.
    std::string exitCaption;

    void onFirstFrame() override;
    void onFrame() override;
    bool runsWhilePaused() const override { return true; } // it is what ends the pause

    // The overlay buttons pass their own names: "ButtonHome", "ButtonClose" or "ButtonExit".
    void ButtonPress(const std::string& str);

    eng::ObjectRef shownMenu() const { return menuPlane; } // the copy now shown, if any

private:
    void openMenu();
    void closeMenu();
    void leaveMatch();
    void bindButtons(eng::GameObject& copy); // the copy's overlay buttons call this behaviour
    void relabelExit(eng::GameObject& copy) const;
    void followShownMenus();                 // pauses exactly while some copy is open

    eng::ObjectRef menuPlane;  // the copy currently shown, if any
    std::vector<eng::ObjectRef> openCopies; // every copy opened and not yet gone, oldest first
    bool pausing = false;      // this overlay has paused the world
};

} // namespace game
