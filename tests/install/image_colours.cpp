// The colours of a picture, for the install tests' checks of what the
// programs show:
//   install_image_colours FILE
//       FILE a PNG or a binary PPM (P6, as the window tests grab it); prints
//       one line "COUNT RED GREEN BLUE" for each colour in it, the most
//       frequent first.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "install_image_colours: %s\n", message.c_str());
  return 1;
}

// The pixels of a P6 PPM of maximum 255, three bytes each.
bool readPpm(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgb) {
  size_t at = 2;
  int numbers[3] = {0, 0, 0};
  for (int& n : numbers) {
    while (at < bytes.size() && std::isspace(bytes[at])) ++at;
    if (at >= bytes.size() || !std::isdigit(bytes[at])) return false;
    while (at < bytes.size() && std::isdigit(bytes[at])) n = n * 10 + (bytes[at++] - '0');
  }
  ++at;  // the one white-space byte before the pixels
  const size_t size = static_cast<size_t>(numbers[0]) * numbers[1] * 3;
  if (numbers[2] != 255 || at + size > bytes.size()) return false;
  rgb.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
  return true;
}

bool readPng(const std::string& path, std::vector<uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: install_image_colours FILE");
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open '" + path + "'");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::vector<uint8_t> rgb;
  const bool ppm = bytes.size() > 2 && bytes[0] == 'P' && bytes[1] == '6';
  if (!(ppm ? readPpm(bytes, rgb) : readPng(path, rgb)))
    return fail("'" + path + "' is neither a PNG nor a binary PPM");

  std::map<uint32_t, long> counts;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    ++counts[(uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2]];
  std::vector<std::pair<long, uint32_t>> order;
  for (const auto& [colour, count] : counts) order.emplace_back(count, colour);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  for (const auto& [count, colour] : order)
    std::printf("%ld %u %u %u\n", count, colour >> 16, (colour >> 8) & 255, colour & 255);
  return 0;
}
