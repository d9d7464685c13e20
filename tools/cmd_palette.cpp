// rvx palette -o FILE: writes the palette of the caster's colour scheme.
#include <cstdio>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/palette_gen.h"

namespace torvel::rvx {

// Generates the gradient palette and writes it to the file given with -o, which is required. The
// output is checked before it is opened, and the size is reported after commit(), so a step that
// throws leaves no success message.
int cmdPalette(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {"-o"});
  cli::expectPositional(args, "palette", {});
  const std::string outName = cli::required(args, "palette", "-o", "FILE");
  cli::checkOutput(outName, {});
  const palette::Palette p = palette::makeGradientPalette();
  cli::OutputFile out(outName);
  out.write(p.data(), p.size());
  out.commit();
  std::fprintf(cli::reportStream(outName), "%s: %zu bytes, 256 entries of 6-bit red, green, blue\n",
               cli::shownOutput(outName).c_str(), p.size());
  return 0;
}

}  // namespace torvel::rvx
