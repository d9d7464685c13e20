// The icon of the menu entry, drawn from one table of shapes: a corridor seen
// from the inside, its far wall lit and a doorway in it, in a square with
// rounded corners.
//
//   torvel_icon FOLDER SIZE...
//       writes FOLDER/torvel.svg (the shapes as they are) and, for each SIZE,
//       FOLDER/torvel-SIZE.png, the shapes drawn SIZE by SIZE pixels with
//       8 by 8 samples a pixel and a transparent outside.
//
// A failure is one line on standard error naming the file and the reason.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char kProgram[] = "torvel_icon";

// The drawing's square: 256 by 256 units.
constexpr double kSide = 256.0;

// The rounded square every shape is clipped to.
constexpr double kFrameLeft = 8.0, kFrameTop = 8.0, kFrameSide = 240.0, kFrameRadius = 40.0;

struct Point {
  double x, y;
};

struct Shape {
  const char* colour;  // "#rrggbb"
  std::vector<Point> corners;
};

// Back to front: the later shape covers the earlier.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> table = {
      {"#26304f", {{8, 8}, {248, 8}, {160, 88}, {96, 88}}},           // ceiling
      {"#8a5a2b", {{8, 248}, {96, 152}, {160, 152}, {248, 248}}},     // floor
      {"#2f8f8a", {{8, 8}, {96, 88}, {96, 152}, {8, 248}}},           // left wall
      {"#1f6b68", {{248, 8}, {248, 248}, {160, 152}, {160, 88}}},     // right wall
      {"#e8c45c", {{96, 88}, {160, 88}, {160, 152}, {96, 152}}},      // far wall
      {"#14141c", {{116, 106}, {140, 106}, {140, 152}, {116, 152}}},  // doorway
      {"#b07a3e", {{96, 152}, {160, 152}, {172, 164}, {84, 164}}},    // lit floor
  };
  return table;
}

bool insideFrame(double x, double y) {
  const double r = kFrameRadius;
  const double left = kFrameLeft, top = kFrameTop;
  const double right = left + kFrameSide, bottom = top + kFrameSide;
  if (x < left || x > right || y < top || y > bottom) return false;
  const double cx = x < left + r ? left + r : (x > right - r ? right - r : x);
  const double cy = y < top + r ? top + r : (y > bottom - r ? bottom - r : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Even-odd crossing test.
bool insideShape(const Shape& shape, double x, double y) {
  bool inside = false;
  const std::vector<Point>& p = shape.corners;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      inside = !inside;
  }
  return inside;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return c - 'a' + 10;
}

int component(const char* colour, int index) {
  return hexDigit(colour[1 + 2 * index]) * 16 + hexDigit(colour[2 + 2 * index]);
}

std::vector<png_byte> draw(int size) {
  constexpr int kSamples = 8;
  std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4);
  const double unit = kSide / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double sum[4] = {0, 0, 0, 0};  // red, green and blue times coverage; coverage
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * unit;
          const double y = (py + (sy + 0.5) / kSamples) * unit;
          if (!insideFrame(x, y)) continue;
          const Shape* top = nullptr;
          for (const Shape& shape : shapes())
            if (insideShape(shape, x, y)) top = &shape;
          if (top == nullptr) continue;
          for (int c = 0; c < 3; ++c) sum[c] += component(top->colour, c);
          sum[3] += 1;
        }
      }
      png_byte* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      for (int c = 0; c < 3; ++c) out[c] = png_byte(sum[3] > 0 ? sum[c] / sum[3] + 0.5 : 0);
      out[3] = png_byte(sum[3] * 255.0 / (kSamples * kSamples) + 0.5);
    }
  }
  return rgba;
}

bool writePng(const std::string& path, int size) {
  std::vector<png_byte> rgba = draw(size);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(size);
  image.height = png_uint_32(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", kProgram, path.c_str(), image.message);
    return false;
  }
  return true;
}

bool writeSvg(const std::string& path) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n"
      "  <title>TORVEL</title>\n"
      "  <defs>\n"
      "    <clipPath id=\"frame\">\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "      <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\"/>\n",
                kFrameLeft, kFrameTop, kFrameSide, kFrameSide, kFrameRadius);
  svg += line;
  svg +=
      "    </clipPath>\n"
      "  </defs>\n"
      "  <g clip-path=\"url(#frame)\">\n";
  for (const Shape& shape : shapes()) {
    svg += "    <polygon fill=\"";
    svg += shape.colour;
    svg += "\" points=\"";
    for (size_t i = 0; i < shape.corners.size(); ++i) {
      std::snprintf(line, sizeof line, "%s%g,%g", i ? " " : "", shape.corners[i].x,
                    shape.corners[i].y);
      svg += line;
    }
    svg += "\"/>\n";
  }
  svg += "  </g>\n</svg>\n";

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", kProgram, path.c_str(),
                 std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
  const int reason = errno;
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", kProgram, path.c_str(),
                 std::strerror(written ? errno : reason));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", kProgram);
    return 2;
  }
  const std::string folder = argv[1];
  if (!writeSvg(folder + "/torvel.svg")) return 1;
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < 1 || size > 1024) {
      std::fprintf(stderr, "%s: '%s' is not a size from 1 to 1024\n", kProgram, argv[i]);
      return 2;
    }
    if (!writePng(folder + "/torvel-" + argv[i] + ".png", int(size))) return 1;
  }
  return 0;
}
