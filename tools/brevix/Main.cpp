// brevix: compresses and expands single streams and archives at the shell.
#include <signal.h>

#include <cstdio>
#include <new>

#include "Commands.h"
#include "KeyInput.h"
#include "Messages.h"
#include "archive/TemporaryFiles.h"
#include "vcl/Exceptions.h"

using namespace brevix::cli;

namespace {

// An interrupted run takes its temporary files with it, then ends as the signal asks.
extern "C" void RemoveTemporariesAndEnd(int sig) {
    // The signal is blocked while its handler runs, so the one raised below takes effect on
    // return. With the default action restored, the parent process sees a death by signal and not
    // an ordinary exit.
    brevix::RemoveTemporaryFiles();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void RemoveTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

int Dispatch(const Options& options, char** argv) {
    // Help for a command comes before the switch, so it neither asks for a key nor touches a file.
    if (options.CommandHelp) {
        PrintCommandHelp(options.Which);
        return kExitOk;
    }
    switch (options.Which) {
        // ObtainKey runs while the arguments are evaluated, so an invalid key raises its error
        // before the command begins. List and Delete take no key and never ask for one.
        case Command::Compress: return RunCompress(options, ObtainKey(options));
        case Command::Expand: return RunExpand(options, ObtainKey(options));
        case Command::Add: return RunAdd(options, ObtainKey(options));
        case Command::Extract: return RunExtract(options, ObtainKey(options));
        case Command::List: return RunList(options);
        case Command::Delete: return RunDelete(options);
        case Command::Print: return RunPrint(options, ObtainKey(options));
        case Command::Test: return RunTest(options, ObtainKey(options));
        // In brevix these run in another program, which asks for the key itself.
        case Command::DbList:
        case Command::DbGet:
        case Command::DbPut:
        case Command::DbCompress:
        case Command::DbExpand:
        case Command::DbCopy: return RunDbCommand(options, argv);
        case Command::Help: PrintHelp(); return kExitOk;
        case Command::Version: std::printf("brevix %s\n", BREVIX_VERSION); return kExitOk;
    }
    // Reached only if Which holds none of the values above. Leaving out a default case lets the
    // compiler warn when a new command is not handled.
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    int status;
    RemoveTemporariesOnSignals();
    try {
        const Options options = ParseCommandLine(argc, argv);
        SetQuiet(options.Quiet);
        status = Dispatch(options, argv);
    } catch (const UsageError& e) {
        ReportPlain(e.what());
        // Returns at once, so the output check below cannot turn the usage status 2 into 1.
        return kExitUsage;
    } catch (const FileError& e) {
        Report(e.File, e.what());
        status = kExitFailure;
    } catch (const vcl::Exception& e) {
        ReportPlain(e.what());
        status = kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportPlain("out of memory");
        status = kExitFailure;
    }
    // Standard output is buffered, so a full disk may show only at this flush; ferror also catches
    // writes that failed earlier. Without the check, a truncated listing could still end with
    // status 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ReportPlain("cannot write to standard output");
        status = kExitFailure;
    }
    return status;
}
