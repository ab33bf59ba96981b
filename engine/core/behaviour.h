#pragma once
#include "engine/core/component.h"

#include <cstdint>

namespace eng {

// A component with callbacks. The world calls them in the order documented in world.h:
//  onCreate      at once when the behaviour comes into being (template copy, scene load, added at run
//                time); deferred to the first activation when its object starts inactive;
//  onEnable      after onCreate and on every later (re)activation; onDisable on the way back;
//  onFirstFrame  once, before the first onFrame, never in the frame in which it was created;
//  onFrame       every frame; onPhysicsStep every fixed step (only after onFirstFrame has run);
//  onTriggerContact when a collider of its object, or one under its object's rigid body, begins to
//                touch another and one of the two is a trigger (also only after onFirstFrame);
//  onVisible / onInvisible when its object's mesh renderer enters / leaves the main camera's view;
//  onLayout      when something reads what is shown, after a frame in which it asked for it
//                (World::oweLayout); see World::layOut.
// While the world is paused (World::setPaused) only behaviours whose runsWhilePaused() is true get
// onFirstFrame and onFrame; no physics step runs for anyone.
// The defaults of onFrame and onPhysicsStep do nothing but say so, after which the world calls them no
// more: most behaviours need neither, and a large fleet's per-frame walks then skip them. An override
// therefore never calls Behaviour::onFrame or Behaviour::onPhysicsStep.
class Behaviour : public Component {
public:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onFirstFrame() {}
    virtual void onFrame() { frameUnused_ = true; }
    virtual void onPhysicsStep() { stepUnused_ = true; }
    virtual void onTriggerContact(GameObject& other) { (void)other; }
    virtual void onVisible() {}
    virtual void onInvisible() {}
    virtual void onLayout() {}
    // Menus over a paused match and services that are no part of the play (saving, adverts) say
    // true; everything that plays (ships, clocks, effects) stops while the world is paused.
    virtual bool runsWhilePaused() const { return false; }

    // Destroys this behaviour (not its object); no callback of it runs after this.
    void removeSelf();

    bool isBehaviour() const override { return true; }
    bool created() const { return created_; }
    bool started() const { return started_; }

private:
    friend class World;
    friend class GameObject;
    bool created_ = false;       // onCreate has run
    bool started_ = false;       // onFirstFrame has run
    bool enableNotified_ = false; // onEnable delivered and not yet undone by onDisable
    bool frameUnused_ = false;   // onFrame is the empty default: the world has stopped calling it
    bool stepUnused_ = false;    // onPhysicsStep likewise
    bool layoutOwed_ = false;    // listed for the next World::layOut
    uint64_t createdFrame = 0;   // frame number in which onCreate ran; first frame waits for a later one
};

} // namespace eng
