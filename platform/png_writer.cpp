/*
 * Encodes 8-bit pixel rows into a PNG file through libpng. The two public functions share one
 * writer and differ in colour type, bytes per pixel and palette. It opens the file, prepares row
 * pointers and then encodes; a failure on the way releases what was acquired, fills error unless
 * that is null, and returns false.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace torvel {
namespace {

bool writePng(const std::string& path, const uint8_t* data, int width, int height, int colourType,
              int bytesPerPixel, const uint8_t (*palette)[3], std::string* error) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // libpng accepts a null structure here, so one call covers the failure of either creation.
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    if (error) *error = "cannot write " + path + ": out of memory";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Rows point into the caller's data without copying: at width 320, row 2 starts at byte 640
    // for indexed pixels and 1920 for RGB.
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
        data + static_cast<size_t>(y) * static_cast<size_t>(width) * bytesPerPixel);
  }
  // libpng reports an error in the calls below by jumping back here with a nonzero result, so this
  // must come before them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    if (error) *error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  if (palette) {
    for (int i = 0; i < 256; ++i) {
      entries[i].red = palette[i][0];
      entries[i].green = palette[i][1];
      entries[i].blue = palette[i][2];
    }
    png_set_PLTE(png, info, entries, 256);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  if (std::fclose(out) != 0) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string* error) {
  return writePng(path, pixels, width, height, PNG_COLOR_TYPE_PALETTE, 1, palette, error);
}

bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height,
                 std::string* error) {
  return writePng(path, rgb, width, height, PNG_COLOR_TYPE_RGB, 3, nullptr, error);
}

}  // namespace torvel
