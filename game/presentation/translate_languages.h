#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>

namespace game {

// Replaces its label's default text, once on creation, with the translation for the system language
// when it has one, its line markers turned into line breaks.
class translateLanguages final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "translateLanguages";
    static void describe(eng::Describer<translateLanguages>& d) {
        d.field("rus", &translateLanguages::rus)
            .field("Oman", &translateLanguages::Oman)
            .field("France", &translateLanguages::France)
            .field("Vietnam", &translateLanguages::Vietnam)
            .field("Brazil", &translateLanguages::Brazil)
            .field("canvass", &translateLanguages::canvass);
    }
    void onCreate() override;

    std::string rus;     // Russian text; "*" marks a line break; empty keeps the default
    std::string Oman;    // Arabic text
    std::string France;  // French text
    std::string Vietnam; // Vietnamese text
    std::string Brazil;  // Portuguese text
    bool canvass = false; // true: write to the interface Label; false: to the in-world TextMesh

private:
    const std::string* translationFor(const std::string& language) const;
};

} // namespace game
