// The drawing of rvx map: an RGB picture with lines of any thickness, blended
// lines, discs and rings, and text in a 5x7 font (letters shown as capitals,
// digits and the punctuation of sector names and messages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvel::mapdraw {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A fraction of the way from one colour to another (0: a, 1: b).
Rgb mix(Rgb a, Rgb b, double f);

// The font's glyphs are 5 dots wide and 7 high; a character takes 6 dots.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

class Image {
 public:
  Image(int width, int height, Rgb background);
  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* data() const { return rgb_.data(); }
  Rgb at(int x, int y) const;

  // Pixels outside the picture are left out.
  void put(int x, int y, Rgb c);
  // The pixel moved the fraction `f` of the way toward `c`.
  void blend(int x, int y, Rgb c, double f);
  void fillRect(int x1, int y1, int x2, int y2, Rgb c);
  // A line between two points in pixel coordinates drawn with a square pen
  // `thick` pixels wide centred on it; nothing when it is far longer than the
  // picture (numbers that are not sane).
  void line(double x1, double y1, double x2, double y2, Rgb c, int thick);
  // A filled disc, and a ring `thick` pixels wide inside radius r.
  void disc(double x, double y, double r, Rgb c);
  void ring(double x, double y, double r, int thick, Rgb c);
  // Text with its top left corner at (x, y), `scale` pixels a dot, and a
  // shadow one pixel down and right when `shadow` is given; returns the
  // width it took.
  int text(int x, int y, const std::string& s, Rgb c, int scale = 1);
  int shadowedText(int x, int y, const std::string& s, Rgb c, Rgb shadow, int scale = 1);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
};

// The width of text in pixels at a scale.
int textWidth(const std::string& s, int scale = 1);

// Text broken into lines of at most `columns` characters, at blanks where
// it can be; lines after the first are indented by `indent` blanks.
std::vector<std::string> wrapText(const std::string& s, size_t columns, size_t indent);

}  // namespace torvel::mapdraw
