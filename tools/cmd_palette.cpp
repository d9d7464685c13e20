// rvx palette -o grad.pal: writes the palette of the caster's colour scheme.
#include <cstdio>
#include <fstream>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/palette_gen.h"

namespace torvel::rvx {

int cmdPalette(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {"-o"});
  if (!args.positional.empty() || !args.has("-o"))
    throw cli::Failure("usage: rvx palette -o grad.pal");
  const std::string outName = *args.get("-o");
  palette::Palette p = palette::makeGradientPalette();
  // Binary mode keeps a byte of value 10 from being expanded to two on Windows; trunc drops any
  // earlier contents.
  std::ofstream out(outName, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(p.data()), p.size());
  // Closing flushes buffered bytes, so the test after it catches a late write error as well as a
  // failed open.
  out.close();
  if (!out) throw cli::Failure("cannot write " + outName);
  std::printf("%s: %zu bytes, 256 entries of 6-bit red, green, blue\n", outName.c_str(), p.size());
  return 0;
}

}  // namespace torvel::rvx
