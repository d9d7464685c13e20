// The rvx commands. Each takes the words after its name and returns the exit
// status; a cli::Failure thrown from one is reported by rvx on one line.
#pragma once

namespace torvel::rvx {

int cmdRender(int argc, char** argv);
int cmdWalk(int argc, char** argv);
int cmdPlay(int argc, char** argv);
int cmdBuild(int argc, char** argv);
int cmdDump(int argc, char** argv);
int cmdCheck(int argc, char** argv);
int cmdMap(int argc, char** argv);
int cmdPalette(int argc, char** argv);

}  // namespace torvel::rvx
