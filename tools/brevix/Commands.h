// The commands. Each returns its exit status; a problem that ends the command is raised as
// FileError or UsageError (Messages.h).
#pragma once

#include <cstdint>

#include "CommandLine.h"

namespace brevix::cli {

int RunCompress(const Options& options, int32_t key);
int RunExpand(const Options& options, int32_t key);
int RunAdd(const Options& options, int32_t key);
int RunExtract(const Options& options, int32_t key);
int RunList(const Options& options);
int RunDelete(const Options& options);
int RunPrint(const Options& options, int32_t key);
int RunTest(const Options& options, int32_t key);
int RunDbList(const Options& options, int32_t key);
int RunDbGet(const Options& options, int32_t key);
int RunDbPut(const Options& options, int32_t key);
int RunDbCompress(const Options& options, int32_t key);
int RunDbExpand(const Options& options, int32_t key);
int RunDbCopy(const Options& options);

// The db commands live in brevix-db, the only program that links the database libraries:
// loading those (and everything they pull in) would add to the start-up of every command.
// There this runs the command; in brevix it hands the whole command line to brevix-db,
// found next to brevix.
int RunDbCommand(const Options& options, char** argv);

void PrintHelp();
// The usage and options of one command.
void PrintCommandHelp(Command command);

}  // namespace brevix::cli
