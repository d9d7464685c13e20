// The keyboard's type-ahead buffer and the mouse's motion counters.
#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/recorder.h"

namespace torvel {

void keyPressed(Pc& pc, KeyCode code) {
  KeyBuffer& k = pc.keys;
  // Counted before the early return below, so a lone Shift or a press dropped by a full buffer
  // still moves the count.
  ++k.pressCount;
  if (code.empty() || k.count >= kKeyBufferSize) return;  // a full buffer drops the code
  // With head 14 and count 3, the code goes to slot 17 % 16 = 1.
  k.codes[(k.head + k.count) % kKeyBufferSize] = code;
  ++k.count;
}

KeyCode readKeyNoWait(Pc& pc) {
  // Runs before the buffer is looked at, so a key the backend delivers in this poll can be
  // returned at once.
  detail::boundary(pc, PollReason::KeyRead);
  KeyBuffer& k = pc.keys;
  KeyCode code;
  if (k.count > 0) {
    code = k.codes[k.head];
    k.head = static_cast<uint8_t>((k.head + 1) % kKeyBufferSize);
    --k.count;
  }
  if (pc.recorder != nullptr) pc.recorder->keyRead(pc, code);
  return code;
}

void waitForKeyPress(Pc& pc) {
  const uint32_t before = pc.keys.pressCount;
  detail::boundary(pc, PollReason::Waiting);
  // Testing for a difference still works when the count wraps. The key's code stays in the buffer
  // for a later readKeyNoWait.
  while (pc.keys.pressCount == before) {
    detail::awaitInput(pc);
    serviceTimer(pc);
  }
  if (pc.recorder != nullptr) pc.recorder->keyWaitEnded(pc);
}

void addMouseMotion(Pc& pc, int32_t horizontal, int32_t vertical) {
  // Counters wrap at 16 bits, as the driver's registers do.
  pc.mouse.horizontal = static_cast<int16_t>(static_cast<uint16_t>(
      static_cast<uint16_t>(pc.mouse.horizontal) + static_cast<uint32_t>(horizontal)));
  pc.mouse.vertical = static_cast<int16_t>(static_cast<uint16_t>(
      static_cast<uint16_t>(pc.mouse.vertical) + static_cast<uint32_t>(vertical)));
}

MouseMotion readMouseMotion(Pc& pc) {
  // Told before the boundary, so that a timer event delivered there is recorded for the following
  // pass.
  if (pc.recorder != nullptr) pc.recorder->mouseReadBegins(pc);
  detail::boundary(pc, PollReason::MouseRead);
  MouseCounters& m = pc.mouse;
  MouseMotion motion;
  if (m.present) {
    motion = MouseMotion{m.horizontal, m.vertical};
    m.horizontal = 0;
    m.vertical = 0;
  }
  if (pc.recorder != nullptr) pc.recorder->mouseRead(pc, motion);
  return motion;
}

}  // namespace torvel
