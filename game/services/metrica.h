#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>

namespace game {

// The game's analytics reports, on the start-up object "Analytics" that survives every scene load.
// Other behaviours find it by that object's name; each report goes to the world's analytics service
// and quietly nowhere when there is none. Its first frame also leaves the start-up scene for the
// hangar.
class Metrica final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Metrica";
    static void describe(eng::Describer<Metrica>& d);

    void onFirstFrame() override;

    // "level_start", then a forced send. `level_number` is unused (callers pass 0).
    void level_start(int32_t level_number, const std::string& level_name, int32_t level_count);
    // "level_finish", then a forced send: the level_start parameters, then the result, the progress
    // (100 for a win whatever `progress` says), the seconds played and the continues.
    void level_finish(int32_t level_number, const std::string& level_name, int32_t level_count,
                      const std::string& winlose, int32_t progress, int32_t timer, int32_t continues);
    // "skin_unlock" with the four values in this order; no forced send, the next one carries it.
    void skin_unlock(const std::string& skin_type, const std::string& skin_name, const std::string& skin_rarity,
                     const std::string& unlock_type);
};

} // namespace game
