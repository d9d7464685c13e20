// Placeholder: movement is being written.
#include "world/movement.h"

namespace torvel {
void turnViewer(WorldModel&, int16_t) {}
void moveViewer(WorldModel&, const AngleTables&, int16_t) {}
}  // namespace torvel
