#include "game/presentation/new_line_text.h"

#include "engine/core/game_object.h"
#include "engine/render/scene_visuals.h"
#include "engine/ui/widgets.h"

namespace game {

// One pass, left to right: a backslash followed by "n" and a "*" each become one line break.
std::string breakLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*') {
            out.push_back('\n');
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The interface label is the usual caption; in-world text (ship bars) breaks the same way when an
// object carries no interface label.
void newLineText::onFirstFrame() {
    if (eng::Label* label = object().getComponent<eng::Label>()) {
        label->text = breakLines(label->text);
    } else if (eng::TextMesh* text = object().getComponent<eng::TextMesh>()) {
        text->text = breakLines(text->text);
    }
    removeSelf();
}

} // namespace game
