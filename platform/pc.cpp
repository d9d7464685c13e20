// Placeholder: the emulated PC core is being written.
#include "platform/pc.h"

namespace torvel {

Pc::Pc(Clock& c, Backend* b) : clock(&c), backend(b) {}

void setTextSize(Pc&, int, int) {}
void clearScreen(Pc&) {}
void printLine(Pc&, std::string_view) {}
int16_t readIntegerAnswer(Pc&, std::string_view) { return 0; }
void setDisplayMode(Pc& pc, DisplayMode mode) { pc.mode = mode; }
void fillBox(Pc&, int32_t, int32_t, int32_t, int32_t, int16_t) {}
void selectPaletteEntry(Pc&, uint8_t) {}
void writePaletteComponent(Pc&, uint8_t) {}
KeyCode readKeyNoWait(Pc&) { return {}; }
void waitForKeyPress(Pc&) {}
MouseMotion readMouseMotion(Pc&) { return {}; }
void startTimerEvent(Pc&, int32_t, TimerHandler, void*) {}
uint32_t timerPeriodTicks(int32_t) { return 0; }
DataFile openDataFile(Pc&, const char*) { return {}; }
void readBytes(Pc&, DataFile&, uint8_t*, size_t) {}
int16_t readInt16(Pc&, DataFile&) { return 0; }
int32_t readInt32(Pc&, DataFile&) { return 0; }
float readSingle(Pc&, DataFile&) { return 0; }
uint8_t readByte(Pc&, DataFile&) { return 0; }
std::string readText(Pc&, DataFile&, size_t) { return {}; }
void closeDataFile(Pc&, DataFile&) {}
void endProgram(Pc&) { throw ProgramExit{0, {}}; }
uint8_t pixelAt(const Pc& pc, int x, int y) { return pc.screenStore[y * kScreenWidth + x]; }
void copyScreenRows(const Pc&, uint8_t*) {}
std::string consoleRow(const Pc&, int) { return {}; }
void keyPressed(Pc&, KeyCode) {}
void addMouseMotion(Pc&, int32_t, int32_t) {}
void serviceTimer(Pc&) {}
void loadDefaultColours(ColourTable&, DisplayMode) {}

}  // namespace torvel
