#pragma once
// Work a layer above the core adds to every world's frame, so that the core itself needs nothing from
// those layers: the renderer's visibility pass, the profile store's quiet-moment checkpoint. A world
// makes one of each registered kind (TypeRegistry::addWorldPass) when it is built and owns it.
namespace eng {

class Component;
class World;

class WorldPass {
public:
    virtual ~WorldPass() = default;
    // A component was attached to an object of the world (after the world's own lists took it).
    virtual void attached(Component& component) { (void)component; }
    // A component was destroyed on its own (already marked), its object living on. Not called for the
    // components of a destroyed object, which are all marked with it.
    virtual void detached(Component& component) { (void)component; }
    // Step 6 of the frame, after the delayed destroys.
    virtual void visibility(World& world) { (void)world; }
    // Step 7, before memory is freed: drop every component marked destroyed (Component::destroyed()).
    virtual void sweep() {}
    // A scene has just been loaded and its objects created.
    virtual void sceneLoaded(World& world) { (void)world; }
};

} // namespace eng
