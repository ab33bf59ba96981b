#include "game/presentation/translate_languages.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "engine/ui/widgets.h"
#include "game/presentation/new_line_text.h"

namespace game {

// The translation for a two-letter system language; null for a language without one.
const std::string* translateLanguages::translationFor(const std::string& language) const {
    if (language == "ru") return &rus;
    if (language == "ar") return &Oman;
    if (language == "fr") return &France;
    if (language == "vi") return &Vietnam;
    if (language == "pt") return &Brazil;
    return nullptr;
}

// Any other language, or an empty translation, keeps the scene's default text untouched, markers and
// all: those are left to newLineText where a label needs them.
void translateLanguages::onCreate() {
    const std::string* chosen = translationFor(world().language());
    if (!chosen || chosen->empty()) return;
    std::string* text = nullptr;
    if (canvass) {
        if (eng::Label* label = object().getComponent<eng::Label>()) text = &label->text;
    } else {
        if (eng::TextMesh* mesh = object().getComponent<eng::TextMesh>()) text = &mesh->text;
    }
    if (text) *text = breakLines(*chosen);
}

} // namespace game
