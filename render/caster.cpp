// Placeholder: the caster is being written.
#include "render/caster.h"

namespace torvel {
void renderFrame(Pc&, WorldModel&, const AngleTables&, Caster&, int16_t) {}
}  // namespace torvel
