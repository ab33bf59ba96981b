#include "engine/core/lifetime.h"

#include "engine/core/world.h"

namespace eng {

void Lifetime::describe(Describer<Lifetime>& d) { d.field("seconds", &Lifetime::seconds); }

// The world's delayed destroy counts frame time, so the effect's life does not depend on the
// behaviour's own frame calls (an effect parented under an inactive object still goes).
void Lifetime::onCreate() { world().destroy(objectRef(), seconds > 0.f ? seconds : 0.0001f); }

} // namespace eng
