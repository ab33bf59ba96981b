#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>
#include <vector>

namespace game {

// The hint card shown before every match: one of its pictures at random, then after 2.4 seconds
// the level scene named by `level`. It is the only way from the hangar into a match.
class MiniTutor final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "MiniTutor";
    static void describe(eng::Describer<MiniTutor>& d);

    // Seconds the card is shown before the scene is requested (strictly more than this).
    static constexpr float kShowSeconds = 2.4f;

    std::vector<eng::ObjectRef> tutors; // alternative hint pictures, all inactive on the template
    std::string level;                  // scene to load, set by the start button

    void onFirstFrame() override;
    void onFrame() override;

private:
    float timer = 0.f;       // seconds since the card appeared
    bool refused = false;    // the scene is unknown: asked once, logged, not asked again
};

} // namespace game
