// The periodic timer event, counted on the machine's clock.
#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/recorder.h"

namespace torvel {
namespace {

__extension__ typedef unsigned __int128 Wide;

// The clock ticks 1193182 times in 65536 seconds.
constexpr uint64_t kTickNumerator = 1193182;
constexpr uint64_t kTickDenominatorNs = 65536ull * 1000000000ull;

// The clock time of expiry number k: the first nanosecond at which
// elapsed * kTickNumerator / (kTickDenominatorNs * period) reaches k, or the
// clock's last nanosecond where that lies beyond it. k times a period's
// length in nanoseconds is at most 2^64 ns times kTickNumerator plus one
// period (below 2^85), so the product fits.
uint64_t expiryNanoseconds(const TimerEvent& t, uint64_t k) {
  const Wide scaled = static_cast<Wide>(k) * kTickDenominatorNs * t.periodTicks;
  const Wide at = t.startNanoseconds + (scaled + (kTickNumerator - 1)) / kTickNumerator;
  return at > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(at);
}

// Notes every expiry since the last look; expiries not yet delivered merge.
// Until the next expiry's time the clock is only asked whether it may have
// come: at most points of a frame it has not, and the answer is cheap.
void noteExpiries(Pc& pc) {
  TimerEvent& t = pc.timer;
  if (!pc.clock->mayHaveReached(t.nextExpiryNanoseconds)) return;
  const uint64_t now = pc.clock->nowNanoseconds();
  if (now < t.nextExpiryNanoseconds) return;
  const Wide elapsed = now - t.startNanoseconds;
  const Wide expiries =
      elapsed * kTickNumerator / (static_cast<Wide>(kTickDenominatorNs) * t.periodTicks);
  const auto count = static_cast<uint64_t>(expiries);
  if (count > t.expiriesSeen) {
    t.expiriesSeen = count;
    t.pending = true;
    t.nextExpiryNanoseconds = expiryNanoseconds(t, count + 1);
  }
}

struct RunningFlag {
  explicit RunningFlag(TimerEvent& e) : event(e) { event.running = true; }
  ~RunningFlag() { event.running = false; }
  TimerEvent& event;
};

}  // namespace

uint32_t timerPeriodTicks(int32_t seconds) {
  if (seconds < 1 || seconds > 86400) return 0;
  const auto n = static_cast<uint32_t>(seconds);
  return 18 * n + (n + 2) / 5;  // n / 5 rounded, remainders 3 and 4 up
}

void startTimerEvent(Pc& pc, int32_t seconds, TimerHandler handler, void* context) {
  detail::boundary(pc, PollReason::Other);
  const uint32_t period = timerPeriodTicks(seconds);
  if (period == 0 || handler == nullptr) return;
  TimerEvent& t = pc.timer;
  t.started = true;
  t.pending = false;
  t.startNanoseconds = pc.clock->nowNanoseconds();
  t.periodTicks = period;
  t.expiriesSeen = 0;
  t.nextExpiryNanoseconds = expiryNanoseconds(t, 1);
  t.handler = handler;
  t.context = context;
}

void serviceTimer(Pc& pc) {
  TimerEvent& t = pc.timer;
  if (!t.started || t.running) return;  // never inside the handler itself
  noteExpiries(pc);
  while (t.pending) {
    t.pending = false;
    const uint64_t expiries = t.expiriesSeen;
    {
      RunningFlag flag(t);
      t.handler(t.context);
    }
    if (pc.recorder != nullptr) pc.recorder->timerDelivered(pc, expiries);
    noteExpiries(pc);  // an expiry during the handler follows at once
  }
}

}  // namespace torvel
