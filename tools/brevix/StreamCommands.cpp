// compress and expand: one single stream from INPUT to OUTPUT.
#include <sys/stat.h>
#include <unistd.h>

#include "Commands.h"
#include "Files.h"
#include "Messages.h"
#include "Overwrite.h"
#include "ProgressBar.h"
#include "core/Brevix.h"

namespace brevix::cli {

namespace {

const std::string kSuffix = ".bvx";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// -o, or the name gzip users expect: FILE.bvx from FILE, and FILE back from FILE.bvx.
std::string OutputName(const Options& options, bool compressing) {
    const std::string& input = options.Operands[0];
    if (options.OutputGiven) return options.Output;
    if (IsStandardStream(input)) return "-";
    if (compressing) return input + kSuffix;
    if (!EndsWith(input, kSuffix))
        throw UsageError("cannot tell the output name of '" + input + "' (it does not end in " + kSuffix +
                         "): give -o OUTPUT");
    return input.substr(0, input.size() - kSuffix.size());
}

std::string Shown(const std::string& name, const char* standard) { return IsStandardStream(name) ? standard : name; }

// Failures a person can act on: what the input is, and what to run instead. The
// component's own message follows in parentheses.
[[noreturn]] void Explain(const std::string& input, const vcl::Exception& e) {
    if (e.Message() == kExpandCantHandleMulti)
        throw FileError(input,
                        "is an archive of files, not a single stream: use 'brevix list', 'brevix extract' "
                        "or 'brevix test' (" +
                            e.Message() + ")");
    throw FileError(input, e.Message());
}

// Runs one coding of input into output and names the file a failure belongs to: write
// errors are the output's, everything else (damage, a wrong key, read errors) the input's.
template <typename Coding>
int Run(const Options& options, bool compressing, int32_t key, Coding coding) {
    const std::string& inputName = options.Operands[0];
    const std::string outputName = OutputName(options, compressing);
    struct stat st {};
    if (!IsStandardStream(inputName) && stat(inputName.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileError(inputName, compressing ? "is a directory: to pack a directory use 'brevix add -r ARCHIVE.bvx " +
                                                     inputName + "'"
                                               : std::string("is a directory, not a compressed file"));
    // Only a regular file is replaced: /dev/null or a FIFO is written into as before.
    if (!IsStandardStream(outputName) && OutputExists(outputName) &&
        (stat(outputName.c_str(), &st) != 0 || S_ISREG(st.st_mode))) {
        const ExistingFile decision = DecideExisting(outputName, options);
        if (decision == ExistingFile::Keep) {
            Report(outputName, "already exists; left as it is");
            return kExitFailure;
        }
        if (decision == ExistingFile::Refuse) throw FileError(outputName, kExistsMessage);
    }
    OutputTarget output(outputName);
    if (compressing && output.IsTerminal())
        throw UsageError("compressed data is not written to a terminal (give -o FILE or use a pipe)");
    // A bar on the terminal that also shows the expanded data would garble both.
    const bool dataOnTerminal = output.IsTerminal() && isatty(STDERR_FILENO) == 1;
    try {
        // Compressed data describes at most 2 GiB - 1 bytes: more from a pipe is refused
        // as it arrives rather than gathered first.
        std::unique_ptr<vcl::TStream> input = OpenInput(inputName, compressing ? INT32_MAX : INT64_MAX);
        TBrevix component;
        component.SetKey(key);
        component.SetCompressionLevel(options.Level);
        ProgressBar bar(!dataOnTerminal);
        bar.SetLabel(Shown(inputName, "(standard input)"));
        bar.Attach(component);
        coding(component, *input, output);
        bar.Clear();
    } catch (const vcl::EWriteError& e) {
        throw FileError(Shown(outputName, "(standard output)"),
                        "cannot be written, the disk may be full (" + e.Message() + ")");
    } catch (const EInsufficientDiskSpace& e) {
        throw FileError(Shown(outputName, "(standard output)"), "not enough disk space (" + e.Message() + ")");
    } catch (const vcl::Exception& e) {
        Explain(Shown(inputName, "(standard input)"), e);
    }
    output.Commit();
    return kExitOk;
}

}  // namespace

int RunCompress(const Options& options, int32_t key) {
    return Run(options, true, key, [&](TBrevix& component, vcl::TStream& input, OutputTarget& output) {
        if (output.Seekable()) {
            component.Compress(output.Stream(), input, options.Method);
            return;
        }
        // The header is rewritten once the data is coded, which a pipe cannot take.
        vcl::TMemoryStream coded;
        component.Compress(coded, input, options.Method);
        coded.SetPosition(0);
        output.Stream().CopyFrom(coded, coded.Size());
    });
}

int RunExpand(const Options& options, int32_t key) {
    return Run(options, false, key, [&](TBrevix& component, vcl::TStream& input, OutputTarget& output) {
        component.Expand(output.Stream(), input);
    });
}

}  // namespace brevix::cli
