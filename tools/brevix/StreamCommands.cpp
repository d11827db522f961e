// compress and expand: one single stream from INPUT to OUTPUT.
#include <unistd.h>

#include "Commands.h"
#include "Files.h"
#include "Messages.h"
#include "ProgressBar.h"
#include "core/Brevix.h"

namespace brevix::cli {

namespace {

// Runs one coding of input into output and names the file a failure belongs to: write
// errors are the output's, everything else (damage, a wrong key, read errors) the input's.
template <typename Coding>
void Run(const Options& options, bool compressing, int32_t key, Coding coding) {
    const std::string& inputName = options.Operands[0];
    OutputTarget output(options.Output);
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
        ProgressBar bar(!dataOnTerminal);
        bar.SetLabel(IsStandardStream(inputName) ? "(standard input)" : inputName);
        bar.Attach(component);
        coding(component, *input, output);
        bar.Clear();
    } catch (const vcl::EWriteError& e) {
        throw FileError(IsStandardStream(options.Output) ? "(standard output)" : options.Output, e.Message());
    } catch (const vcl::Exception& e) {
        throw FileError(IsStandardStream(inputName) ? "(standard input)" : inputName, e.Message());
    }
    output.Commit();
}

}  // namespace

int RunCompress(const Options& options, int32_t key) {
    Run(options, true, key, [&](TBrevix& component, vcl::TStream& input, OutputTarget& output) {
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
    return kExitOk;
}

int RunExpand(const Options& options, int32_t key) {
    Run(options, false, key, [&](TBrevix& component, vcl::TStream& input, OutputTarget& output) {
        component.Expand(output.Stream(), input);
    });
    return kExitOk;
}

}  // namespace brevix::cli
