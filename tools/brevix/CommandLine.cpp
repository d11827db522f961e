#include "CommandLine.h"

#include <cstring>
#include <utility>

#include "Messages.h"
#include "vcl/FileRoutines.h"

namespace brevix::cli {

namespace {

// Options, as bits, so each command can say which ones it takes.
enum Option : unsigned {
    kMethod = 1u << 0,
    kOutput = 1u << 1,
    kRecursive = 1u << 2,
    kDirectory = 1u << 3,
    kParents = 1u << 4,
    kKey = 1u << 5,  // -k and --key-file
    kJson = 1u << 6,
};

struct CommandInfo {
    const char* Name;
    const char* Alias;
    Command Which;
    unsigned Accepts;
    size_t MinOperands;
    size_t MaxOperands;
    const char* Synopsis;
};

constexpr size_t kMany = static_cast<size_t>(-1);

const CommandInfo kCommands[] = {
    {"compress", nullptr, Command::Compress, kMethod | kOutput | kKey, 1, 1,
     "brevix compress [-m METHOD] INPUT -o OUTPUT"},
    {"expand", nullptr, Command::Expand, kOutput | kKey, 1, 1, "brevix expand INPUT -o OUTPUT"},
    {"add", "a", Command::Add, kMethod | kRecursive | kDirectory | kKey, 2, kMany,
     "brevix add [-m METHOD] [-r] [-C DIR] ARCHIVE PATH|MASK..."},
    {"extract", "x", Command::Extract, kDirectory | kParents | kKey, 1, kMany,
     "brevix extract [-C DIR] [-p] ARCHIVE [NAME...]"},
    {"list", "l", Command::List, kJson, 1, 1, "brevix list [--json] ARCHIVE"},
    {"delete", "d", Command::Delete, 0, 2, kMany, "brevix delete ARCHIVE NAME..."},
    {"print", "p", Command::Print, kKey, 2, 2, "brevix print ARCHIVE NAME"},
    {"test", "t", Command::Test, kKey, 1, 1, "brevix test ARCHIVE"},
};

const CommandInfo* FindCommand(const std::string& word) {
    for (const CommandInfo& info : kCommands)
        if (word == info.Name || (info.Alias != nullptr && word == info.Alias)) return &info;
    return nullptr;
}

[[noreturn]] void Usage(const std::string& text) {
    throw UsageError(text + "\nTry 'brevix --help' for more information.");
}

class ArgumentReader {
public:
    ArgumentReader(const CommandInfo& command, Options& options) : FCommand(command), FOptions(options) {}

    // Takes one argument; returns how many further arguments it used as a value.
    void Take(int argc, char** argv, int& index) {
        const std::string arg = argv[index];
        if (FOptionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            FOptions.Operands.push_back(arg);
            return;
        }
        if (arg == "--") {
            FOptionsEnded = true;
            return;
        }
        if (arg.compare(0, 2, "--") == 0) {
            TakeLong(arg, argc, argv, index);
            return;
        }
        // Short options may be bundled (-rq); one that takes a value ends the bundle (-mlzh, -m lzh).
        for (size_t k = 1; k < arg.size(); ++k) {
            const char letter = arg[k];
            if (letter == 'm' || letter == 'o' || letter == 'C') {
                std::string value = arg.substr(k + 1);
                if (value.empty()) value = NextValue(std::string("-") + letter, argc, argv, index);
                SetValue(letter, value);
                return;
            }
            SetFlag(letter);
        }
    }

private:
    std::string NextValue(const std::string& name, int argc, char** argv, int& index) {
        if (index + 1 >= argc) Usage("option " + name + " needs a value");
        return argv[++index];
    }

    void Require(unsigned option, const std::string& name) {
        if ((FCommand.Accepts & option) == 0)
            Usage("option " + name + " does not apply to '" + FCommand.Name + "'");
    }

    void SetValue(char letter, const std::string& value) {
        switch (letter) {
        case 'm':
            Require(kMethod, "-m");
            FOptions.Method = ParseMethod(value);
            break;
        case 'o':
            Require(kOutput, "-o");
            FOptions.Output = value;
            break;
        default:
            Require(kDirectory, "-C");
            if (value.empty()) Usage("option -C needs a directory");
            FOptions.Directory = value;
            break;
        }
    }

    void SetFlag(char letter) {
        switch (letter) {
        case 'r': Require(kRecursive, "-r"); FOptions.Recursive = true; break;
        case 'p': Require(kParents, "-p"); FOptions.MakeDirectories = true; break;
        case 'k': Require(kKey, "-k"); FOptions.AskKey = true; break;
        case 'q': FOptions.Quiet = true; break;
        case 'h': FOptions.Which = Command::Help; break;
        default: Usage(std::string("unknown option -") + letter);
        }
    }

    void TakeLong(const std::string& arg, int argc, char** argv, int& index) {
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        const auto valueOf = [&]() { return hasValue ? value : NextValue(name, argc, argv, index); };
        const auto noValue = [&]() {
            if (hasValue) Usage("option " + name + " takes no value");
        };
        if (name == "--method") SetValue('m', valueOf());
        else if (name == "--output") SetValue('o', valueOf());
        else if (name == "--directory") SetValue('C', valueOf());
        else if (name == "--key-file") {
            Require(kKey, "--key-file");
            FOptions.KeyFile = valueOf();
            if (FOptions.KeyFile.empty()) Usage("option --key-file needs a file");
        } else if (name == "--json") {
            noValue();
            Require(kJson, "--json");
            FOptions.Json = true;
        } else if (name == "--recursive") noValue(), SetFlag('r');
        else if (name == "--parents") noValue(), SetFlag('p');
        else if (name == "--ask-key") noValue(), SetFlag('k');
        else if (name == "--quiet") noValue(), SetFlag('q');
        else if (name == "--help") noValue(), FOptions.Which = Command::Help;
        else if (name == "--key") Usage("the key is never taken from the command line: use BREVIX_KEY, --key-file FILE or -k");
        else Usage("unknown option " + name);
    }

    const CommandInfo& FCommand;
    Options& FOptions;
    bool FOptionsEnded = false;
};

}  // namespace

DIvuduvorionMethod ParseMethod(const std::string& name) {
    const std::pair<const char*, DIvuduvorionMethod> names[] = {
        {"none", coNone}, {"non", coNone}, {"rle", coRLE}, {"lzh", coLZH}, {"lh5", coLZH5}};
    for (const auto& [word, method] : names)
        if (vcl::CompareText(name, word) == 0) return method;
    Usage("unknown method '" + name + "' (use none, rle, lzh or lh5)");
}

bool UsesKey(Command command) {
    const CommandInfo* info = nullptr;
    for (const CommandInfo& candidate : kCommands)
        if (candidate.Which == command) info = &candidate;
    return info != nullptr && (info->Accepts & kKey) != 0;
}

bool LocksData(Command command) { return command == Command::Compress || command == Command::Add; }

Options ParseCommandLine(int argc, char** argv) {
    Options options;
    if (argc < 2) Usage("no command given");
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") return options;
    if (first == "--version") {
        options.Which = Command::Version;
        return options;
    }
    const CommandInfo* command = FindCommand(first);
    if (command == nullptr) {
        if (first.size() > 1 && first[0] == '-') Usage("unknown option " + first + " (the command comes first)");
        Usage("unknown command '" + first + "'");
    }
    options.Which = command->Which;
    ArgumentReader reader(*command, options);
    for (int index = 2; index < argc; ++index) reader.Take(argc, argv, index);
    if (options.Which == Command::Help) return options;

    const size_t count = options.Operands.size();
    if (count < command->MinOperands || count > command->MaxOperands)
        Usage(std::string(count < command->MinOperands ? "missing" : "too many") + " operands\nusage: " +
              command->Synopsis);
    if ((command->Accepts & kOutput) != 0 && options.Output.empty())
        Usage(std::string("'") + command->Name + "' needs -o OUTPUT (-o - for standard output)\nusage: " +
              command->Synopsis);
    if (options.AskKey && !options.KeyFile.empty()) Usage("give the key either with -k or with --key-file, not both");
    return options;
}

}  // namespace brevix::cli
