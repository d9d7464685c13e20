/*
 * Checks the presentation helpers on fixed inputs: palette conversion, letterboxing, prescaling,
 * window sizing, and the drawing of the text console with its blinking cursor. The geometry and
 * palette tests compare plain return values or a filled array, while the console test renders
 * twice into one buffer, once per cursor phase, and reads single pixels back. The tests share no
 * state, so they can run in any order.
 */
#include "platform/view/view.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/view/console_font.h"

namespace torvel::view {
namespace {

TEST(ColourTableToPixels, SixBitComponentsFillEightBits) {
  // A component v widens to v * 4 + v / 16, so its top bits refill the low ones: 63 gives 255, 32
  // gives 128 + 2 = 0x82, and 16 gives 64 + 1 = 0x41.
  ColourTable table;
  table.rgb[0][0] = 63;
  table.rgb[0][1] = 0;
  table.rgb[0][2] = 32;
  table.rgb[9][0] = 1;
  table.rgb[9][1] = 16;
  table.rgb[9][2] = 0x40 | 63;  // only the low six bits count
  uint32_t out[256];
  colourTableToPixels(table, out);
  EXPECT_EQ(out[0], 0xFF0082u);
  EXPECT_EQ(out[9], 0x0441FFu);
  EXPECT_EQ(out[255], 0u);
}

TEST(Letterbox, LargestCentredRectangleOfTheShape) {
  struct Case {
    int w, h, aw, ah;
    Rect expected;
  };
  // For 1920x1080 at 4:3 the height limits: 1080 * 4 / 3 = 1440 wide, leaving 480, half on each
  // side. An odd leftover pixel goes right, and a zero dimension gives an empty rectangle.
  const Case cases[] = {
      {1280, 960, 4, 3, {0, 0, 1280, 960}},      // exact
      {1920, 1080, 4, 3, {240, 0, 1440, 1080}},  // bars left and right
      {1280, 1024, 4, 3, {0, 32, 1280, 960}},    // bars above and below
      {641, 480, 4, 3, {0, 0, 640, 480}},        // an odd pixel left over
      {1280, 800, 8, 5, {0, 0, 1280, 800}},      // square pixels
      {1920, 1080, 8, 5, {96, 0, 1728, 1080}},  {0, 600, 4, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(letterbox(c.w, c.h, c.aw, c.ah), c.expected) << c.w << "x" << c.h;
}

TEST(PrescaleFactor, SmallestMultipleThatReachesTheTarget) {
  EXPECT_EQ(prescaleFactor(1280, 320, 12), 4);
  EXPECT_EQ(prescaleFactor(960, 200, 20), 5);  // 4:3: 1000 rows shrunk to 960
  EXPECT_EQ(prescaleFactor(1281, 320, 12), 5);
  EXPECT_EQ(prescaleFactor(100, 320, 12), 1);
  // Reaching 8000 from 640 would take 13, so the third argument caps the result at 6; the case
  // above shows the floor of 1.
  EXPECT_EQ(prescaleFactor(8000, 640, 6), 6);
}

TEST(InitialWindowSize, AboutFourTimesOrWhatFits) {
  EXPECT_EQ(initialWindowSize(1920, 1080, false), (Size{1280, 960}));
  EXPECT_EQ(initialWindowSize(1366, 768, false), (Size{960, 720}));
  EXPECT_EQ(initialWindowSize(1280, 1024, true), (Size{1280, 800}));
  // Even a desktop smaller than 320x240 gets the one-times size, so the result may exceed the
  // desktop.
  EXPECT_EQ(initialWindowSize(300, 200, false), (Size{320, 240}));
}

TEST(RenderConsole, GlyphsInEntrySevenOnEntryZeroAndTheCursor) {
  TextConsole console;
  for (auto& row : console.cells)
    for (auto& cell : row) cell = ' ';
  console.cells[0][0] = 'A';
  console.cursorRow = 2;
  console.cursorColumn = 1;
  console.cursorVisible = true;
  uint32_t colours[256] = {};
  colours[0] = 0x000011;
  colours[7] = 0xAAAAAA;
  auto out = std::make_unique<uint32_t[]>(kConsolePixelWidth * kConsolePixelHeight);
  // Cells are 8 by 16 pixels, so row 2, column 1 starts at x = 8, y = 32.
  auto at = [&](int x, int y) { return out[size_t(y) * kConsolePixelWidth + size_t(x)]; };

  renderConsole(console, colours, true, out.get());
  for (int line = 0; line < 16; ++line)
    for (int bit = 0; bit < 8; ++bit)
      ASSERT_EQ(at(bit, line), (kConsoleFont[static_cast<unsigned char>('A')][line] & (0x80 >> bit))
                                   ? 0xAAAAAAu
                                   : 0x000011u);
  // The cursor underlines cell (row 2, column 1) on its scan lines 13 and 14.
  EXPECT_EQ(at(8, 32 + 12), 0x000011u);
  EXPECT_EQ(at(8, 32 + 13), 0xAAAAAAu);
  EXPECT_EQ(at(15, 32 + 14), 0xAAAAAAu);
  EXPECT_EQ(at(8, 32 + 15), 0x000011u);

  renderConsole(console, colours, false, out.get());  // the blink's dark phase
  EXPECT_EQ(at(8, 32 + 13), 0x000011u);
  EXPECT_TRUE(cursorPhaseOn(0));
  EXPECT_FALSE(cursorPhaseOn(kCursorBlinkPhaseNanoseconds));
}

TEST(ConsoleFont, HasTheCharactersTheProgramPrints) {
  // Every printable ASCII character but the blank has some ink, and the blank none.
  for (int c = '!'; c <= '~'; ++c) {
    int ink = 0;
    for (int line = 0; line < kGlyphHeight; ++line) ink |= kConsoleFont[c][line];
    EXPECT_NE(ink, 0) << char(c);
  }
  for (int line = 0; line < kGlyphHeight; ++line)
    EXPECT_EQ(kConsoleFont[static_cast<unsigned char>(' ')][line], 0);
}

}  // namespace
}  // namespace torvel::view
