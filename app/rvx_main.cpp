// rvx: the tools beside the viewer (the commands are in tools/commands.h).
#include "tools/commands.h"

int main(int argc, char** argv) {
  return torvel::rvx::rvxMain(argc, argv);
}
