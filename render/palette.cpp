// Placeholder: the palette loader is being written.
#include "render/palette.h"

namespace torvel {
void loadPalette(Pc&, const char*) {}
}  // namespace torvel
