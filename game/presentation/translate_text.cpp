/*
 * Looks up one key in the world's text table on creation and writes the result, line markers
 * broken, into the one text component that canvass selects.
 */
#include "game/presentation/translate_text.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "engine/ui/widgets.h"
#include "game/presentation/new_line_text.h"

namespace game {

void translateText::onCreate() {
    eng::World& w = world();
    const std::string* chosen = w.texts().find(key, w.language());
    if (!chosen) {
        w.log().line("translateText on " + object().name() + ": no text '" + key + "' in the text table");
        return;
    }
    std::string* text = nullptr;
    if (canvass) {
        if (eng::Label* label = object().getComponent<eng::Label>()) text = &label->text;
    } else {
        if (eng::TextMesh* mesh = object().getComponent<eng::TextMesh>()) text = &mesh->text;
    }
    // Still null if the object lacks the component canvass asks for; nothing is written then.
    if (text) *text = breakLines(*chosen);
}

} // namespace game
