#include "game/presentation/del_parent_null.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/battle/game_manager.h"

namespace game {

namespace {

constexpr int kLevelsUp = 3; // the watched ancestor: parent of the parent of the parent

// The ancestor `levels` up from `object`, or an empty reference when the tree is not that deep.
eng::ObjectRef ancestor(const eng::GameObject& object, int levels) {
    eng::ObjectRef at = object.transform().parent();
    for (int i = 1; i < levels && at; ++i) at = at->transform().parent();
    return at;
}

} // namespace

void DelParentNull::onFirstFrame() {
    const GameManager* gm = world().findComponent<GameManager>("GameManager");
    if (gm && !gm->GameScene) {
        world().destroy(objectRef()); // hangar models do not carry battle-only parts
        return;
    }
    // Placed too shallow there is no such ancestor: the reference set on the scene, if any, is kept.
    if (eng::ObjectRef up = ancestor(object(), kLevelsUp)) prn = up;
}

// An empty reference watches nothing; one that named an object and now reads absent means it is gone.
void DelParentNull::onFrame() {
    if (!prn.empty() && !prn.alive()) world().destroy(objectRef());
}

} // namespace game
