// The palette file: 256 entries of red, green and blue, written into the
// adapter's colour table.
#pragma once

#include "platform/pc.h"

namespace torvel {

void loadPalette(Pc& pc, const char* name);

}  // namespace torvel
