// The emulated PC: text console, display adapter with its colour table and
// 320x200 screen memory, keyboard buffer, mouse counters, periodic timer event
// and data files. Plain C++, no window system: a backend (headless or a
// window) feeds input into it and presents what it shows.
//
// Every operation below is a boundary between two steps of the program: the
// pending timer event is delivered there (fillBox checks only every few
// hundred calls, so that the column caster stays fast).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace torvel {

enum class DisplayMode : uint8_t { Text80x25, Graphics320x200, Graphics640x200 };

// What one keyboard read gives: empty, one byte for an ordinary key, or 0 and
// the scan code for an extended key.
struct KeyCode {
  uint8_t length = 0;
  uint8_t bytes[2] = {0, 0};

  bool empty() const { return length == 0; }
  bool isChar(uint8_t c) const { return length == 1 && bytes[0] == c; }
  bool isExtended(uint8_t scan) const { return length == 2 && bytes[0] == 0 && bytes[1] == scan; }
  bool operator==(const KeyCode&) const = default;
};
inline KeyCode ordinaryKey(uint8_t c) {
  return KeyCode{1, {c, 0}};
}
inline KeyCode extendedKey(uint8_t scan) {
  return KeyCode{2, {0, scan}};
}

// Well-known key codes.
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;

struct MouseMotion {
  int16_t horizontal = 0;
  int16_t vertical = 0;
};

// An open file of the current folder and its read position.
struct DataFile {
  std::FILE* handle = nullptr;
  uint64_t position = 0;
};

// What the program expects of one of its data files. For such a file the
// data-file layer prints a note on standard error, one line and once a run
// for each thing it notes, when the file cannot be opened, is a folder, a
// device or a pipe (it then reads as empty, and is never read from), is
// empty, has another size than `size`, is larger than `largest`, or ends
// before the program has read all it asks for (said when it is closed).
// Every note names the file and the reason; the file reads as it always
// does, with zeros past its end. A file that was missing is created empty
// and named, whether it is expected or not.
struct DataFileExpectation {
  const char* name = nullptr;           // as the program opens it
  uint64_t size = 0;                    // the one size it should have; 0 for any
  uint64_t largest = 0;                 // larger is noted; 0 for no limit
  const char* largestKind = nullptr;    // "any world file": "... larger than any world file can be"
  const char* emptyMeans = nullptr;     // what it means to read as empty: "all colours black"
  const char* contents = "bytes";       // what its bytes hold: "colours"
  const char* zerosMean = "are zeros";  // what the zeros past its end are: "are black"
};

// The notes on the data files: what the program expects and what has been
// said about each expected file so far. Fixed-size, so that reopening a
// file in play allocates nothing.
struct DataFileNotes {
  static constexpr int kMaxFiles = 4;
  const DataFileExpectation* files[kMaxFiles] = {};
  int count = 0;
  uint32_t said[kMaxFiles] = {};  // a bit for each kind of note given
  // The file open now: its expectation (-1 for none), whether its contents
  // have been noted at the open, and where a read first ran past its end.
  int open = -1;
  bool contentsNoted = false;
  bool readPastEnd = false;
  uint64_t endsAt = 0;
};

// Thrown to end the program: by endProgram (status 0) or by a backend when the
// user closes the window or a scripted run runs out of input.
struct ProgramExit {
  int status = 0;
  std::string message;  // empty for a normal end
};

class Pc;
class SessionRecorder;

// Why the core hands control to the backend.
enum class PollReason : uint8_t {
  KeyRead,    // readKeyNoWait (once per main-loop pass)
  MouseRead,  // readMouseMotion
  Waiting,    // the program blocks for input (line editor, waitForKeyPress)
  Other,      // any other platform call
};

// A backend feeds input into the core (keyPressed, addMouseMotion, ...) and
// presents the display. All semantics live in the core.
class Backend {
 public:
  virtual ~Backend() = default;
  // Called at platform boundaries; must return promptly. May throw ProgramExit.
  virtual void poll(Pc& pc, PollReason reason) = 0;
  // Called when the program blocks for input: return once input may have
  // arrived (or after a short while). May throw ProgramExit.
  virtual void waitForInput(Pc& pc) = 0;
  // Every line the console completes (printLine, or a prompt with its answer).
  virtual void consoleLine(Pc& pc, std::string_view line) {
    (void)pc;
    (void)line;
  }
  // The display mode changed.
  virtual void displayModeChanged(Pc& pc) { (void)pc; }
};

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kKeyBufferSize = 16;

using TimerHandler = void (*)(void* context);

struct TextConsole {
  uint8_t cells[kTextRows][kTextColumns] = {};  // characters, blank is ' '
  int16_t columns = kTextColumns;
  int16_t rows = kTextRows;
  int16_t cursorRow = 0;
  int16_t cursorColumn = 0;
  bool cursorVisible = false;  // a line is being typed
};

struct ColourTable {
  uint8_t rgb[256][3] = {};  // 6-bit components
  uint8_t writeIndex = 0;
  uint8_t writeComponent = 0;  // 0 red, 1 green, 2 blue
};

struct KeyBuffer {
  KeyCode codes[kKeyBufferSize] = {};
  uint8_t head = 0;
  uint8_t count = 0;
  uint32_t pressCount = 0;  // every key press, Shift/Ctrl/Alt alone included
};

struct MouseCounters {
  int16_t horizontal = 0;
  int16_t vertical = 0;
  bool present = true;
};

struct TimerEvent {
  bool started = false;
  bool pending = false;
  bool running = false;
  uint64_t startNanoseconds = 0;
  uint32_t periodTicks = 0;
  uint64_t expiriesSeen = 0;
  uint64_t nextExpiryNanoseconds = 0;  // clock time of expiry expiriesSeen + 1
  TimerHandler handler = nullptr;
  void* context = nullptr;
};

// The emulated machine. Create one per program run; all fields start in the
// state of a machine that has just booted into text mode.
class Pc {
 public:
  Pc(Clock& clock, Backend* backend);
  ~Pc();  // closes a data file left open
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Clock* clock;
  Backend* backend;  // may be null: no input ever arrives
  // Told what the program takes from the machine, when a session is
  // recorded (platform/recorder.h); null otherwise.
  SessionRecorder* recorder = nullptr;

  DisplayMode mode = DisplayMode::Text80x25;
  TextConsole console;
  ColourTable colours;
  KeyBuffer keys;
  MouseCounters mouse;
  TimerEvent timer;
  uint32_t screenGeneration = 0;  // changes whenever anything visible changes
  uint32_t fillBoxCalls = 0;
  bool fileOpen = false;
  std::FILE* openFile = nullptr;  // closed by endProgram
  DataFileNotes fileNotes;

  // Screen memory; its layout is private to the core: read it through
  // pixelAt / copyScreenRows.
  alignas(64) uint8_t screenStore[kScreenWidth * kScreenHeight] = {};
};

// ---- Text console ----
void setTextSize(Pc& pc, int columns, int rows);
void clearScreen(Pc& pc);
void printLine(Pc& pc, std::string_view text);
// Shows the prompt and reads typed lines until one is a valid answer.
int16_t readIntegerAnswer(Pc& pc, std::string_view prompt);

// What a typed line gives: a value, a line to type again, or a number out of
// the 16-bit range (also to type again, after an "Overflow" line).
enum class AnswerVerdict : uint8_t { Taken, Redo, Overflow };
// Converts one typed line; value is set only when the line is taken.
AnswerVerdict convertAnswer(std::string_view line, int16_t& value);
// The longest answer the line editor accepts.
constexpr int kAnswerMaxLength = 255;

// ---- Display adapter ----
void setDisplayMode(Pc& pc, DisplayMode mode);
// Paints the box with corners (x1, y1) and (x2, y2), in any order, clipped to
// the screen, in palette index colour & 255. Defined below.
inline void fillBox(Pc& pc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
void selectPaletteEntry(Pc& pc, uint8_t index);
void writePaletteComponent(Pc& pc, uint8_t value);

// ---- Keyboard ----
KeyCode readKeyNoWait(Pc& pc);
// Returns once the press count moves past its value at the call (before the
// call's own poll, so a press the backend delivers in that poll ends it).
void waitForKeyPress(Pc& pc);

// ---- Mouse ----
MouseMotion readMouseMotion(Pc& pc);

// ---- Timer event ----
// seconds must lie in 1 to 86400; other values are refused (nothing starts).
void startTimerEvent(Pc& pc, int32_t seconds, TimerHandler handler, void* context);
// The period of an event of n seconds, in clock ticks: 18n + round(n/5).
uint32_t timerPeriodTicks(int32_t seconds);

// ---- Data files ----
// The files the program expects, for the notes on them (see
// DataFileExpectation); replaces any given before. The expectations must
// outlive the machine's use of them; at most DataFileNotes::kMaxFiles.
void expectDataFiles(Pc& pc, const DataFileExpectation* files, int count);
// Opens a file of the current folder for reading. A missing file is created
// empty; a file that cannot be opened, a folder, a device or a pipe reads
// as empty. Never waits on a pipe or a device.
DataFile openDataFile(Pc& pc, const char* name);
// Fills out[0..count) with the next bytes, zeros past the end of the file.
void readBytes(Pc& pc, DataFile& file, uint8_t* out, size_t count);
int16_t readInt16(Pc& pc, DataFile& file);
int32_t readInt32(Pc& pc, DataFile& file);
float readSingle(Pc& pc, DataFile& file);
uint8_t readByte(Pc& pc, DataFile& file);
std::string readText(Pc& pc, DataFile& file, size_t n);
void closeDataFile(Pc& pc, DataFile& file);

// ---- Program end ----
[[noreturn]] void endProgram(Pc& pc);

// ---- Reading the machine's state (backends, tools, tests) ----
uint8_t pixelAt(const Pc& pc, int x, int y);  // 0 <= x < 320, 0 <= y < 200
// Writes the screen row by row: pixel (x, y) goes to out[y * 320 + x].
void copyScreenRows(const Pc& pc, uint8_t* out);
// One console row as text (trailing blanks kept, 80 characters).
std::string consoleRow(const Pc& pc, int row);

// ---- Input from backends ----
// A key press: its code (if it gives one) goes into the type-ahead buffer,
// which drops it when full; every press, code or not, ends waitForKeyPress.
void keyPressed(Pc& pc, KeyCode code);
// Adds motion to the two 16-bit counters (wrapping).
void addMouseMotion(Pc& pc, int32_t horizontal, int32_t vertical);

// Delivers a pending timer event if one is due (a step boundary).
void serviceTimer(Pc& pc);

// The adapter's default colours for a mode (what re-programming restores).
void loadDefaultColours(ColourTable& table, DisplayMode mode);

// ---- Inside the display adapter ----
namespace detail {
// Screen memory is kept column by column: the caster's boxes are narrow and
// tall, so a box is one memset per column (and the picture is converted to
// rows once per presentation).
constexpr size_t screenOffset(int x, int y) {
  return static_cast<size_t>(x) * kScreenHeight + static_cast<size_t>(y);
}
}  // namespace detail

// The column caster calls fillBox about 1600 times a frame, so its body is
// compiled into the caller; the pending timer event is looked at only every
// 256th call.
inline void fillBox(Pc& pc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  if ((++pc.fillBoxCalls & 0xFFu) == 0) serviceTimer(pc);
  const int32_t xa = std::max(std::min(x1, x2), int32_t{0});
  const int32_t xb = std::min(std::max(x1, x2), int32_t{kScreenWidth - 1});
  const int32_t ya = std::max(std::min(y1, y2), int32_t{0});
  const int32_t yb = std::min(std::max(y1, y2), int32_t{kScreenHeight - 1});
  if (xa > xb || ya > yb) return;
  const auto index = static_cast<uint8_t>(static_cast<uint16_t>(colour) & 0xFFu);
  const auto height = static_cast<size_t>(yb - ya + 1);
  uint8_t* column = pc.screenStore + detail::screenOffset(xa, ya);
  for (int32_t x = xa; x <= xb; ++x, column += kScreenHeight) std::memset(column, index, height);
  ++pc.screenGeneration;
}

}  // namespace torvel
