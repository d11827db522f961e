/*
 * Turns the argument vector into an Options value, guided by one table of commands.
 * ParseCommandLine finds the command's row and hands it to an ArgumentReader, which takes the
 * arguments one by one and refuses options whose bit the row lacks. Operand counts and options
 * that exclude each other are checked after the last argument, because options may stand in any
 * order and between operands. A request for help returns before those checks. Mistakes are raised
 * as UsageError, and the query functions for help texts and keys read the same table.
 */
#include "CommandLine.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "Messages.h"
#include "values/ValueText.h"

namespace brevix::cli {

namespace {

// Options, as bits, so each command can say which ones it takes.
enum Option : unsigned {
    // A row's Accepts joins these bits with | and Require tests them with &, so each needs a bit
    // of its own. The options -q and -h have none because every command takes them.
    kMethod = 1u << 0,
    kOutput = 1u << 1,
    kRecursive = 1u << 2,
    kDirectory = 1u << 3,
    kParents = 1u << 4,
    kKey = 1u << 5,  // -k and --key-file
    kJson = 1u << 6,
    kForce = 1u << 7,
    kKeep = 1u << 8,
    kUpdate = 1u << 9,  // -u and --exclude
    kMaxSize = 1u << 10,
    kQuick = 1u << 11,
    kLevel = 1u << 12,
    kRecompress = 1u << 13,
    kJobs = 1u << 14,
};

// -j: how many threads code at once.
constexpr int kMaxJobs = 256;
// Accepts plain decimal digits, without sign, blank or unit; leading zeros are allowed, so 007 is
// 7.
int ParseJobs(const std::string& text) {
    int value = 0;
    bool digits = !text.empty();
    for (char c : text) {
        // Testing value before it grows keeps it from overflowing: it is at most 256 when
        // multiplied, so it never exceeds 2569. For 3000 the loop stops at the last digit, with
        // value at 300.
        if (c < '0' || c > '9' || value > kMaxJobs) digits = false;
        if (!digits) break;
        value = value * 10 + (c - '0');
    }
    // The range is tested again because the loop does not check value after the last digit: 300
    // leaves it with digits still true.
    if (!digits || value < 1 || value > kMaxJobs)
        throw UsageError("-j takes a number of threads from 1 to " + std::to_string(kMaxJobs) +
                         ", as -j 4\nTry 'brevix --help' for more information.");
    return value;
}

// --max-size: bytes, or with K, M or G (binary multiples); at most what a header can record.
int64_t ParseSize(const std::string& text) {
    // Counts the leading digits; whatever follows them must be exactly one unit letter or nothing.
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    int64_t value = 0;
    // The loop stops once value is past INT32_MAX, which leaves it far below the int64_t limit and
    // still too large for the check below, so a long row of digits is refused and cannot wrap.
    for (size_t i = 0; i < digits && value <= INT32_MAX; ++i) value = value * 10 + (text[i] - '0');
    const std::string unit = text.substr(digits);
    // Stays -1 for a unit that is not known, such as the KB in 64KB.
    int shift = -1;
    if (unit.empty()) shift = 0;
    else if (unit == "K" || unit == "k") shift = 10;
    else if (unit == "M" || unit == "m") shift = 20;
    else if (unit == "G" || unit == "g") shift = 30;
    // The limit is shifted down instead of the value up, so the test cannot overflow. For G the
    // limit is 2147483647 >> 30 = 1, so 1G passes and 2G is refused; for M it is 2047. A negative
    // shift is caught before it could be used.
    if (digits == 0 || shift < 0 || value > (int64_t{INT32_MAX} >> shift))
        throw UsageError(
            "--max-size takes a size up to 2147483647 bytes, as 1000, 64K, 512M or 1G\nTry 'brevix "
            "--help' for more information.");
    // 64K gives 64 << 10 = 65536. Zero passes the check and is returned as 0.
    return value << shift;
}

// One row of the command table: how a command is found, what it takes and what its help says.
struct CommandInfo {
    const char* Name;
    // Null for a command without a short name; FindCommand tests for that before it compares.
    const char* Alias;
    Command Which;
    // The Option bits this command takes; an option whose bit is absent is refused by Require.
    unsigned Accepts;
    // Both limits are inclusive and count every operand, the archive or database too: delete needs
    // 2, an archive and at least one name.
    size_t MinOperands;
    size_t MaxOperands;
    const char* Synopsis;
    const char* Help;  // what `brevix COMMAND --help` adds below the synopsis
};

// The largest size_t, so the test for too many operands can never be true.
constexpr size_t kMany = static_cast<size_t>(-1);

// The notes are macros because adjacent string literals are joined at compile time, which lets a
// row build its help from its own lines and the shared ones. Each note ends with a newline so that
// another can follow.
#define DB_NOTE                                                                             \
    "DATABASE is an SQLite file or a PostgreSQL connection string ('postgresql://...' or\n" \
    "'host=... dbname=...').\n"

#define MAX_SIZE_NOTE                                                                       \
    "  --max-size SIZE       the largest plain value held (default 1G; K, M, G); a value\n" \
    "                        that declares more is refused before it is expanded\n"

// What each level costs and gains, one line each.
#define LEVEL_NOTE                                                                          \
    "  --level LEVEL         how hard LZH and LH5 search (any level expands anywhere):\n"   \
    "                        reference  the reference encoders' exact bytes (default)\n"    \
    "                        fastest    LH5 ~0.15x the CPU of gzip -6, up to 25% larger;\n" \
    "                                   LZH ~0.5x, up to 10% larger\n"                      \
    "                        fast       LH5 ~0.3x, LZH ~0.5x; up to 5% larger\n"            \
    "                        normal     LH5 ~0.5x, LZH ~0.7x; within 1% in size\n"          \
    "                        max        a parse of fewest bits: 3-6% smaller; the slowest\n"

#define JOBS_NOTE                                                                           \
    "  -j, --jobs N          code N values at once on N threads (default: one per core);\n" \
    "                        the result is the same for every N\n"

#define ROW_NOTE                                                                            \
    "ROW names the row. In an SQLite table it is the rowid (the INTEGER PRIMARY KEY when\n" \
    "there is one), even where a column is called rowid; in a WITHOUT ROWID table and on\n" \
    "PostgreSQL it is the primary key, which must be one column.\n"

// A new command needs a row here to be found. Names and aliases must differ from each other, since
// the first match wins, and database commands are stored as two words with one space, the way
// ParseCommandLine joins them.
const CommandInfo kCommands[] = {
    {"compress", nullptr, Command::Compress, kMethod | kLevel | kOutput | kKey | kForce, 1, 1,
     "brevix compress [-m METHOD] [--level LEVEL] [-f] INPUT [-o OUTPUT]",
     "Compresses INPUT into one single stream (a 21-byte header, then the coded data).\n"
     "Without -o the output is INPUT.bvx; \"-\" is standard input or output. An existing\n"
     "output is replaced only with -f (on a terminal the tool asks). Compressed data is\n"
     "never written to a terminal.\n"
     "  -m, --method METHOD   none, rle, lzh or lh5 (default lh5)\n" LEVEL_NOTE
     "  -o, --output FILE     where the stream goes\n"
     "  -f, --force           replace an existing output\n"},
    {"expand", nullptr, Command::Expand, kOutput | kKey | kForce, 1, 1, "brevix expand [-f] INPUT [-o OUTPUT]",
     "Expands one single stream. Without -o, INPUT.bvx expands to INPUT; \"-\" is\n"
     "standard input or output. Data without a header expands to itself. An existing\n"
     "output is replaced only with -f (on a terminal the tool asks).\n"
     "  -o, --output FILE     where the data goes\n"
     "  -f, --force           replace an existing output\n"},
    {"add", "a", Command::Add, kMethod | kLevel | kRecursive | kDirectory | kKey | kUpdate | kJobs, 2, kMany,
     "brevix add [-m METHOD] [--level LEVEL] [-r] [-u] [-j N] [-C DIR] [--exclude MASK]... ARCHIVE PATH|MASK...",
     "Adds files to ARCHIVE, creating it or replacing entries of the same name. PATH is a\n"
     "file or a directory (everything in it, dot-files too); MASK has * and ? in its last\n"
     "part ('src/*.cpp', quoted). Leading '/' and '../' are taken off the stored names.\n"
     "Whatever a walk leaves out (links to directories, dangling links, special files) is\n"
     "named and counted.\n"
     "  -m, --method METHOD   none, rle, lzh or lh5 (default lh5)\n" LEVEL_NOTE
     "  -r, --recursive       walk into sub-directories\n"
     "  -u, --update          only files newer than their entry (and new files)\n"
     "  --exclude MASK        leave out files whose name or path matches MASK\n"
     "  -C, --directory DIR   take relative operands inside DIR, names relative to DIR\n"
     "  -j, --jobs N          code N files at once on N threads (default: one per core);\n"
     "                        the archive is the same for every N. A file's coded data\n"
     "                        waits for its turn in memory up to 1 MiB, past that in a\n"
     "                        temporary file beside the archive that no name leads to\n"},
    {"extract", "x", Command::Extract, kDirectory | kParents | kKey | kForce | kKeep, 1, kMany,
     "brevix extract [-C DIR] [-p] [-f|--keep] ARCHIVE [NAME|MASK...]",
     "Writes every entry, or those NAMEs and MASKs ('doc/*.txt') select, below DIR. Nothing\n"
     "is ever written outside DIR, whatever the archive's names say. Existing files are\n"
     "replaced only with -f; on a terminal the tool asks.\n"
     "  -C, --directory DIR   write below DIR (default: the current directory)\n"
     "  -p, --parents         create missing directories\n"
     "  -f, --force           replace existing files\n"
     "  --keep                leave existing files as they are, without asking\n"},
    {"list", "l", Command::List, kJson, 1, kMany, "brevix list [--json] ARCHIVE [NAME|MASK...]",
     "Name, sizes, ratio (compressed size in percent of the original), method, date,\n"
     "attributes (r read-only, h hidden, s system, d directory, a archive) and lock of\n"
     "every entry, or of those the NAMEs and MASKs select, and a total.\n"
     "  --json                the same for scripts (attributes also as names)\n"},
    {"delete", "d", Command::Delete, 0, 2, kMany, "brevix delete ARCHIVE NAME|MASK...",
     "Takes the entries the NAMEs and MASKs select out of ARCHIVE.\n"},
    {"print", "p", Command::Print, kKey, 2, kMany, "brevix print ARCHIVE NAME|MASK...",
     "Writes the data of the selected entries, in archive order, to standard output.\n"},
    {"test", "t", Command::Test, kKey, 1, 1, "brevix test ARCHIVE",
     "Expands every entry to nowhere and checks its checksum.\n"},
    {"db list", nullptr, Command::DbList, kKey | kQuick, 1, 1, "brevix db list [--quick] DATABASE",
     "For every table and every blob, memo or picture column: the values, their stored\n"
     "and plain bytes (as the headers record them), the methods seen, the locked values\n"
     "and the values that do not expand (damaged, or locked and no key or another key\n"
     "given). Each value is expanded to nowhere to find those, in constant memory.\n"
     "  --quick               read the headers only; Unreadable is then shown as -\n" DB_NOTE},
    {"db get", nullptr, Command::DbGet, kOutput | kKey | kForce, 4, 4,
     "brevix db get DATABASE TABLE COLUMN ROW [-o OUTPUT]",
     "Writes the expanded value of COLUMN in row ROW to standard output or OUTPUT.\n"
     "  -o, --output FILE     where the value goes\n"
     "  -f, --force           replace an existing output\n" ROW_NOTE DB_NOTE},
    {"db put", nullptr, Command::DbPut, kMethod | kLevel | kKey, 5, 5,
     "brevix db put [-m METHOD] [--level LEVEL] DATABASE TABLE COLUMN ROW INPUT",
     "Stores INPUT (\"-\" for standard input) compressed into COLUMN of row ROW, exactly\n"
     "as 'brevix compress' writes it. The row must exist.\n"
     "  -m, --method METHOD   none, rle, lzh or lh5 (default lh5)\n" LEVEL_NOTE ROW_NOTE DB_NOTE},
    {"db compress", nullptr, Command::DbCompress, kMethod | kLevel | kRecompress | kKey | kMaxSize | kJobs, 3, 3,
     "brevix db compress [-m METHOD] [--level LEVEL [--recompress]] [-j N] DATABASE TABLE COLUMN",
     "Rewrites every value of COLUMN compressed with METHOD (and the key, if given), in\n"
     "one transaction: values already in that form are left as they are (whatever level\n"
     "wrote them, unless --recompress), and a value that cannot be read ends the run\n"
     "with the column as it was.\n"
     "  -m, --method METHOD   none, rle, lzh or lh5 (default lh5)\n" LEVEL_NOTE
     "  --recompress          also rewrite the values already in METHOD, at LEVEL\n" JOBS_NOTE MAX_SIZE_NOTE DB_NOTE},
    {"db expand", nullptr, Command::DbExpand, kKey | kMaxSize, 3, 3, "brevix db expand DATABASE TABLE COLUMN",
     "Rewrites every value of COLUMN as its plain value, in one transaction; a value that\n"
     "cannot be read, or whose plain form would be taken for compressed data, ends the\n"
     "run with the column as it was.\n" MAX_SIZE_NOTE DB_NOTE},
    {"db copy", nullptr, Command::DbCopy, kMaxSize, 3, 3, "brevix db copy SOURCE DEST TABLE",
     "Copies TABLE with every value unchanged from one database to another, creating\n"
     "it in DEST when it is missing. DEST may not be SOURCE itself (under any name).\n"
     "Everything is copied in one transaction of DEST, one row at a time.\n"
     "  --max-size SIZE       the largest value copied (default 1G; K, M, G)\n" DB_NOTE},
};

// The match is exact in case and takes no abbreviations except the alias. The pointer leads into
// the constant table, so it stays valid; null means no such command.
const CommandInfo* FindCommand(const std::string& word) {
    for (const CommandInfo& info : kCommands)
        if (word == info.Name || (info.Alias != nullptr && word == info.Alias)) return &info;
    return nullptr;
}

// Never returning is part of the contract: ParseMethod and ParseLevel end with this call and have
// no return value behind it.
[[noreturn]] void Usage(const std::string& text) {
    throw UsageError(text + "\nTry 'brevix --help' for more information.");
}

// Sorts arguments into options and operands and writes both into the caller's Options. It keeps
// references to the table row and the Options, so both must outlive it, and one reader must see
// all arguments of a command line in order.
class ArgumentReader {
public:
    ArgumentReader(const CommandInfo& command, Options& options) : FCommand(command), FOptions(options) {}

    // Takes one argument; returns how many further arguments it used as a value.
    void Take(int argc, char** argv, int& index) {
        const std::string arg = argv[index];
        // A lone "-" is an operand, standing for standard input or output. The length test also
        // catches an empty argument before its first character is looked at.
        if (FOptionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            FOptions.Operands.push_back(arg);
            return;
        }
        // The marker itself is dropped. Everything after it is an operand, which is how a file
        // named -x can be given.
        if (arg == "--") {
            FOptionsEnded = true;
            return;
        }
        // This must follow the test for a bare "--", which would otherwise be reported as an
        // unknown option.
        if (arg.compare(0, 2, "--") == 0) {
            TakeLong(arg, argc, argv, index);
            return;
        }
        // Short options may be bundled (-rq); one that takes a value ends the bundle (-mlzh, -m lzh).
        for (size_t k = 1; k < arg.size(); ++k) {
            const char letter = arg[k];
            if (letter == 'm' || letter == 'o' || letter == 'C' || letter == 'j') {
                // The rest of the argument is the value, whatever letters it has: -mlzh gives lzh.
                // If nothing is left, as in -rC out, the next argument is used.
                std::string value = arg.substr(k + 1);
                if (value.empty()) value = NextValue(std::string("-") + letter, argc, argv, index);
                SetValue(letter, value);
                // Without this return the letters of the value would be read as further flags.
                return;
            }
            SetFlag(letter);
        }
    }

private:
    // Takes the next argument as a value and moves index onto it, so that the loop in
    // ParseCommandLine does not see it again. The value may itself begin with '-', which is what
    // makes "-o -" work.
    std::string NextValue(const std::string& name, int argc, char** argv, int& index) {
        if (index + 1 >= argc) Usage("option " + name + " needs a value");
        return argv[++index];
    }

    // Refuses an option the command's row does not list: list accepts kJson alone, so 'list -m
    // lzh' ends with "option -m does not apply to 'list'".
    void Require(unsigned option, const std::string& name) {
        if ((FCommand.Accepts & option) == 0) Usage("option " + name + " does not apply to '" + FCommand.Name + "'");
    }

    // Serves both the short options and their long forms, so a refused --method is reported as -m.
    // The value has been fetched by then, which means a missing value is reported before an option
    // that does not apply. A repeated option replaces the earlier value.
    void SetValue(char letter, const std::string& value) {
        switch (letter) {
            case 'm':
                Require(kMethod, "-m");
                FOptions.Method = ParseMethod(value);
                break;
            case 'j':
                Require(kJobs, "-j");
                FOptions.Jobs = ParseJobs(value);
                break;
            case 'o':
                Require(kOutput, "-o");
                FOptions.Output = value;
                // Kept apart from the text so that ParseCommandLine can tell an empty file name
                // from no -o at all.
                FOptions.OutputGiven = true;
                break;
            // Stands for 'C', the one other letter the callers pass. A further option with a value
            // needs its own case here and its letter in the test in Take.
            default:
                Require(kDirectory, "-C");
                if (value.empty()) Usage("option -C needs a directory");
                FOptions.Directory = value;
                break;
        }
    }

    // Sets one option without a value; Take calls it for each letter of a bundle, TakeLong for the
    // long forms.
    void SetFlag(char letter) {
        switch (letter) {
            case 'r':
                Require(kRecursive, "-r");
                FOptions.Recursive = true;
                break;
            case 'p':
                Require(kParents, "-p");
                FOptions.MakeDirectories = true;
                break;
            case 'f':
                Require(kForce, "-f");
                FOptions.Force = true;
                break;
            case 'u':
                Require(kUpdate, "-u");
                FOptions.Update = true;
                break;
            case 'k':
                Require(kKey, "-k");
                FOptions.AskKey = true;
                break;
            // Neither -q nor -h calls Require, so they work with every command.
            case 'q': FOptions.Quiet = true; break;
            // This just notes the request. The remaining arguments are still read, so a wrong
            // option after -h is still an error.
            case 'h': FOptions.CommandHelp = true; break;
            default: Usage(std::string("unknown option -") + letter);
        }
    }

    // Handles both --name=value and --name value.
    void TakeLong(const std::string& arg, int argc, char** argv, int& index) {
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Splits at the first '=', so --exclude=a=b has the value a=b.
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            // Tells --output= with an empty value from --output, whose value is the next argument.
            hasValue = true;
        }
        // Fetching the value may move index, so this is a function called once, and only in the
        // branches of options that take a value. Fetching it up front would swallow the argument
        // behind a plain flag.
        const auto valueOf = [&]() { return hasValue ? value : NextValue(name, argc, argv, index); };
        // Refuses --json=1 instead of ignoring the 1; the branches of plain flags call it before
        // they set anything.
        const auto noValue = [&]() {
            if (hasValue) Usage("option " + name + " takes no value");
        };
        if (name == "--method") SetValue('m', valueOf());
        else if (name == "--output") SetValue('o', valueOf());
        else if (name == "--directory") SetValue('C', valueOf());
        else if (name == "--jobs") SetValue('j', valueOf());
        else if (name == "--key-file") {
            // Here the command is checked before the value is fetched, so an option that does not
            // apply is reported even when its value is missing.
            Require(kKey, "--key-file");
            FOptions.KeyFile = valueOf();
            // An empty name is refused here because ParseCommandLine takes an empty KeyFile to
            // mean that the option was not given.
            if (FOptions.KeyFile.empty()) Usage("option --key-file needs a file");
        } else if (name == "--json") {
            noValue();
            Require(kJson, "--json");
            FOptions.Json = true;
        } else if (name == "--recursive") noValue(), SetFlag('r');
        else if (name == "--parents") noValue(), SetFlag('p');
        else if (name == "--ask-key") noValue(), SetFlag('k');
        else if (name == "--quiet") noValue(), SetFlag('q');
        else if (name == "--force") noValue(), SetFlag('f');
        else if (name == "--update") noValue(), SetFlag('u');
        else if (name == "--keep") {
            noValue();
            Require(kKeep, "--keep");
            FOptions.Keep = true;
        } else if (name == "--exclude") {
            // Shares the bit of -u, which add alone has in its row.
            Require(kUpdate, "--exclude");
            const std::string mask = valueOf();
            if (mask.empty()) Usage("option --exclude needs a mask");
            // Unlike the other options with a value, this one may be repeated and collects its
            // masks.
            FOptions.Excludes.push_back(mask);
        } else if (name == "--max-size") {
            Require(kMaxSize, "--max-size");
            FOptions.MaxSize = ParseSize(valueOf());
        } else if (name == "--level") {
            Require(kLevel, "--level");
            FOptions.Level = ParseLevel(valueOf());
        } else if (name == "--recompress") {
            noValue();
            Require(kRecompress, "--recompress");
            FOptions.Recompress = true;
        } else if (name == "--quick") {
            noValue();
            Require(kQuick, "--quick");
            FOptions.Quick = true;
        } else if (name == "--help") noValue(), FOptions.CommandHelp = true;
        else if (name == "--key")
            Usage("the key is never taken from the command line: use BREVIX_KEY, --key-file FILE or -k");
        else Usage("unknown option " + name);
    }

    const CommandInfo& FCommand;
    Options& FOptions;
    // Set by "--" and never cleared, so it holds for the rest of the command line.
    bool FOptionsEnded = false;
};

}  // namespace

// Returns the method of that name, or raises a UsageError that lists the names to use.
TCodingMethod ParseMethod(const std::string& name) {
    TCodingMethod method;
    if (values::MethodByName(name, method)) return method;
    Usage("unknown method '" + name + "' (use " + values::TypedMethodNames() + ")");
}

TCompressionLevel ParseLevel(const std::string& name) {
    // Read only after LevelByName has returned true; otherwise Usage raises and the variable is
    // never used.
    TCompressionLevel level;
    if (values::LevelByName(name, level)) return level;
    Usage("unknown level '" + name + "' (use " + values::TypedLevelNames() + ")");
}

namespace {

// Finds the row by command instead of by word. Null is a normal result, since Command::Version has
// no row, and each caller tests for it.
const CommandInfo* InfoOf(Command command) {
    for (const CommandInfo& info : kCommands)
        if (info.Which == command) return &info;
    return nullptr;
}

}  // namespace

// Follows the row's kKey bit, so it is also true for commands that take a key just to read, such
// as extract and test.
bool UsesKey(Command command) {
    const CommandInfo* info = InfoOf(command);
    return info != nullptr && (info->Accepts & kKey) != 0;
}

// Null when the command has no row; otherwise a text from the constant table that the caller must
// not free.
const char* CommandHelpText(Command command) {
    const CommandInfo* info = InfoOf(command);
    return info != nullptr ? info->Help : nullptr;
}

// Gives an empty string for a command without a row, where CommandHelpText gives null.
std::string CommandSynopsis(Command command) {
    const CommandInfo* info = InfoOf(command);
    return info != nullptr ? info->Synopsis : std::string();
}

// A fixed list, not derived from the table, so a new command of this kind must be added by hand.
// All four also have kKey in their rows; commands such as expand and print have that bit but are
// not listed here.
bool LocksData(Command command) {
    return command == Command::Compress || command == Command::Add || command == Command::DbPut ||
           command == Command::DbCompress;
}

Options ParseCommandLine(int argc, char** argv) {
    Options options;
    // Has to come first, as argv[1] is read next.
    if (argc < 2) Usage("no command given");
    const std::string first = argv[1];
    // Help in place of a command returns the Options with their default values; help behind a
    // command is handled by the reader instead.
    if (first == "--help" || first == "-h" || first == "help") return options;
    if (first == "--version") {
        options.Which = Command::Version;
        return options;
    }
    // `brevix db COMMAND`: the database commands are named by two words.
    int firstArgument = 2;
    std::string name = first;
    if (first == "db") {
        if (argc < 3 || argv[2][0] == '-') {
            // argc is tested again because the outer condition also holds when there is no third
            // argument to look at.
            if (argc >= 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) return options;
            Usage("missing database command (list, get, put, compress, expand or copy)");
        }
        name = first + " " + argv[2];
        firstArgument = 3;
        // Checked here so that the message speaks of a database command; the general lookup below
        // then finds the row.
        if (FindCommand(name) == nullptr) Usage(std::string("unknown database command '") + argv[2] + "'");
    }
    const CommandInfo* command = FindCommand(name);
    if (command == nullptr) {
        // Catches options placed before the command, as in 'brevix -m lzh compress'.
        if (first.size() > 1 && first[0] == '-') Usage("unknown option " + first + " (the command comes first)");
        Usage("unknown command '" + first + "'");
    }
    // Set before the arguments are read, so that a caller who gets CommandHelp back knows which
    // command it is for.
    options.Which = command->Which;
    ArgumentReader reader(*command, options);
    // Take may advance index itself when an option uses the next argument as its value.
    for (int index = firstArgument; index < argc; ++index) reader.Take(argc, argv, index);
    // Must come before the operand checks, or 'brevix add -h' would fail for its missing operands.
    if (options.CommandHelp) return options;

    const size_t count = options.Operands.size();
    // For delete the minimum is 2, so an archive alone is reported as missing operands; db get has
    // 4 as both limits and takes exactly that many.
    if (count < command->MinOperands || count > command->MaxOperands)
        Usage(std::string(count < command->MinOperands ? "missing" : "too many") +
              " operands\nusage: " + command->Synopsis);
    if (options.OutputGiven && options.Output.empty()) Usage("option -o needs a file (-o - for standard output)");
    if (options.Force && options.Keep) Usage("give either -f or --keep, not both");
    // KeyFile is never empty once --key-file was accepted, so the empty string can stand for its
    // absence.
    if (options.AskKey && !options.KeyFile.empty()) Usage("give the key either with -k or with --key-file, not both");
    return options;
}

}  // namespace brevix::cli
