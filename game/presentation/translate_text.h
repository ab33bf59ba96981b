#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>

namespace game {

// Writes the text of `key` from the text table, in the system language (English where the table has
// none for it), into its label once on creation, its line markers turned into line breaks. An
// unknown key leaves the scene's default text and says so in the log. The scenes' labels use this;
// translateLanguages remains for content that carries its translations on the object itself.
class translateText : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "translateText";
    static void describe(eng::Describer<translateText>& d) {
        d.field("key", &translateText::key).field("canvass", &translateText::canvass);
    }
    void onCreate() override;

    std::string key;      // entry of the text table ("menu.battle")
    bool canvass = false; // true: write to the interface Label; false: to the in-world TextMesh
};

} // namespace game
