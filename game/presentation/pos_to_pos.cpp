#include "game/presentation/pos_to_pos.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace game {

// Leaving the parent is what frees the marker from the parent's turning; its world placement stays.
void PosToPos::onFirstFrame() {
    prt = transform().parent();
    transform().setParent({}, true);
}

void PosToPos::onFrame() {
    const eng::GameObject* followed = prt.get();
    if (!followed) {
        removeSelf(); // the marker stays where it last was
        return;
    }
    transform().setPosition(followed->transform().position());
}

} // namespace game
