// Build tool: turns a gzip-compressed (or plain) PSF console font with 8x16
// glyphs into the C++ table of console_font.h, arranged in the PC's
// character order with the font's Unicode table.
//   psf_to_cpp FONT.psf[.gz] OUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/view/cp437.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "psf_to_cpp: %s\n", message.c_str());
  return 1;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Decodes one UTF-8 character at b[at], advancing at; 0xFFFFFFFF on a bad byte.
uint32_t utf8At(const std::vector<uint8_t>& b, size_t& at) {
  uint8_t c = b[at++];
  int extra = c < 0x80             ? 0
              : (c & 0xE0) == 0xC0 ? 1
              : (c & 0xF0) == 0xE0 ? 2
              : (c & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0) return 0xFFFFFFFFu;
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= b.size()) return 0xFFFFFFFFu;
    cp = cp << 6 | (b[at++] & 0x3F);
  }
  return cp;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: psf_to_cpp FONT.psf[.gz] OUT.cpp");
  gzFile in = gzopen(argv[1], "rb");
  if (!in) return fail(std::string("cannot open ") + argv[1]);
  std::vector<uint8_t> font;
  uint8_t chunk[4096];
  int n;
  while ((n = gzread(in, chunk, sizeof chunk)) > 0) font.insert(font.end(), chunk, chunk + n);
  gzclose(in);
  if (n < 0) return fail(std::string("cannot read ") + argv[1]);

  size_t glyphs = 0, glyphBytes = 0, glyphStart = 0, width = 0, height = 0;
  bool hasTable = false, psf2 = false;
  if (font.size() >= 4 && font[0] == 0x36 && font[1] == 0x04) {
    glyphs = (font[2] & 1) ? 512 : 256;
    hasTable = (font[2] & 6) != 0;
    glyphBytes = height = font[3];
    width = 8;
    glyphStart = 4;
  } else if (font.size() >= 32 && le32(font, 0) == 0x864AB572u) {
    psf2 = true;
    glyphStart = le32(font, 8);
    hasTable = (le32(font, 12) & 1) != 0;
    glyphs = le32(font, 16);
    glyphBytes = le32(font, 20);
    height = le32(font, 24);
    width = le32(font, 28);
  } else {
    return fail(std::string(argv[1]) + " is not a PSF font");
  }
  if (width != 8 || height != 16 || glyphBytes != 16)
    return fail(std::string(argv[1]) + " does not have 8x16 glyphs");
  size_t tableStart = glyphStart + glyphs * glyphBytes;
  if (tableStart > font.size()) return fail(std::string(argv[1]) + " is cut short");

  // Unicode code point -> glyph number.
  std::map<uint32_t, size_t> glyphOf;
  if (hasTable) {
    size_t at = tableStart;
    for (size_t g = 0; g < glyphs && at < font.size(); ++g) {
      bool inSequence = false;
      while (at < font.size()) {
        uint32_t cp;
        if (psf2) {
          if (font[at] == 0xFF) {
            ++at;
            break;
          }
          if (font[at] == 0xFE) {
            ++at;
            inSequence = true;
            continue;
          }
          cp = utf8At(font, at);
        } else {
          if (at + 1 >= font.size()) {
            at = font.size();
            break;
          }
          cp = uint32_t(font[at]) | uint32_t(font[at + 1]) << 8;
          at += 2;
          if (cp == 0xFFFF) break;
          if (cp == 0xFFFE) {
            inSequence = true;
            continue;
          }
        }
        if (!inSequence && !glyphOf.count(cp)) glyphOf[cp] = g;
      }
    }
  }
  auto glyphFor = [&](int byte) -> long {
    uint32_t cp = torvel::view::kCodePage437[byte];
    if (!hasTable) return byte;
    auto it = glyphOf.find(cp);
    if (it != glyphOf.end()) return long(it->second);
    return -1;
  };
  long question = glyphFor('?');

  FILE* out = std::fopen(argv[2], "w");
  if (!out) return fail(std::string("cannot write ") + argv[2]);
  std::fprintf(out, "// Made by psf_to_cpp at build time; do not edit.\n");
  std::fprintf(out, "#include \"platform/view/console_font.h\"\n\nnamespace torvel::view {\n\n");
  std::fprintf(out, "const uint8_t kConsoleFont[256][kGlyphHeight] = {\n");
  for (int byte = 0; byte < 256; ++byte) {
    long g = glyphFor(byte);
    // Blank for the byte 0 and the no-break space; '?' for what the font lacks.
    bool blank = byte == 0 || byte == 0xFF || (g < 0 && question < 0);
    if (g < 0) g = question;
    std::fprintf(out, "    {");
    for (int row = 0; row < 16; ++row)
      std::fprintf(out, "0x%02X%s",
                   blank ? 0 : font[glyphStart + size_t(g) * glyphBytes + size_t(row)],
                   row < 15 ? ", " : "");
    std::fprintf(out, "},  // %02X\n", byte);
  }
  std::fprintf(out, "};\n\n}  // namespace torvel::view\n");
  if (std::fclose(out) != 0) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
