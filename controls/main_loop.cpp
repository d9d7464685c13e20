// Placeholder: the main loop is being written.
#include "controls/main_loop.h"

namespace torvel {
void runMainLoop(Pc&, WorldModel&, const AngleTables&, Caster&, int16_t&, FrameRateMeter&) {}
}  // namespace torvel
