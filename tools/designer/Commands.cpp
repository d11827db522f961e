/*
 * Parses the designer's command line and carries it out. ParseCommandLine answers help and
 * mistakes at once and otherwise only says whether a window is needed; Run parses the line, stops
 * if it is answered, and hands the filled argument struct to Palette or Design. Both work on a
 * TEnvironment of their own that they install the packages into. Failures in that work arrive in
 * Run as vcl::Exception and become a message and exit status 1.
 */
#include "Commands.h"

#include <cstdio>

#include "Environment.h"
#include "DesignForm.h"
#include "DesignerWindow.h"
#include "PalettePicture.h"
#include "Script.h"
#include "vclui/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/Properties.h"

namespace designer {

namespace {

// Goes to standard error after a mistake, and to standard output ahead of kHelp when help is asked
// for.
constexpr const char* kUsage =
    "usage: brevix-designer palette [--png FILE] PACKAGE...\n"
    "       brevix-designer [--package PACKAGE]... new|edit FORMFILE [--script FILE] [--do COMMAND]...\n"
    "       brevix-designer --help\n";

constexpr const char* kHelp =
    "A PACKAGE is a library path or a bare name such as brevix or brevixdb.\n"
    "\n"
    "palette      installs the packages and lists their components; --png draws the page\n"
    "             they share into FILE.\n"
    "new, edit    start a form or read FORMFILE. With --script or --do the commands run\n"
    "             without a window and the form is saved to FORMFILE at the end; otherwise\n"
    "             the designer window opens (it needs a display).\n"
    "\n"
    "Commands, one per line in a --script file or one per --do:\n"
    "  install PACKAGE                      install a package\n"
    "  new NAME | open FILE | save FILE     start, read or write a form\n"
    "  place CLASS [NAME] [at LEFT TOP]     drop a component\n"
    "  set NAME.PROPERTY = VALUE            set a property ('quoted' keeps spaces;\n"
    "                                       colours and cursors by name: clRed, crHandPoint)\n"
    "  delete NAME                          remove a component\n"
    "  picture FILE.png                     draw the form as the designer shows it\n"
    "\n"
    "Exit status: 0 done, 1 a command or the form failed, 2 a usage mistake.\n";

// Any status from 0 up marks the line as answered, since Run tests for Finished >= 0; a default
// TCommandLine holds -1 and goes on.
TCommandLine Finish(int Status) {
    TCommandLine line;
    line.Finished = Status;
    return line;
}

// An empty problem prints the usage text alone, as for a command line without arguments.
TCommandLine Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "brevix-designer: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return Finish(2);
}

TCommandLine Help() {
    std::fputs(kUsage, stdout);
    std::fputs("\n", stdout);
    std::fputs(kHelp, stdout);
    return Finish(0);
}

bool IsHelp(const std::string& Arg) { return Arg == "--help" || Arg == "-h"; }

struct TPaletteArgs {
    std::string Png;
    std::vector<std::string> Packages;
};

struct TDesignArgs {
    std::vector<std::string> Packages, Commands, Scripts;
    std::string Verb, FormFile;
};

// Each parser answers a finished line (help or a mistake) or an unfinished one to run.
TCommandLine ParsePalette(const std::vector<std::string>& Args, TPaletteArgs& Out) {
    // Reading stops at the first help flag or mistake, so a --help behind an unknown option is not
    // reached. A repeated --png keeps the last file.
    for (size_t i = 0; i < Args.size(); ++i) {
        if (IsHelp(Args[i])) return Help();
        if (Args[i] == "--png") {
            if (++i == Args.size()) return Usage("--png needs a file name");
            Out.Png = Args[i];
        } else if (Args[i].size() > 1 && Args[i][0] == '-') {
            return Usage("unknown option " + Args[i]);
        } else {
            // A lone "-" lands here too, since an option needs more than one character.
            Out.Packages.push_back(Args[i]);
        }
    }
    if (Out.Packages.empty()) return Usage("name at least one package");
    return {};
}

TCommandLine ParseDesign(const std::vector<std::string>& Args, TDesignArgs& Out) {
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (IsHelp(a)) return Help();
        if (a == "--package" || a == "--script" || a == "--do") {
            // The next argument is the value whatever it looks like: "--do --help" passes --help
            // on as a command instead of printing help.
            if (++i == Args.size()) return Usage(a + " needs a value");
            (a == "--package" ? Out.Packages : a == "--script" ? Out.Scripts : Out.Commands).push_back(Args[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (Out.Verb.empty() && (a == "new" || a == "edit")) {
            // Only the first new or edit is the verb: in "edit new" the second word finds Verb
            // filled and becomes the form file. Any other plain word before the verb is a mistake.
            Out.Verb = a;
        } else if (!Out.Verb.empty() && Out.FormFile.empty()) {
            Out.FormFile = a;
        } else {
            return Usage("unexpected argument " + a);
        }
    }
    if (Out.Verb.empty() || Out.FormFile.empty()) return Usage("name new or edit and a form file");
    return {};
}

// Installs the packages and prints each one's description line, then its components:
// page and class.
int Palette(const TPaletteArgs& Args) {
    TEnvironment environment;
    for (const std::string& name : Args.Packages) {
        const vcl::TPackage& package = environment.Install(name);
        std::printf("%s: %s\n", package.Name().c_str(), package.Description().c_str());
        // The list is asked for after each install, and comparing package addresses picks out the
        // entries of the one just installed.
        for (const TPaletteEntry& entry : environment.PackageEntries())
            if (entry.Package == &package)
                std::printf("  %s\t%s\n", entry.Page.c_str(), entry.Class->ClassName().c_str());
    }
    if (!Args.Png.empty()) SavePalettePicture(environment, Args.Png);
    return 0;
}

// new and edit: the form in design state, through commands or in the window.
int Design(const TDesignArgs& Args) {
    TEnvironment environment;
    for (const std::string& p : Args.Packages) environment.Install(p);
    // Declared after the environment it is given, so it is destroyed before it.
    TDesignForm form(environment);
    // With new, FormFile is not opened here; it only names where the form goes.
    if (Args.Verb == "edit") form.Open(Args.FormFile);
    if (Args.Scripts.empty() && Args.Commands.empty()) return RunDesignerWindow(environment, form, Args.FormFile);

    // Without a window, what a control would show in a box is reported on the error output.
    vcl::SetMessageBoxHook([](vcl::TMessageKind, const std::string& Text) {
        std::fprintf(stderr, "brevix-designer: message: %s\n", Text.c_str());
    });
    TScript script(environment, form);
    // Script files run before the --do commands, whatever their order on the command line, because
    // the two kinds are gathered in separate lists. An exception from either skips the Save below,
    // so a failed run does not reach the final write to FormFile.
    for (const std::string& file : Args.Scripts) script.RunFile(file);
    for (const std::string& command : Args.Commands) script.Run(command);
    form.Save(Args.FormFile);
    return 0;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
    if (Args.empty()) return Usage("");
    TCommandLine line;
    // palette counts only as the first argument and is cut off before its parser runs. new and
    // edit may come after options, so ParseDesign gets the whole line.
    if (Args[0] == "palette") {
        TPaletteArgs palette;
        line = ParsePalette({Args.begin() + 1, Args.end()}, palette);
    } else {
        TDesignArgs design;
        line = ParseDesign(Args, design);
        // This can be true on an answered line as well, for example after --help, so Finished has
        // to be looked at first.
        line.NeedsWindow = design.Scripts.empty() && design.Commands.empty();
    }
    line.Args = Args;
    return line;
}

int Run(const std::vector<std::string>& Args) {
    const TCommandLine line = ParseCommandLine(Args);
    // This also protects Args[0] below, because an empty argument list is answered as a usage
    // mistake.
    if (line.Finished >= 0) return line.Finished;
    try {
        if (Args[0] == "palette") {
            TPaletteArgs palette;
            // ParseCommandLine drops its argument struct, so the same arguments are parsed again
            // to fill one here. The result can be ignored: the first pass over them found neither
            // help nor a mistake.
            ParsePalette({Args.begin() + 1, Args.end()}, palette);
            return Palette(palette);
        }
        TDesignArgs design;
        ParseDesign(Args, design);
        return Design(design);
    } catch (const vcl::Exception& error) {
        std::fprintf(stderr, "brevix-designer: %s\n", error.Message().c_str());
        return 1;
    }
}

}  // namespace designer
