#include "game/hangar/mini_tutor.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/hangar/hangar_common.h"

namespace game {

void MiniTutor::describe(eng::Describer<MiniTutor>& d) {
    d.field("tutors", &MiniTutor::tutors);
    d.field("timer", &MiniTutor::timer);
    d.field("level", &MiniTutor::level);
    d.field("refused", &MiniTutor::refused);
}

void MiniTutor::onFirstFrame() {
    if (tutors.empty()) return;
    const int32_t i = world().random().range(0, hangar::countOf(tutors.size()));
    if (eng::GameObject* g = tutors[static_cast<size_t>(i)].get()) g->setActive(true);
}

void MiniTutor::onFrame() {
    timer += world().time().frame;
    if (!(timer > kShowSeconds) || refused) return;
    // Asked again every frame until the scene changes, unless the scene does not exist: that is
    // logged by the request itself, once.
    if (!world().loadScene(level)) refused = true;
}

} // namespace game
