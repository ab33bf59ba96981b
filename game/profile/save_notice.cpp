/*
 * Watches the world's store each frame, retries unsaved values and shows a timed notice when the
 * store's problem count changes. onCreate() lets one instance claim the role, and only that one
 * works in onFrame(). show() sets the label and the timer together, so the text and shownFor stay
 * in step.
 */
#include "game/profile/save_notice.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"

namespace game {

void SaveNotice::describe(eng::Describer<SaveNotice>& d) {
    d.field("label", &SaveNotice::label);
    d.field("showSeconds", &SaveNotice::showSeconds);
    d.field("retrySeconds", &SaveNotice::retrySeconds);
    d.field("textDiskFull", &SaveNotice::textDiskFull);
    d.field("textLocked", &SaveNotice::textLocked);
    d.field("textReadOnly", &SaveNotice::textReadOnly);
    d.field("textFailed", &SaveNotice::textFailed);
}

void SaveNotice::onCreate() {
    // The claim lives in the world's objects, not in process-wide state.
    for (const eng::ObjectRef& ref : world().allObjectsIncludingInactive()) {
        eng::GameObject* g = ref.get();
        if (!g) continue;
        // Only a claimed notice counts as a rival, so the first one created finds none and stays,
        // whatever order the objects are listed in.
        for (SaveNotice* other : g->getComponents<SaveNotice>())
            if (other != this && other->claimed) {
                world().destroy(objectRef());
                return;
            }
    }
    claimed = true;
    world().keepAcrossScenes(objectRef());
    show("");
}

void SaveNotice::show(const std::string& text) {
    if (eng::GameObject* g = label.get())
        if (auto* l = g->getComponent<eng::Label>()) l->text = text;
    // Empty text stops the timer at -1; other text starts it at 0.
    shownFor = text.empty() ? -1.f : 0.f;
    if (!text.empty()) world().log().line("notice: " + text);
}

void SaveNotice::onFrame() {
    if (!claimed) return;
    eng::KeyValueStore& store = world().store();
    const float dt = world().time().frame;
    sinceRetry += dt;
    // sinceRetry also grows while nothing is unsaved, so the first try after trouble begins may
    // come at once; later ones wait retrySeconds.
    if (store.unsavedCount() > 0 && sinceRetry >= retrySeconds) {
        sinceRetry = 0.f;
        store.retryUnsaved();
    }
    // Compares counts, not kinds, so the same kind of problem is announced again when the count
    // moves. Each show() returns at once, leaving the new notice's timer to start with the next
    // frame.
    if (store.problemCount() != seenProblems) {
        seenProblems = store.problemCount();
        switch (store.saveProblem()) {
        case eng::KeyValueStore::SaveProblem::None: break;
        case eng::KeyValueStore::SaveProblem::DiskFull: show(textDiskFull); return;
        case eng::KeyValueStore::SaveProblem::Locked: show(textLocked); return;
        case eng::KeyValueStore::SaveProblem::ReadOnly: show(textReadOnly); return;
        case eng::KeyValueStore::SaveProblem::Failed: show(textFailed); return;
        }
    }
    if (shownFor < 0.f) return;
    shownFor += dt;
    if (shownFor > showSeconds) show("");
}

} // namespace game
