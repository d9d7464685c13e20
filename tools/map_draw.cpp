/*
 * Draws into a packed RGB buffer, three bytes a pixel, row after row. Lines and text are made of
 * fillRect calls, which clip to the picture; discs and rings test the pixels of their bounding box
 * and rely on put to drop those outside. Text takes its dots from a small bitmap font, and
 * textWidth and wrapText let a caller lay it out before drawing.
 */
#include "tools/map_draw.h"

#include <algorithm>
#include <cmath>

namespace torvel::mapdraw {
namespace {

struct Glyph {
  char c;
  uint8_t rows[kGlyphHeight];  // top row first; bit 4 is the leftmost dot
};

// clang-format off
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'"', {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};
// clang-format on

const Glyph& glyphOf(char c) {
  // The table holds capitals only, so small letters borrow their glyphs.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kFont)
    if (g.c == c) return g;
  // A character without a glyph is drawn as '?' and still takes its cell, which keeps the drawn
  // width equal to textWidth.
  for (const Glyph& g : kFont)
    if (g.c == '?') return g;
  return kFont[0];
}

// One channel moved the fraction f from a to b, rounded to nearest: 10 toward 20 by 0.25 is 12.5,
// stored as 13. The subtraction is done in int, so b may be below a, and the clamp covers an f
// somewhat outside 0 to 1.
uint8_t toward(uint8_t a, uint8_t b, double f) {
  return static_cast<uint8_t>(std::clamp(std::lround(a + (b - a) * f), 0L, 255L));
}

}  // namespace

Rgb mix(Rgb a, Rgb b, double f) {
  return {toward(a.r, b.r, f), toward(a.g, b.g, f), toward(a.b, b.b, f)};
}

// The cast comes first so that the whole product is computed in size_t and a large picture does
// not overflow int.
Image::Image(int width, int height, Rgb background)
    : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3) {
  fillRect(0, 0, width - 1, height - 1, background);
}

// A place outside the picture reads as black, so a black result does not show that the pixel
// exists.
Rgb Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0};
  const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return {p[0], p[1], p[2]};
}

void Image::put(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = c.r, p[1] = c.g, p[2] = c.b;
}

// Mixes with what is already there, so repeated blends build up: a channel at 0 blended twice by
// half toward 100 becomes 50, then 75.
void Image::blend(int x, int y, Rgb c, double f) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  put(x, y, mix(at(x, y), c, f));
}

// Both corners are included, and a rectangle with x2 < x1 or y2 < y1 draws nothing. Clipping the
// loop bounds, not just the pixels, keeps a huge rectangle cheap.
void Image::fillRect(int x1, int y1, int x2, int y2, Rgb c) {
  for (int y = std::max(y1, 0); y <= std::min(y2, height_ - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, width_ - 1); ++x) put(x, y, c);
}

// Takes one step per pixel of the longer axis, so neighbouring pen marks leave no gap. From (0, 0)
// to (4, 2) there are four steps, with marks at (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2).
void Image::line(double x1, double y1, double x2, double y2, Rgb c, int thick) {
  const double steps = std::ceil(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)));
  // Limits both the work and the value cast to int below; a 320 by 200 picture allows 2080 steps.
  if (!(steps <= 4.0 * (width_ + height_))) return;  // nothing sane to draw
  const int n = static_cast<int>(steps);
  for (int i = 0; i <= n; ++i) {
    // When both ends coincide n is 0; f is then set to 0 instead of dividing by it, and one pen
    // mark is drawn.
    const double f = n == 0 ? 0.0 : static_cast<double>(i) / n;
    const int x = static_cast<int>(std::floor(x1 + (x2 - x1) * f));
    const int y = static_cast<int>(std::floor(y1 + (y2 - y1) * f));
    // The pen starts thick / 2 pixels left of and above the point: at x = 10 a thickness of 3
    // fills 9 to 11, and 2 fills 9 to 10.
    fillRect(x - thick / 2, y - thick / 2, x - thick / 2 + thick - 1, y - thick / 2 + thick - 1, c);
  }
}

void Image::disc(double x, double y, double r, Rgb c) {
  // Written as a negated test so that NaN, which fails these comparisons, is turned away before
  // the casts to int.
  if (!(std::fabs(x) < 1e6 && std::fabs(y) < 1e6 && r < 1e3)) return;
  const int x1 = static_cast<int>(std::floor(x - r)), x2 = static_cast<int>(std::ceil(x + r));
  const int y1 = static_cast<int>(std::floor(y - r)), y2 = static_cast<int>(std::ceil(y + r));
  for (int py = y1; py <= y2; ++py)
    for (int px = x1; px <= x2; ++px) {
      // Distance is measured from the pixel's centre: radius 1 around (2, 2) fills the four pixels
      // with x and y of 1 or 2.
      const double dx = px + 0.5 - x, dy = py + 0.5 - y;
      if (dx * dx + dy * dy <= r * r) put(px, py, c);
    }
}

void Image::ring(double x, double y, double r, int thick, Rgb c) {
  if (!(std::fabs(x) < 1e6 && std::fabs(y) < 1e6 && r < 1e3)) return;
  // When thick reaches r the inner radius is 0 and the ring becomes a full disc.
  const double inner = std::max(r - thick, 0.0);
  const int x1 = static_cast<int>(std::floor(x - r)), x2 = static_cast<int>(std::ceil(x + r));
  const int y1 = static_cast<int>(std::floor(y - r)), y2 = static_cast<int>(std::ceil(y + r));
  for (int py = y1; py <= y2; ++py)
    for (int px = x1; px <= x2; ++px) {
      const double dx = px + 0.5 - x, dy = py + 0.5 - y;
      const double d2 = dx * dx + dy * dy;
      if (d2 <= r * r && d2 >= inner * inner) put(px, py, c);
    }
}

// Each set dot becomes a square of `scale` pixels, and unset dots leave the picture as it was.
// There is no line breaking: a newline has no glyph and shows as '?'. The result is 6 * scale per
// character, so two characters at scale 2 return 24.
int Image::text(int x, int y, const std::string& s, Rgb c, int scale) {
  int at = x;
  for (char ch : s) {
    const Glyph& g = glyphOf(ch);
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (g.rows[row] >> (kGlyphWidth - 1 - col) & 1)
          fillRect(at + col * scale, y + row * scale, at + col * scale + scale - 1,
                   y + row * scale + scale - 1, c);
    at += kGlyphAdvance * scale;
  }
  return at - x;
}

int Image::shadowedText(int x, int y, const std::string& s, Rgb c, Rgb shadow, int scale) {
  // The shadow goes first so that the letters cover it where they overlap. The returned width
  // leaves out the shadow's extra pixel.
  text(x + 1, y + 1, s, shadow, scale);
  return text(x, y, s, c, scale);
}

// Counts bytes and includes the blank column after the last character, as the result of text()
// does.
int textWidth(const std::string& s, int scale) {
  return static_cast<int>(s.size()) * kGlyphAdvance * scale;
}

std::vector<std::string> wrapText(const std::string& s, size_t columns, size_t indent) {
  std::vector<std::string> lines;
  // Leaves at least 8 characters beyond the indent, so each cut takes some text and the loop ends.
  columns = std::max(columns, indent + 8);
  std::string rest = s;
  size_t lead = 0;  // the indent of the line being cut
  while (rest.size() > columns) {
    // Searching from index `columns` lets a blank just past the limit count, so a line can be
    // exactly full: "alpha beta gamma" at 10 columns gives "alpha beta".
    size_t cut = rest.rfind(' ', columns);
    // A blank inside the indent is no place to cut, since the same text would come round again; a
    // word too long for the line is split at the limit instead.
    if (cut == std::string::npos || cut <= lead) cut = columns;
    lines.push_back(rest.substr(0, cut));
    // The blank at the cut is dropped, while a split word loses nothing.
    rest = std::string(indent, ' ') + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    lead = indent;
  }
  lines.push_back(rest);
  return lines;
}

}  // namespace torvel::mapdraw
