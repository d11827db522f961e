// brevix-notes: a notes program over one SQLite file whose texts, pictures and documents
// are stored compressed.
//
//   brevix-notes [DATABASE]                     opens the window (default: the notes in the
//                                               user's data directory)
//   brevix-notes --screenshot FILE [DATABASE]   draws the window without a display into a
//                                               PNG file and exits
//
// A new database gets sample notes. BREVIX_KEY, when set, is the key that locks new values
// and opens locked ones; a locked database it does not open asks for the key.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "NotesPrompts.h"
#include "NotesWindow.h"
#include "values/ValueText.h"
#include "vclui/Dialogs.h"

namespace {

const char* const kUsage =
    "usage: brevix-notes [--screenshot FILE] [DATABASE]\n"
    "  DATABASE           the SQLite file of the notes (default: $XDG_DATA_HOME/brevix/notes.db,\n"
    "                     else ~/.local/share/brevix/notes.db); a new file gets sample notes\n"
    "  --screenshot FILE  draw the window without a display into the PNG file FILE and exit\n"
    "  BREVIX_KEY         environment: the key (a nonzero 32-bit number) that locks the values;\n"
    "                     a locked database whose key is not given asks for it\n";

std::string DefaultDatabase() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string dir;
    if (data != nullptr && data[0] == '/') dir = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        dir = std::string(home) + "/.local/share";
    else dir = ".";
    dir += "/brevix";
    QDir().mkpath(QString::fromStdString(dir));
    return dir + "/notes.db";
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot, database;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && database.empty()) {
            database = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    int32_t key = 0;
    if (const char* text = std::getenv("BREVIX_KEY"); text != nullptr && text[0] != '\0') {
        if (!brevix::values::ParseKey(text, key)) {
            std::fputs("brevix-notes: BREVIX_KEY is not a valid key (a nonzero 32-bit integer, decimal or 0x-hex)\n",
                       stderr);
            return 2;
        }
    }
    if (database.empty()) database = DefaultDatabase();
    if (!screenshot.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    vcl::Application->Initialize();
    if (!screenshot.empty()) {
        // Nobody is there to close a message box or answer a question: the window reports
        // on standard error alone, and a locked database is drawn without its key.
        vcl::SetMessageBoxHook([](vcl::TMessageKind, const std::string&) {});
        notes::Prompts().AskKey = [](QWidget*, const std::string&, int32_t&) { return false; };
    }
    try {
        notes::TNotesWindow window(database, key);
        // What a control raised while the user worked reaches the user and standard error.
        vcl::Application->OnException = [&window](vcl::TObject*, const vcl::Exception& e) {
            window.ReportError(e.Message());
        };
        struct Unhook {
            ~Unhook() { vcl::Application->OnException = nullptr; }
        } unhook;
        vcl::TForm& form = window.Form();
        if (!screenshot.empty()) {
            form.ShowForm();
            QApplication::processEvents();
            QImage image = form.Handle()->grab().toImage();
            image.setText("Title", QString::fromStdString(window.Caption()));
            if (!image.save(QString::fromStdString(screenshot), "PNG")) {
                std::fprintf(stderr, "brevix-notes: cannot write %s\n", screenshot.c_str());
                return 1;
            }
            return 0;
        }
        vcl::Application->SetMainForm(&form);
        form.ShowForm();
        vcl::Application->Run();
        return 0;
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "brevix-notes: %s: %s\n", database.c_str(), e.Message().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brevix-notes: %s: %s\n", database.c_str(), e.what());
        return 1;
    }
}
