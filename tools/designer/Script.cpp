/*
 * Reads designer commands as text and passes them on to the environment or the form, keeping no
 * state of its own between lines. A line is trimmed and its first word picks the operation; the
 * number of arguments is part of the match, so a known verb with the wrong count ends in the same
 * error as an unknown one. A command file is run through the same path line by line, which adds
 * the position to errors.
 */
#include "Script.h"

#include <fstream>
#include <sstream>

#include "vcl/Exceptions.h"
#include "vcl/Packages.h"

namespace designer {

namespace {

// Strips carriage returns as well, so files with CR LF line ends read the same.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A value as given, or the text between single quotes with '' standing for one quote.
std::string Unquote(const std::string& s) {
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return s;
    std::string out;
    // Stops before the closing quote. At a doubled quote one is copied and the other skipped, so
    // 'it''s' gives it's.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        out += s[i];
        if (s[i] == '\'' && s[i + 1] == '\'') ++i;
    }
    return out;
}

// The whole word must be used: "12px" stops after 2 of 4 characters and is refused. What stoi
// throws for no digits or overflow is swallowed, so these cases reach the same error.
int Number(const std::string& word) {
    try {
        size_t used = 0;
        const int v = std::stoi(word, &used);
        if (used == word.size()) return v;
    } catch (const std::exception&) {
    }
    throw vcl::EConvertError("'" + word + "' is not a number");
}

}  // namespace

void TScript::Run(const std::string& Command) {
    const std::string line = Trim(Command);
    if (line.empty() || line[0] == '#') return;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    // The value of set may contain spaces that splitting into words would lose, so set works on
    // the raw line below.
    if (verb != "set")
        for (std::string w; words >> w;) args.push_back(w);

    if (verb == "install" && args.size() == 1) {
        FEnvironment.Install(args[0]);
    } else if (verb == "new" && args.size() == 1) {
        FForm.New(args[0]);
    } else if (verb == "open" && args.size() == 1) {
        FForm.Open(args[0]);
    } else if (verb == "save" && args.size() == 1) {
        FForm.Save(args[0]);
    } else if (verb == "picture" && args.size() == 1) {
        FForm.SavePicture(args[0]);
    } else if (verb == "delete" && args.size() == 1) {
        FForm.Delete(args[0]);
    } else if (verb == "place" && (args.size() == 1 || args.size() == 2 || args.size() == 4 || args.size() == 5)) {
        // The count tells the forms apart: 1 is CLASS, 2 adds NAME, 4 is CLASS at LEFT TOP, 5 has
        // both. Counted from the end, "at" is third from last in either long form.
        const bool named = args.size() == 2 || args.size() == 5;
        std::optional<QPoint> at;
        if (args.size() >= 4) {
            if (args[args.size() - 3] != "at") throw vcl::EComponentError("place CLASS [NAME] [at LEFT TOP]");
            at = QPoint(Number(args[args.size() - 2]), Number(args.back()));
        }
        FForm.Place(args[0], named ? args[1] : std::string(), at);
    } else if (verb == "set") {
        const std::string rest = Trim(line.substr(3));
        // Splits at the first = and the first dot, so a value may hold further = signs and
        // "Memo1.Font.Size = 9" sets the path Font.Size of Memo1.
        const size_t equals = rest.find('=');
        const std::string target = Trim(rest.substr(0, equals));
        const size_t dot = target.find('.');
        if (equals == std::string::npos || dot == std::string::npos)
            throw vcl::EComponentError("set COMPONENT.PROPERTY = VALUE");
        FForm.Set(target.substr(0, dot), target.substr(dot + 1), Unquote(Trim(rest.substr(equals + 1))));
    } else {
        throw vcl::EComponentError("unknown command or wrong arguments: " + line);
    }
}

void TScript::RunFile(const std::string& FileName) {
    std::ifstream in(FileName);
    if (!in) throw vcl::EComponentError("Cannot read the command file " + FileName);
    std::string line;
    // Blank lines and comments count too, so the number matches an editor's. The first error ends
    // the run, with the commands before it already carried out.
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            Run(line);
        } catch (const vcl::Exception& error) {
            throw vcl::EComponentError(FileName + ":" + std::to_string(number) + ": " + error.Message());
        }
    }
}

}  // namespace designer
