// What the notes window asks the user: the key of a locked database, what to do with an
// edit not yet posted, and file names. Each question goes through a replaceable function
// (tests answer without a dialog); the program's own are modal Qt dialogs.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QWidget;

namespace notes {

enum class TUnsavedAnswer { Post, Discard, Cancel };
enum class TFileQuestion { OpenDatabase, NewDatabase, ImportPicture, ExportPicture, ExportText };

struct TPrompts {
    // Message says why the key is asked for; false when the user gives none.
    std::function<bool(QWidget* Parent, const std::string& Message, int32_t& Key)> AskKey;
    // Question names the note and what happens; Post, Discard or Cancel.
    std::function<TUnsavedAnswer(QWidget* Parent, const std::string& Question)> AskUnsaved;
    // A file to read or write, Suggested the name offered; empty when cancelled.
    std::function<std::string(QWidget* Parent, TFileQuestion Question, const std::string& Suggested)> AskFile;
};

// The prompts in use (the dialogs unless replaced).
TPrompts& Prompts();
// Puts the dialogs back.
void RestorePrompts();

// The key dialog: the reason, a field that does not echo what is typed, OK and Cancel.
// OK takes only a valid key (a nonzero 32-bit number, decimal or 0x-hex) and otherwise
// says what is wrong and stays open.
class TKeyDialog : public QDialog {
public:
    TKeyDialog(QWidget* Parent, const std::string& Message);
    int32_t Key() const { return FKey; }
    QLineEdit* KeyEdit() const { return FEdit; }
    QLabel* MessageLabel() const { return FMessage; }
    void accept() override;

private:
    QLabel* FMessage;
    QLabel* FProblem;
    QLineEdit* FEdit;
    int32_t FKey = 0;
};

}  // namespace notes
