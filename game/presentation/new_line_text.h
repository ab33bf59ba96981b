#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>

namespace game {

// Captions and translations are stored on one line: a backslash followed by "n", and "*", each mark
// a line break. Returns `text` with every marker turned into "\n".
std::string breakLines(const std::string& text);

// Turns the line markers of its label's caption into line breaks once, on its first frame, then
// removes itself; texts written to the label later are left alone.
class newLineText final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "newLineText";
    static void describe(eng::Describer<newLineText>&) {}
    void onFirstFrame() override;
    bool runsWhilePaused() const override { return true; } // only the look of a label
};

} // namespace game
