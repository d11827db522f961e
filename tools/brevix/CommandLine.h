// The command line: which command, its operands and its options.
#pragma once

#include <string>
#include <vector>

#include "core/Types.h"

namespace brevix::cli {

enum class Command {
    Help,
    Version,
    Compress,
    Expand,
    Add,
    Extract,
    List,
    Delete,
    Print,
    Test,
    DbList,
    DbGet,
    DbPut,
    DbCompress,
    DbExpand,
    DbCopy
};

struct Options {
    Command Which = Command::Help;
    std::vector<std::string> Operands;
    std::string Output;  // -o
    TCodingMethod Method = coLZH5;
    bool Recursive = false;              // -r
    std::string Directory;               // -C
    bool MakeDirectories = false;        // -p
    bool Quiet = false;                  // -q
    bool AskKey = false;                 // -k
    std::string KeyFile;                 // --key-file
    bool Json = false;                   // --json
    bool Force = false;                  // -f: replace existing files
    bool Keep = false;                   // --keep: leave existing files alone
    bool Update = false;                 // -u: only files newer than their entry
    std::vector<std::string> Excludes;   // --exclude MASK
    bool CommandHelp = false;            // COMMAND --help
    bool OutputGiven = false;            // -o was given
    int64_t MaxSize = int64_t{1} << 30;  // --max-size: the largest plain value db commands hold
    bool Quick = false;                  // --quick: db list trusts the headers

    // --level: how hard LZH and LH5 search. --recompress: db compress also recodes the
    // values already in the method asked for.
    TCompressionLevel Level = clReference;
    bool Recompress = false;

    // -j: threads that code at once; 0 for one per core.
    int Jobs = 0;
};

// Parses argv; raises UsageError for anything the command does not take.
Options ParseCommandLine(int argc, char** argv);

// The help of one command, for `brevix COMMAND --help`.
const char* CommandHelpText(Command command);
std::string CommandSynopsis(Command command);

// none, rle, lzh, lh5 (any case) and the stored identifiers NON, RLE, LZH, LH5.
TCodingMethod ParseMethod(const std::string& name);
// reference, fastest, fast, normal or max (any case).
TCompressionLevel ParseLevel(const std::string& name);

// Whether the command reads or locks data, so that a key matters to it.
bool UsesKey(Command command);
// Whether the command writes locked data (the key is then asked twice on a terminal).
bool LocksData(Command command);

}  // namespace brevix::cli
