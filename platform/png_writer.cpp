/*
 * Encodes pictures with libpng into a byte vector, then hands the finished bytes to an output in
 * one write. Indexed and RGB pictures share encode, which they call with a different colour type,
 * bytes per pixel and palette. A failure inside libpng comes back to encode by a long jump and
 * leaves as a reason without a file name; the write step puts the name in front. As encoding comes
 * first, a picture that fails to encode opens no path and writes nothing to an output already
 * open.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace torvel {
namespace {

// Where libpng's messages go: kept, never printed; an error ends the
// encoding through the jump buffer.
struct Encoding {
  // The caller's vector, not owned; it has to outlive the libpng calls.
  std::vector<uint8_t>* bytes = nullptr;
  bool outOfMemory = false;
};

// libpng requires that an error handler does not return, so this jumps to the setjmp in encode.
// The message is dropped.
[[noreturn]] void onError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// Given because libpng prints warnings on standard error when it has no handler.
void onWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
  // A C++ exception must not unwind through libpng's C frames, so a failed allocation is turned
  // into a libpng error here.
  try {
    encoding->bytes->insert(encoding->bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    encoding->outOfMemory = true;
    png_error(png, "out of memory");
  }
}

// The bytes are in the vector already. With a null flush function libpng could fall back on its
// own, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

bool encode(const uint8_t* data, int width, int height, int colourType, int bytesPerPixel,
            const uint8_t (*palette)[3], std::vector<uint8_t>& out, std::string* reason) {
  out.clear();
  if (width <= 0 || height <= 0) {
    if (reason) *reason = "the picture has no pixels";
    return false;
  }
  // Filled before setjmp, because a long jump runs no destructors; the vector belongs to this
  // frame and is freed on return.
  std::vector<png_bytep> rows;
  try {
    rows.resize(static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    if (reason) *reason = "out of memory";
    return false;
  }
  for (int y = 0; y < height; ++y) {
    // Rows are packed without padding: in an RGB picture 320 wide, row 2 starts at byte 2 * 320 *
    // 3 = 1920. libpng wants non-const pointers but only reads the rows when writing.
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
        data + static_cast<size_t>(y) * static_cast<size_t>(width) * bytesPerPixel);
  }
  Encoding encoding;
  encoding.bytes = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    if (reason) *reason = "out of memory";
    return false;
  }
  // Zero on the first pass; onError comes back here with 1. Bytes appended before the error are a
  // broken PNG, so they are discarded.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    if (reason) *reason = encoding.outOfMemory ? "out of memory" : "the PNG could not be encoded";
    return false;
  }
  png_set_write_fn(png, &encoding, appendBytes, flushNothing);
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
    // libpng copies the entries. The palette has to be set before png_write_info, which writes it
    // out.
    png_set_PLTE(png, info, entries, 256);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Does not commit, even on success: that stays with the owner of the output.
bool writeEncoded(fileio::AtomicOutput& out, bool encoded, const std::vector<uint8_t>& png,
                  const std::string& reason, std::string* error) {
  std::string message;
  if (!encoded) {
    message = "cannot write " + fileio::quotedOutput(out.name()) + ": " + reason;
  } else if (out.write(png.data(), png.size(), message)) {
    return true;
  }
  if (error) *error = message;
  return false;
}

bool writeToPath(const std::string& path, bool encoded, const std::vector<uint8_t>& png,
                 const std::string& reason, std::string* error) {
  std::string message;
  if (!encoded) {
    message = "cannot write " + fileio::quotedOutput(path) + ": " + reason;
  } else {
    fileio::AtomicOutput out;
    // Stops at the first step that fails, so message holds that step's reason.
    if (out.open(path, message) && out.write(png.data(), png.size(), message) &&
        out.commit(message))
      return true;
  }
  if (error) *error = message;
  return false;
}

}  // namespace

bool encodeIndexedPng(const uint8_t* pixels, int width, int height, const uint8_t (*palette)[3],
                      std::vector<uint8_t>& png, std::string* reason) {
  return encode(pixels, width, height, PNG_COLOR_TYPE_PALETTE, 1, palette, png, reason);
}

bool encodeRgbPng(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& png,
                  std::string* reason) {
  return encode(rgb, width, height, PNG_COLOR_TYPE_RGB, 3, nullptr, png, reason);
}

bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string* error) {
  std::vector<uint8_t> png;
  std::string reason;
  // A failed encoding is not returned from here: writeToPath turns the flag and the reason into
  // the message.
  const bool encoded = encodeIndexedPng(pixels, width, height, palette, png, &reason);
  return writeToPath(path, encoded, png, reason, error);
}

bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height,
                 std::string* error) {
  std::vector<uint8_t> png;
  std::string reason;
  const bool encoded = encodeRgbPng(rgb, width, height, png, &reason);
  return writeToPath(path, encoded, png, reason, error);
}

bool writeIndexedPng(fileio::AtomicOutput& out, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string* error) {
  std::vector<uint8_t> png;
  std::string reason;
  const bool encoded = encodeIndexedPng(pixels, width, height, palette, png, &reason);
  return writeEncoded(out, encoded, png, reason, error);
}

bool writeRgbPng(fileio::AtomicOutput& out, const uint8_t* rgb, int width, int height,
                 std::string* error) {
  std::vector<uint8_t> png;
  std::string reason;
  const bool encoded = encodeRgbPng(rgb, width, height, png, &reason);
  return writeEncoded(out, encoded, png, reason, error);
}

}  // namespace torvel
