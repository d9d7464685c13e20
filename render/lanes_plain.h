// The wide caster's operations in plain vectors alone, 4 lanes a group: what
// is built where there is no x86-64 (the page), and, for the tests, here too.
// No instruction set's own operations.
#pragma once

namespace torvel::lanes {
namespace {
constexpr int N = 4;
constexpr int kRowChunk = 16;
}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_types.h"

namespace torvel::lanes {
namespace {

using basic::anyLane;
using basic::highHalf;
using basic::join;
using basic::laneBits;
using basic::laneValue;
using basic::lowHalf;
using basic::narrow;
using basic::roundSingles;
using basic::roundToInt;
using basic::selectF;
using basic::selectI;
using basic::storeBytes;
using basic::widen;
using M = I;  // lane masks as vectors
constexpr uint8_t kRowBias = 0;

}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_portable.h"

namespace torvel::lanes {
namespace {

using portable::allIn;
using portable::allLanesMask;
using portable::andGE;
using portable::andGT;
using portable::andLE;
using portable::andLT;
using portable::anyIn;
using portable::anyLaneOtherThan;
using portable::clampRows;
using portable::firstLaneIn;
using portable::floorNumerators;
using portable::highHalfAt;
using portable::lanesOf;
using portable::leastLane;
using portable::lowHalfAt;
using portable::maskOf;
using portable::maxF;
using portable::mergeF;
using portable::mergeI;
using portable::minF;
using portable::neighbours;
using portable::noLanesMask;
using portable::paintFrom;
using portable::runOn;
using portable::tangents;
using portable::wallOverCeiling;

}  // namespace
}  // namespace torvel::lanes
