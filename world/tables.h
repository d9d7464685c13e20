// The angle unit (1280 steps a turn) and the lookup tables built at start-up.
#pragma once

namespace torvel {

constexpr float kPi = 3.141592f;
constexpr int kAngleSteps = 1280;

struct AngleTables {
  float sinTable[kAngleSteps + 1] = {};
  float cosTable[kAngleSteps + 1] = {};
  float tanTable[kAngleSteps + 1] = {};
  float columnOffsetTable[320] = {};  // slot i + 160 holds the offset of column i

  float columnOffset(int column) const { return columnOffsetTable[column + 160]; }
};

void buildTables(AngleTables& tables);

}  // namespace torvel
