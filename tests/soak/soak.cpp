// torvel_soak: the whole program played for a long time on the headless
// backend, as a restless user would play it, with everything that must hold
// checked all along.
//
//   torvel_soak [--passes N] [--seconds S] [--seed N] [--world DIR] [--progress N]
//
// It starts the program in DIR (default: the current folder, which must hold
// tsunami.rvx and grad.pal), answers the quality prompt, presses Enter and
// plays N main-loop passes (default 200000, or $TORVEL_SOAK_PASSES), or until
// S seconds of real time have gone by, whichever comes first. Then it presses
// Escape and reads the closing screen. The input is a seeded random mix that
// changes its character every so often: keys of every kind (the ones play
// uses, ones it ignores, Shift alone, bursts that overflow the type-ahead
// buffer), mouse motion of every size (single counts, several turns, the
// 16-bit limits, motion that wraps the driver's counters) and time on the
// virtual clock (from many intervals per frame to many frames per interval).
//
// Checked at every pass: nothing allocated (operator new) after the first
// pass; the frame just drawn covers the whole screen (the screen is filled
// with a colour the caster never paints before every frame); the heading lies
// in 0 to 1280 and is where the mouse and the keys have turned it; the quality
// is the one the keys chose; the sector lies within the world and the
// position is finite. Every 65536 passes: the resident memory and the address
// space stay what they were after the warm-up. At the end: the closing
// screen's average and maximum, and the meter's counters, are what the meter's
// rules give for the frames this run counted itself between the timer events.
//
// A failure is reported on one line naming the pass and the seed, exit status
// 1; a bad argument gives exit status 2. The run is reproduced exactly by the
// same seed and number of passes.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "tests/support/counting_new.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {
namespace {

constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;
// A palette index the caster never paints: its floors and risers are entries
// 6 and 4 of a band, the ceiling 75, the walls 23 to 26.
constexpr uint8_t kUnpainted = 255;
constexpr uint64_t kMemoryEvery = 65536;
// Growth of resident memory after the warm-up that still counts as flat: the
// kernel may bring in a few more pages of code and data it had not needed.
constexpr int64_t kResidentSlackBytes = 256 * 1024;
constexpr int kTicksPerInterval = 18;

// ---- Random numbers: splitmix64, the same stream on every system ----
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  uint64_t below(uint64_t n) { return n == 0 ? 0 : next() % n; }
  int64_t between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(below(static_cast<uint64_t>(hi - lo) + 1));
  }
  bool chance(uint64_t oneIn) { return oneIn != 0 && below(oneIn) == 0; }
  // Roughly log-uniform from 1 to 2^bits.
  uint64_t spread(int bits) {
    const int b = static_cast<int>(below(static_cast<uint64_t>(bits) + 1));
    return 1 + below(uint64_t{1} << b);
  }
};

// ---- Memory of this process, read without allocating ----
struct Memory {
  int64_t residentBytes = 0;
  int64_t addressSpaceBytes = 0;
};

Memory readMemory() {
  Memory m;
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return m;
  char text[128];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return m;
  text[n] = '\0';
  unsigned long long pages = 0;
  unsigned long long resident = 0;
  if (std::sscanf(text, "%llu %llu", &pages, &resident) != 2) return m;
  const auto pageSize = static_cast<int64_t>(sysconf(_SC_PAGESIZE));
  m.addressSpaceBytes = static_cast<int64_t>(pages) * pageSize;
  m.residentBytes = static_cast<int64_t>(resident) * pageSize;
  return m;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- The rules the run is checked against ----

// A turn: the heading plus the steps in 16-bit arithmetic; a sum above 1280
// has 1280 taken off and a sum below 0 has 1280 added, as often as it takes
// (so 1280 itself stays 1280, and -1280 becomes 0).
int turnedHeading(int heading, int16_t delta) {
  int a = static_cast<int16_t>(static_cast<uint16_t>(
      static_cast<uint16_t>(static_cast<int16_t>(heading)) + static_cast<uint16_t>(delta)));
  while (a > kAngleSteps) a -= kAngleSteps;
  while (a < 0) a += kAngleSteps;
  return a;
}

// The meter's average: total / seconds rounded half to even, 0 without a
// completed second. 64-bit throughout.
int64_t meterAverage(int64_t total, int64_t seconds) {
  if (seconds <= 0) return 0;
  int64_t q = total / seconds;
  int64_t r = total % seconds;
  if (r < 0) {
    q -= 1;
    r += seconds;
  }
  if (2 * r > seconds || (2 * r == seconds && (q & 1) != 0)) q += 1;
  return q;
}

// The virtual time of the run, in whole ticks of the system clock since the
// timer event started, plus half a tick, so that an interval's end never falls
// on a reading: after t ticks, t / 18 intervals have ended.
uint64_t nanosecondsAtTicks(uint64_t ticks) {
  __extension__ typedef unsigned __int128 Wide;
  // (ticks + 1/2) * 65536 / 1193182 seconds.
  const Wide numerator = static_cast<Wide>(2 * ticks + 1) * 65536u * 1000000000u;
  return static_cast<uint64_t>(numerator / (2u * 1193182u));
}

// ---- The player ----

struct Options {
  uint64_t passes = 200000;
  double seconds = 0;  // 0: no limit
  uint64_t seed = 1;
  const char* world = nullptr;
  uint64_t progressEvery = 0;
};

// The input styles of one phase of play.
struct Phase {
  uint64_t endsAfterPass = 0;
  uint64_t keyOneIn = 0;      // 0: no keys
  int burst = 1;              // keys per press, at most
  int mouse = 0;              // 0 none, 1 small, 2 medium, 3 turns, 4 limits, 5 all of them
  uint64_t mouseOneIn = 1;    // a motion at one pass in this many
  int walk = 0;               // 0 none, 1 forward, 2 both ways, 3 back, 4 any size
  uint64_t tickOneIn = 1;     // the clock moves at one pass in this many (0: never)
  uint64_t ticksPerMove = 1;  // by this many ticks
  uint64_t bigJumpOneIn = 0;  // now and then a jump of many intervals
};

class Player final : public Backend {
 public:
  Player(VirtualClock& clock, SystemState& state, const Options& options)
      : clock_(clock), state_(state), options_(options), random_{options.seed} {
    const int answers[] = {1, 2, 3, 7};
    answer_ = answers[random_.below(4)];
    quality_ = answer_ >= 1 && answer_ <= 3 ? answer_ - 1 : 1;
  }

  void poll(Pc& pc, PollReason reason) override {
    if (reason == PollReason::Waiting) typeAnswer(pc);
    if (reason == PollReason::MouseRead) mouseRead(pc);
    if (reason == PollReason::KeyRead) keyRead(pc);
  }
  void waitForInput(Pc& pc) override {
    if (!answered_) {
      typeAnswer(pc);
      return;
    }
    fail("the program waited for input");
  }
  void consoleLine(Pc&, std::string_view line) override {
    if (line == "press enter to begin, escape to exit") startAsked_ = true;
  }

  // What the run did, for the report and the final checks.
  uint64_t passes = 0;
  uint64_t escapePass = 0;
  uint64_t allocationsAfterFirstPass = 0;
  uint64_t allocationsAtEscape = 0;
  int64_t expectedTotal = 0;
  int64_t expectedMaximum = 0;
  int64_t expectedSeconds = 0;
  int64_t framesSinceEvent = 0;
  uint64_t keysApplied = 0;
  uint64_t keysDropped = 0;
  uint64_t extremeMotions = 0;
  uint64_t qualityPasses[3] = {};
  uint64_t mergedExpiries = 0;
  uint32_t sectorsVisited = 0;
  Memory firstPass;
  Memory warm;
  Memory largest;
  Memory last;
  double elapsed = 0;

 private:
  [[noreturn]] void fail(const char* what) {
    char text[256];
    std::snprintf(text, sizeof text, "pass %llu (seed %llu): %s",
                  static_cast<unsigned long long>(passes),
                  static_cast<unsigned long long>(options_.seed), what);
    throw ProgramExit{kFailureStatus, text};
  }

  void typeAnswer(Pc& pc) {
    if (answered_) return;
    answered_ = true;
    keyPressed(pc, ordinaryKey(static_cast<uint8_t>('0' + answer_)));
    keyPressed(pc, ordinaryKey(kKeyEnter));
  }

  // A new phase: how keys, mouse and clock behave for a while.
  void newPhase() {
    Phase p;
    p.endsAfterPass = passes + random_.spread(16);
    const uint64_t keyRates[] = {0, 1, 2, 3, 8, 64, 1000};
    p.keyOneIn = keyRates[random_.below(7)];
    p.burst = random_.chance(16) ? 20 : static_cast<int>(random_.between(1, 2));
    p.mouse = static_cast<int>(random_.below(6));
    p.mouseOneIn = random_.spread(4);
    const int walks[] = {0, 1, 1, 1, 2, 3};
    p.walk = random_.chance(40) ? 4 : walks[random_.below(6)];
    switch (random_.below(5)) {
      case 0:  // still time: one long interval
        p.tickOneIn = 0;
        break;
      case 1:  // a tick every pass: 18 frames per interval
        p.tickOneIn = 1;
        p.ticksPerMove = 1;
        break;
      case 2:  // slow frames: about an interval per pass, now and then two
        p.tickOneIn = 1;
        p.ticksPerMove = random_.between(kTicksPerInterval / 2, 2 * kTicksPerInterval);
        break;
      default:  // fast frames: up to thousands per interval
        p.tickOneIn = random_.spread(8);
        p.ticksPerMove = random_.between(1, 3);
        break;
    }
    p.bigJumpOneIn = random_.chance(4) ? 5000 : 0;
    phase_ = p;
  }

  int16_t motionCount() {
    int style = phase_.mouse == 5 ? static_cast<int>(random_.between(1, 4)) : phase_.mouse;
    const bool negative = random_.chance(2);
    int64_t m = 0;
    switch (style) {
      case 1:
        m = random_.between(0, 3);
        break;
      case 2:
        m = random_.between(4, 400);
        break;
      case 3:
        m = random_.between(kAngleSteps, 8 * kAngleSteps);  // several turns
        break;
      default: {
        const int64_t limits[] = {32767, 32768, 32766, 30000, 16384};
        m = limits[random_.below(5)];
        ++extremeMotions;
        break;
      }
    }
    return static_cast<int16_t>(negative ? -m : m);
  }

  // The mouse's walk: mostly strides forward, which carry the viewer from room
  // to room as it turns; walks of any size now and then. A long walk through
  // an opening leaves the viewer outside the rooms, so those phases are rare.
  int16_t walkCount() {
    switch (phase_.walk) {
      case 1:
        return static_cast<int16_t>(-random_.between(1, 6));
      case 2:
        return static_cast<int16_t>(random_.between(-6, 6));
      case 3:
        return static_cast<int16_t>(random_.between(1, 3));
      case 4:
        return motionCount();
      default:
        return 0;
    }
  }

  void checkPass(Pc& pc) {
    // The frame of this pass covers the whole screen.
    if (std::memchr(pc.screenStore, kUnpainted, sizeof pc.screenStore) != nullptr)
      fail("the frame left part of the screen unpainted");
    const Viewer& v = state_.world.viewer;
    if (v.angle < 0 || v.angle > kAngleSteps) fail("the heading left the tables");
    if (v.angle != heading_) fail("the heading is not where the turns took it");
    if (state_.quality != quality_) fail("the quality is not the one the keys chose");
    if (v.sector < 0 || v.sector > state_.world.sectorCount || v.sector > kMaxSectors)
      fail("the viewer's sector lies outside the world");
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) fail("the viewer's position is not finite");
    if (passes > 1 && allocationCount() != allocationsAfterFirstPass)
      fail("operator new was called during play");
    ++qualityPasses[quality_];
    sectorsVisited |= uint32_t{1} << (v.sector & 31);
  }

  void checkMemory() {
    last = readMemory();
    if (last.residentBytes > largest.residentBytes) largest.residentBytes = last.residentBytes;
    if (last.addressSpaceBytes > largest.addressSpaceBytes)
      largest.addressSpaceBytes = last.addressSpaceBytes;
    if (warm.residentBytes == 0) return;
    if (last.residentBytes - warm.residentBytes > kResidentSlackBytes)
      fail("resident memory grew after the warm-up");
    if (last.addressSpaceBytes != warm.addressSpaceBytes)
      fail("the address space changed after the warm-up");
  }

  // Before the keyboard read of every pass, after the frame and its count.
  void mouseRead(Pc& pc) {
    if (!playing_) {
      // The reading that discards the title screen's motion; the timer event
      // starts right after it, at the clock's present reading.
      playing_ = true;
      addMouseMotion(pc, 12345, -321);
      timerStart_ = clock_.nowNanoseconds();
      heading_ = state_.world.viewer.angle;  // the world file's
      std::memset(pc.screenStore, kUnpainted, sizeof pc.screenStore);
      started_ = std::chrono::steady_clock::now();
      newPhase();
      return;
    }
    ++passes;
    ++framesSinceEvent;
    checkPass(pc);
    if (passes == 1) firstPass = largest = readMemory();
    if (passes == warmUpPasses()) warm = readMemory();
    if (passes % kMemoryEvery == 0) checkMemory();
    if (options_.progressEvery != 0 && passes % options_.progressEvery == 0) {
      std::fprintf(stderr, "soak: %llu passes, %.0f s, resident %lld KiB\n",
                   static_cast<unsigned long long>(passes), secondsSince(started_),
                   static_cast<long long>(readMemory().residentBytes / 1024));
    }
    if (passes >= phase_.endsAfterPass) newPhase();
    std::memset(pc.screenStore, kUnpainted, sizeof pc.screenStore);

    // Motion for this pass's reading, now and then in two parts that may wrap
    // the 16-bit counters between them.
    if (phase_.mouse != 0 && random_.chance(phase_.mouseOneIn)) {
      const int16_t h = motionCount();
      const int16_t v = walkCount();
      addMouseMotion(pc, h, v);
      int16_t turn = h;
      if (random_.chance(4)) {
        const int16_t more = motionCount();
        addMouseMotion(pc, more, 0);
        turn = static_cast<int16_t>(
            static_cast<uint16_t>(static_cast<uint16_t>(h) + static_cast<uint16_t>(more)));
      }
      heading_ = turnedHeading(heading_, turn);
    }

    // Time: the event falls due now and is handled at this pass's keyboard
    // read, after this pass's frame has been counted; several intervals
    // ending at once make one event.
    uint64_t ticks = 0;
    if (phase_.tickOneIn != 0 && random_.chance(phase_.tickOneIn)) ticks = phase_.ticksPerMove;
    if (random_.chance(phase_.bigJumpOneIn)) ticks += random_.between(2, 20000) * kTicksPerInterval;
    if (ticks != 0) {
      const uint64_t before = ticks_ / kTicksPerInterval;
      ticks_ += ticks;
      clock_.advanceNanoseconds(timerStart_ + nanosecondsAtTicks(ticks_) - clock_.nowNanoseconds());
      const uint64_t ended = ticks_ / kTicksPerInterval - before;
      if (ended > 0) {
        if (ended > 1) ++mergedExpiries;
        expectedTotal += framesSinceEvent;
        if (framesSinceEvent > expectedMaximum) expectedMaximum = framesSinceEvent;
        ++expectedSeconds;
        framesSinceEvent = 0;
      }
    }
  }

  uint64_t warmUpPasses() const {
    const uint64_t tenth = options_.passes / 10;
    return tenth < 100000 ? (tenth < 1 ? 1 : tenth) : 100000;
  }

  bool timeIsUp() {
    if (passes >= options_.passes) return true;
    if (options_.seconds > 0 && passes % 1024 == 0 && secondsSince(started_) >= options_.seconds)
      return true;
    return false;
  }

  KeyCode randomKey() {
    static const KeyCode keys[] = {
        extendedKey(kScanUp),
        extendedKey(kScanDown),
        extendedKey(kScanLeft),
        extendedKey(kScanRight),
        extendedKey(kScanUp),
        extendedKey(kScanLeft),
        extendedKey(kScanRight),
        ordinaryKey('1'),
        ordinaryKey('2'),
        ordinaryKey('3'),
        ordinaryKey('H'),
        ordinaryKey('P'),
        ordinaryKey('M'),
        ordinaryKey('K'),
        ordinaryKey('x'),
        ordinaryKey(kKeyEnter),
        ordinaryKey(' '),
        ordinaryKey(kKeyBackspace),
        extendedKey(71),
        extendedKey(79),
        extendedKey(59),
        extendedKey(83),
        KeyCode{},
    };
    return keys[random_.below(sizeof keys / sizeof keys[0])];
  }

  void press(Pc& pc, KeyCode key) {
    keyPressed(pc, key);
    if (key.empty()) return;  // Shift alone: no code
    if (queued_ >= kKeyBufferSize) {
      ++keysDropped;  // the full buffer drops it
      return;
    }
    queue_[(queueHead_ + queued_) % kKeyBufferSize] = key;
    ++queued_;
  }

  void keyRead(Pc& pc) {
    if (!playing_) {
      if (startAsked_ && !entered_) {
        entered_ = true;
        keyPressed(pc, ordinaryKey(kKeyEnter));
      }
      return;
    }
    if (passes == 1) allocationsAfterFirstPass = allocationCount();
    if (escapePass != 0) fail("the main loop went on after Escape");
    if (draining_ || timeIsUp()) {
      // The keys typed ahead first, then Escape.
      draining_ = true;
      if (queued_ == 0) {
        escapePass = passes;
        allocationsAtEscape = allocationCount();
        elapsed = secondsSince(started_);
        checkMemory();
        keyPressed(pc, ordinaryKey(kKeyEscape));
        return;
      }
    } else if (phase_.keyOneIn != 0 && random_.chance(phase_.keyOneIn)) {
      const int count = phase_.burst == 1 ? 1 : static_cast<int>(random_.between(1, phase_.burst));
      for (int i = 0; i < count; ++i) press(pc, randomKey());
    }
    // The program takes the oldest key of the buffer right after this.
    if (queued_ == 0) return;
    const KeyCode key = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % kKeyBufferSize;
    --queued_;
    ++keysApplied;
    if (key.isExtended(kScanRight)) heading_ = turnedHeading(heading_, 15);
    if (key.isExtended(kScanLeft)) heading_ = turnedHeading(heading_, -15);
    for (int q = 0; q < 3; ++q)
      if (key.isChar(static_cast<uint8_t>('1' + q))) quality_ = q;
  }

  VirtualClock& clock_;
  SystemState& state_;
  const Options& options_;
  Random random_;
  int answer_ = 2;
  int quality_ = 1;
  bool answered_ = false;
  bool startAsked_ = false;
  bool entered_ = false;
  bool playing_ = false;
  bool draining_ = false;
  int heading_ = 0;
  uint64_t timerStart_ = 0;
  uint64_t ticks_ = 0;
  Phase phase_;
  KeyCode queue_[kKeyBufferSize] = {};
  int queueHead_ = 0;
  int queued_ = 0;
  std::chrono::steady_clock::time_point started_;
};

[[noreturn]] void usage(const char* problem) {
  std::fprintf(stderr,
               "torvel_soak: %s (usage: torvel_soak [--passes N] [--seconds S] [--seed N] "
               "[--world DIR] [--progress N])\n",
               problem);
  std::exit(kUsageStatus);
}

uint64_t wholeNumber(const char* flag, const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || end == text || *end != '\0' || errno != 0) {
    char message[128];
    std::snprintf(message, sizeof message, "%s needs a whole number, not '%s'", flag, text);
    usage(message);
  }
  return v;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  if (const char* env = std::getenv("TORVEL_SOAK_PASSES"); env != nullptr && *env != '\0')
    o.passes = wholeNumber("TORVEL_SOAK_PASSES", env);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) usage("every option takes a value");
    const char* value = argv[++i];
    if (arg == "--passes") {
      o.passes = wholeNumber("--passes", value);
    } else if (arg == "--seconds") {
      o.seconds = static_cast<double>(wholeNumber("--seconds", value));
    } else if (arg == "--seed") {
      o.seed = wholeNumber("--seed", value);
    } else if (arg == "--world") {
      o.world = value;
    } else if (arg == "--progress") {
      o.progressEvery = wholeNumber("--progress", value);
    } else {
      char message[128];
      std::snprintf(message, sizeof message, "unknown option '%s'", argv[i - 1]);
      usage(message);
    }
  }
  if (o.passes < 1) usage("--passes must be at least 1");
  return o;
}

int failure(const char* text) {
  std::fprintf(stderr, "torvel_soak: %s\n", text);
  return kFailureStatus;
}

int run(const Options& options) {
  if (options.world != nullptr && chdir(options.world) != 0) {
    std::fprintf(stderr, "torvel_soak: cannot enter %s: %s\n", options.world, std::strerror(errno));
    return kUsageStatus;
  }
  if (access("tsunami.rvx", R_OK) != 0 || access("grad.pal", R_OK) != 0)
    return failure("the world folder must hold tsunami.rvx and grad.pal");

  auto state = std::make_unique<SystemState>();
  VirtualClock clock;
  Player player(clock, *state, options);
  auto pc = std::make_unique<Pc>(clock, &player);
  std::string message;
  const int status = runProgram(*pc, *state, message);
  if (status != 0) {
    std::fprintf(stderr, "torvel_soak: %s\n",
                 message.empty() ? "the program ended with a failure" : message.c_str());
    return kFailureStatus;
  }

  char text[256];
  auto fail = [&](const char* what) {
    std::snprintf(text, sizeof text, "after %llu passes (seed %llu): %s",
                  static_cast<unsigned long long>(player.passes),
                  static_cast<unsigned long long>(options.seed), what);
    return failure(text);
  };
  if (player.escapePass == 0 || player.escapePass != player.passes)
    return fail("the main loop did not end at the Escape");
  if (player.allocationsAtEscape != player.allocationsAfterFirstPass)
    return fail("operator new was called during play");
  if (pc->mode != DisplayMode::Text80x25) return fail("the program did not end in text mode");

  const FrameRateMeter& m = state->meter;
  if (static_cast<int64_t>(m.totalFrames) != player.expectedTotal)
    return fail("the meter's total differs from the frames counted between the events");
  if (static_cast<int64_t>(m.maxFramesPerSecond) != player.expectedMaximum)
    return fail("the meter's maximum differs from the largest interval's frames");
  if (static_cast<int64_t>(m.secondsCounted) != player.expectedSeconds)
    return fail("the meter counted another number of events than fell due");
  if (static_cast<int64_t>(m.framesThisSecond) != player.framesSinceEvent)
    return fail("the meter's current count differs from the frames since the last event");
  const int64_t average = meterAverage(player.expectedTotal, player.expectedSeconds);
  char expectedLine[64];
  std::snprintf(expectedLine, sizeof expectedLine, "Average FPS: %lld",
                static_cast<long long>(average));
  if (consoleRow(*pc, 0).rfind(expectedLine, 0) != 0 ||
      consoleRow(*pc, 0).find_first_not_of(' ', std::strlen(expectedLine)) != std::string::npos)
    return fail("the closing screen's average is not the meter's rule applied to the run");
  std::snprintf(expectedLine, sizeof expectedLine, "Maximum FPS: %lld",
                static_cast<long long>(player.expectedMaximum));
  if (consoleRow(*pc, 1).rfind(expectedLine, 0) != 0 ||
      consoleRow(*pc, 1).find_first_not_of(' ', std::strlen(expectedLine)) != std::string::npos)
    return fail("the closing screen's maximum is not the run's largest interval");

  const double rate = player.elapsed > 0 ? static_cast<double>(player.passes) / player.elapsed : 0;
  std::printf(
      "torvel_soak: %llu passes in %.1f s (%.0f a second), seed %llu: %llu keys applied, %llu "
      "dropped by the full buffer, %llu motions at the 16-bit limits, passes at quality 0/1/2: "
      "%llu/%llu/%llu, %d sectors visited\n",
      static_cast<unsigned long long>(player.passes), player.elapsed, rate,
      static_cast<unsigned long long>(options.seed),
      static_cast<unsigned long long>(player.keysApplied),
      static_cast<unsigned long long>(player.keysDropped),
      static_cast<unsigned long long>(player.extremeMotions),
      static_cast<unsigned long long>(player.qualityPasses[0]),
      static_cast<unsigned long long>(player.qualityPasses[1]),
      static_cast<unsigned long long>(player.qualityPasses[2]),
      __builtin_popcount(player.sectorsVisited));
  std::printf(
      "torvel_soak: %lld timer events (%llu of them merged intervals), %lld frames counted, "
      "average %lld, maximum %lld, as on the closing screen\n",
      static_cast<long long>(player.expectedSeconds),
      static_cast<unsigned long long>(player.mergedExpiries),
      static_cast<long long>(player.expectedTotal), static_cast<long long>(average),
      static_cast<long long>(player.expectedMaximum));
  std::printf(
      "torvel_soak: resident memory %lld KiB at the first pass, %lld KiB after the warm-up, "
      "%lld KiB at the end (largest %lld KiB); address space %lld KiB, %lld KiB at the end\n",
      static_cast<long long>(player.firstPass.residentBytes / 1024),
      static_cast<long long>(player.warm.residentBytes / 1024),
      static_cast<long long>(player.last.residentBytes / 1024),
      static_cast<long long>(player.largest.residentBytes / 1024),
      static_cast<long long>(player.firstPass.addressSpaceBytes / 1024),
      static_cast<long long>(player.last.addressSpaceBytes / 1024));
  return 0;
}

}  // namespace
}  // namespace torvel

int main(int argc, char** argv) {
  return torvel::run(torvel::parseOptions(argc, argv));
}
