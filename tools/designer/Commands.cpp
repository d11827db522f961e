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

constexpr const char* kUsage =
    "usage: brevix-designer palette [--png FILE] PACKAGE...\n"
    "       brevix-designer [--package PACKAGE]... new|edit FORMFILE [--script FILE] [--do COMMAND]...\n"
    "A PACKAGE is a library path or a bare name such as brevix or brevixdb.\n"
    "With --script or --do the commands run without a window and the form is saved to\n"
    "FORMFILE at the end; otherwise the designer window opens.\n";

int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "brevix-designer: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Installs the packages and prints each one's description line, then its components:
// page and class.
int Palette(const std::vector<std::string>& Args) {
    std::string png;
    std::vector<std::string> packages;
    for (size_t i = 0; i < Args.size(); ++i) {
        if (Args[i] == "--png") {
            if (++i == Args.size()) return Usage("--png needs a file name");
            png = Args[i];
        } else {
            packages.push_back(Args[i]);
        }
    }
    if (packages.empty()) return Usage("name at least one package");
    TEnvironment environment;
    for (const std::string& name : packages) {
        const vcl::TPackage& package = environment.Install(name);
        std::printf("%s: %s\n", package.Name().c_str(), package.Description().c_str());
        for (const TPaletteEntry& entry : environment.PackageEntries())
            if (entry.Package == &package)
                std::printf("  %s\t%s\n", entry.Page.c_str(), entry.Class->ClassName().c_str());
    }
    if (!png.empty()) SavePalettePicture(environment, png);
    return 0;
}

// new and edit: the form in design state, through commands or in the window.
int Design(const std::vector<std::string>& Args) {
    std::vector<std::string> packages, commands, scripts;
    std::string verb, formFile;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (a == "--package" || a == "--script" || a == "--do") {
            if (++i == Args.size()) return Usage(a + " needs a value");
            (a == "--package" ? packages : a == "--script" ? scripts : commands).push_back(Args[i]);
        } else if (verb.empty() && (a == "new" || a == "edit")) {
            verb = a;
        } else if (!verb.empty() && formFile.empty()) {
            formFile = a;
        } else {
            return Usage("unexpected argument " + a);
        }
    }
    if (verb.empty() || formFile.empty()) return Usage("name new or edit and a form file");

    TEnvironment environment;
    for (const std::string& p : packages) environment.Install(p);
    TDesignForm form(environment);
    if (verb == "edit") form.Open(formFile);
    if (scripts.empty() && commands.empty()) return RunDesignerWindow(environment, form, formFile);

    // Without a window, what a control would show in a box is reported on the error output.
    vcl::SetMessageBoxHook([](vcl::TMessageKind, const std::string& Text) {
        std::fprintf(stderr, "brevix-designer: message: %s\n", Text.c_str());
    });
    TScript script(environment, form);
    for (const std::string& file : scripts) script.RunFile(file);
    for (const std::string& command : commands) script.Run(command);
    form.Save(formFile);
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& Args) {
    if (Args.empty()) return Usage("");
    try {
        if (Args[0] == "palette") return Palette({Args.begin() + 1, Args.end()});
        return Design(Args);
    } catch (const vcl::Exception& error) {
        std::fprintf(stderr, "brevix-designer: %s\n", error.Message().c_str());
        return 1;
    }
}

}  // namespace designer
