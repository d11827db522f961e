/*
 * Holds the modal dialogs behind the notes window's questions and the replaceable set of functions
 * that leads to them. Callers go through Prompts(), which starts out with the dialogs; a function
 * assigned there stays in use until RestorePrompts puts the dialogs back. Cancelling comes back as
 * false, Cancel or an empty name, depending on the question.
 */
#include "NotesPrompts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "values/ValueText.h"

namespace notes {

namespace {

// Key is written only after OK, so a cancelled dialog leaves the caller's value alone.
bool DialogKey(QWidget* Parent, const std::string& Message, int32_t& Key) {
    TKeyDialog dialog(Parent, Message);
    if (dialog.exec() != QDialog::Accepted) return false;
    Key = dialog.Key();
    return true;
}

TUnsavedAnswer DialogUnsaved(QWidget* Parent, const std::string& Question) {
    QMessageBox box(QMessageBox::Question, "Unsaved note", QString::fromStdString(Question), QMessageBox::NoButton,
                    Parent);
    QPushButton* post = box.addButton("Post", QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(post);
    box.exec();
    // The clicked button is compared by pointer, because the result of exec does not identify
    // buttons added with their own text. Anything but Post or Discard, such as Escape, counts as
    // Cancel, so the edit is not given up by accident.
    if (box.clickedButton() == post) return TUnsavedAnswer::Post;
    if (box.clickedButton() == discard) return TUnsavedAnswer::Discard;
    return TUnsavedAnswer::Cancel;
}

std::string DialogFile(QWidget* Parent, TFileQuestion Question, const std::string& Suggested) {
    const QString suggested = QString::fromStdString(Suggested);
    const QString databases = "Notes databases (*.db *.sqlite);;All files (*)";
    QString chosen;
    switch (Question) {
        case TFileQuestion::OpenDatabase:
            chosen = QFileDialog::getOpenFileName(Parent, "Open notes", suggested, databases);
            break;
        case TFileQuestion::NewDatabase:
            chosen = QFileDialog::getSaveFileName(Parent, "New notes file", suggested, databases);
            break;
        case TFileQuestion::ImportPicture:
            chosen = QFileDialog::getOpenFileName(Parent, "Import picture", suggested,
                                                  "Pictures (*.png *.jpg *.jpeg *.bmp);;All files (*)");
            break;
        case TFileQuestion::ExportPicture:
            chosen = QFileDialog::getSaveFileName(Parent, "Export picture", suggested, "PNG pictures (*.png)");
            break;
        case TFileQuestion::ExportText:
            chosen =
                QFileDialog::getSaveFileName(Parent, "Export text", suggested, "Text files (*.txt);;All files (*)");
            break;
    }
    // A cancelled file dialog returns a null string, which becomes the empty string callers test
    // for.
    return chosen.toStdString();
}

TPrompts DialogPrompts() { return TPrompts{DialogKey, DialogUnsaved, DialogFile}; }

}  // namespace

// Returns a reference to one shared object, made on the first call, so assigning to a member
// changes what later callers get.
TPrompts& Prompts() {
    static TPrompts prompts = DialogPrompts();
    return prompts;
}

void RestorePrompts() { Prompts() = DialogPrompts(); }

TKeyDialog::TKeyDialog(QWidget* Parent, const std::string& Message)
    : QDialog(Parent), FMessage(new QLabel(this)), FProblem(new QLabel(this)), FEdit(new QLineEdit(this)) {
    setWindowTitle("Key for the notes");
    setModal(true);
    FMessage->setText(QString::fromStdString(Message));
    FMessage->setWordWrap(true);
    FMessage->setMinimumWidth(380);
    FEdit->setEchoMode(QLineEdit::Password);
    // Shows both notations for one number: 0x1267 is 4096 + 512 + 96 + 7 = 4711.
    FEdit->setPlaceholderText("a number such as 4711 or 0x1267");
    // A new try takes the complaint about the last one away.
    connect(FEdit, &QLineEdit::textEdited, FProblem, &QLabel::hide);
    QPalette warning = FProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x20, 0x20));
    FProblem->setPalette(warning);
    // Hidden until accept has something to complain about.
    FProblem->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK reaches the override below and its check although the base class is
    // named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size its parts need, also once the complaint shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);
    layout->addWidget(FMessage);
    layout->addWidget(FEdit);
    layout->addWidget(FProblem);
    layout->addWidget(buttons);
    FEdit->setFocus();
}

// Parses into a local first, so FKey stays 0 until a key is valid. On bad input the base accept is
// not called, which keeps the dialog open, and the text is selected so that typing replaces it.
// Blanks around the key are ignored.
void TKeyDialog::accept() {
    int32_t key = 0;
    if (!brevix::values::ParseKey(FEdit->text().trimmed().toStdString(), key)) {
        FProblem->setText("Not a key: a nonzero 32-bit number, decimal or 0x-hex.");
        FProblem->show();
        FEdit->selectAll();
        FEdit->setFocus();
        return;
    }
    FKey = key;
    QDialog::accept();
}

}  // namespace notes
