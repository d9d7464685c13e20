// Placeholder: the world loader is being written.
#include "world/loader.h"

namespace torvel {
void loadWorld(Pc&, WorldModel&, const char*) {}
}  // namespace torvel
