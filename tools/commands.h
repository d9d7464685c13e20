// The rvx commands: each with its name, its usage and help, its entry point
// and the exit status of its failures, and the dispatcher that runs them.
//
// An entry point takes the words after the command's name and returns the
// exit status. It reports what goes wrong by throwing: cli::UsageError for a
// command line it cannot take (rvx prints the message and the command's
// usage, status 2), cli::Failure for work it cannot do (the message, the
// command's failure status), cli::HelpRequest for --help (the command's help
// on standard output, status 0).
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

namespace torvel::rvx {

int cmdRender(int argc, char** argv);
int cmdWalk(int argc, char** argv);
int cmdPlay(int argc, char** argv);
int cmdBuild(int argc, char** argv);
int cmdDump(int argc, char** argv);
int cmdCheck(int argc, char** argv);
int cmdMap(int argc, char** argv);
int cmdPalette(int argc, char** argv);
int cmdView(int argc, char** argv);

struct Command {
  const char* name;
  // The synopsis, one line for each form, each starting "rvx NAME"; a line
  // that starts with blanks continues the one before it.
  std::vector<const char*> usage;
  // What it does, its options and, where it has its own, its exit statuses.
  const char* help;
  int (*run)(int argc, char** argv);
  int failureStatus;  // the exit status of a cli::Failure
};

// Every command, in the order rvx --help lists them.
const std::vector<Command>& commands();
// The command of that name, or null.
const Command* findCommand(std::string_view name);

// "usage: ..." lines, then where more is said.
void printUsage(const Command& command, std::FILE* out);
// The usage and the help of one command.
void printHelp(const Command& command, std::FILE* out);

// One command run as rvx runs it: what it throws reported on standard error
// (one line, and for a usage error the command's usage after it), standard
// output flushed and a failure to write it reported; returns the exit status.
int runCommand(const Command& command, int argc, char** argv);

// The whole of rvx: argv[0] is the program's name.
int rvxMain(int argc, char** argv);

}  // namespace torvel::rvx
