// Placeholder: the tables are being written.
#include "render/tables.h"

namespace torvel {
void buildTables(AngleTables&) {}
}  // namespace torvel
