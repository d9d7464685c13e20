// Placeholder: the world loader is being written.
#include "world/loader.h"

namespace torvel {
void loadWorld(Pc&, WorldModel&, const char*) {}
WorldLoadVerdict readWorldFile(Pc&, WorldModel&, const char*, std::string*) {
  return WorldLoadVerdict::Refused;
}
}  // namespace torvel
