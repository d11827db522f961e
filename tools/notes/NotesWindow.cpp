/*
 * Builds the notes window from a form stored as a resource and keeps its grid, buttons and status
 * line in step with one open table. The constructor registers the handlers by name, reads the
 * form, looks up its parts and opens the database. Button clicks run through Act, which turns
 * exceptions into messages, while the data source's events lead to Refresh. Rows count from 0 in
 * the grid and from 1 in the table; GridRecordOf and RecNoOfGridRecord convert between them, with
 * or without a search filter. The form owns the parts, so FForm must outlive their use.
 */
#include "NotesWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "NotesPrompts.h"
#include "SampleNotes.h"
#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "values/StoredValue.h"
#include "vcl/FormFiles.h"
#include "vcl/Modules.h"
#include "vcl/ResourceStream.h"
#include "vcldb/DataSource.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/ControlGrid.h"
#include "vclui/Dialogs.h"
#include "vclui/Picture.h"
#include "vclui/StdCtrls.h"

namespace notes {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: of seven
        // digits, before the second (six left) and the fifth (three left). The number must not be
        // negative, as its sign would be counted as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The first line with something on it, cut to a title's length on a character boundary.
std::string TitleOf(const std::string& text) {
    size_t start = 0;
    std::string line;
    while (start < text.size()) {
        // Either break character ends a line, so CR LF yields an extra empty line between the two,
        // which the blank test below skips.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos) break;
        // Cleared so that a text made only of blank lines ends the loop with an empty line and
        // gets the fallback title.
        line.clear();
        start = end + 1;
    }
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.size() > 80) {
        // The limit is 80 bytes of UTF-8, not 80 characters. If a two-byte character fills bytes
        // 79 and 80, byte 80 is a continuation byte, so the cut steps back to 79 and the whole
        // character is dropped.
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    return line.empty() ? "Untitled note" : line;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* const kButtons[] = {"OpenButton",   "NewFileButton", "FirstButton",         "PriorButton",     "NextButton",
                                "LastButton",   "NewButton",     "DeleteButton",        "EditButton",      "PostButton",
                                "CancelButton", "ImportButton",  "ExportPictureButton", "ExportTextButton"};
// The columns that hold Brevix values. The key check, the status line and the error reports all
// walk them in this order.
const char* const kValueColumns[] = {"note", "picture", "document"};

// The share of the window's width the notes take; the document has the rest.
constexpr double kNotesShare = 0.59;
// How long typing pauses before the status line shows the edited sizes, and before a
// search runs.
constexpr int kStatusDelayMs = 400;
constexpr int kSearchDelayMs = 250;

// Events of the form's window the notes window acts on.
class TWindowWatcher : public QObject {
public:
    std::function<bool()> MayClose;
    std::function<void(int)> Resized;
    bool eventFilter(QObject*, QEvent* Event) override {
        // Without a MayClose function the close goes through. When it refuses, ignore() tells Qt
        // that the window stays open, and returning true keeps the event from the window itself.
        if (Event->type() == QEvent::Close && MayClose && !MayClose()) {
            Event->ignore();
            return true;
        }
        if (Event->type() == QEvent::Resize && Resized) Resized(static_cast<QResizeEvent*>(Event)->size().width());
        return false;
    }
};

// A frame in the highlight colour around the editor or picture that has the focus: their
// own frames look the same focused or not.
class TFocusFrame : public QWidget {
public:
    // The frame is a child of the widget it surrounds, so it lies over that widget and is
    // destroyed with it. It takes neither mouse nor focus; otherwise it would block the editor
    // beneath and change the very focus it marks.
    explicit TFocusFrame(QWidget* Target) : QWidget(Target) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        Target->installEventFilter(this);
        setGeometry(Target->rect());
        raise();
        show();
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Follows the target's size and only watches: returning false lets the target handle its
        // own events.
        if (Watched == parent() && Event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on the line, so the rectangle moves in by 1 on each side.
        // At a width of 100 the strokes cover 0 to 2 and 98 to 100, and nothing is clipped.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace

std::string NotesFormText() {
    // The function passes its own address, so the resource is looked up in the module that
    // contains this code.
    vcl::TResourceStream stream(vcl::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&NotesFormText)),
                                "NOTESFORM", "FORM");
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

TNotesWindow::TNotesWindow(const std::string& DatabasePath, int32_t Key)
    : FForm(std::make_unique<vcl::TForm>(nullptr)), FGivenKey(Key) {
    // Must come before the form text is read, since the form's events refer to these handlers by
    // name. The part pointers are still null here, so the handlers look at them only when they
    // run.
    RegisterHandlers();
    vcl::FormFromText(NotesFormText(), *FForm);
    FDatabase = Part<vcl::TSQLiteConnection>("Database");
    FTable = Part<vcl::TSQLiteTable>("Notes");
    FSource = Part<vcl::TDataSource>("NotesSource");
    FBrevix = Part<brevix::TBrevix>("Brevix1");
    FGrid = Part<vcl::TControlGrid>("Grid");
    FNote = Part<brevix::TCDBMemo>("Note");
    FPicture = Part<brevix::TCDBImage>("Picture");
    FDocument = Part<brevix::TCDBRichEdit>("Document");
    FStatus = Part<vcl::TPanel>("StatusLine");
    FNotesPane = Part<vcl::TPanel>("NotesPane");
    FSearch = Part<vcl::TEdit>("SearchBox");
    // The results are dropped on purpose: Part throws for a missing button, so a faulty form fails
    // here and not at the first click or refresh.
    for (const char* name : kButtons) Part<vcl::TButton>(name);

    // A note that cannot be read (damaged, locked with another key, too large) shows why
    // in its place and can still be reached and deleted: no move, edit or opening fails.
    for (int i = 0; i < FTable->Fields().Count(); ++i)
        if (auto* field = dynamic_cast<brevix::TCBlobField*>(FTable->Fields()[i]))
            field->OnExpandError = [](brevix::TCBlobField&, const vcl::Exception&, brevix::TExpandErrorAction& action) {
                action = brevix::eaPlaceholder;
            };

    // The watcher is also the parent of both timers and the context of the focus connection, so
    // destroying it ends all three together.
    auto watcher = std::make_unique<TWindowWatcher>();
    watcher->MayClose = [this] { return MayLeaveEdit(); };
    watcher->Resized = [this](int width) { FitPanes(width); };
    FForm->Handle()->installEventFilter(watcher.get());
    FForm->Handle()->setMinimumSize(800, 480);
    FStatusTimer = new QTimer(watcher.get());
    // Starting a running timer restarts its wait, so a burst of typing leads to one measurement
    // after the last change.
    FStatusTimer->setSingleShot(true);
    FStatusTimer->setInterval(kStatusDelayMs);
    QObject::connect(FStatusTimer, &QTimer::timeout, [this] {
        // The edit may have been posted or cancelled while the timer ran, and then there is
        // nothing to measure.
        if (FTable->State() != vcl::dsEdit && FTable->State() != vcl::dsInsert) return;
        Act("The edited note cannot be measured", [this] {
            // Collects what the editors hold into the fields first, as StatusText takes its sizes
            // from the fields and not from the controls.
            FTable->UpdateRecord();
            UpdateStatus();
        });
    });
    FSearchTimer = new QTimer(watcher.get());
    FSearchTimer->setSingleShot(true);
    FSearchTimer->setInterval(kSearchDelayMs);
    QObject::connect(FSearchTimer, &QTimer::timeout, [this] { Act("The search failed", [this] { ApplyFilter(); }); });
    QObject::connect(qApp, &QApplication::focusChanged, watcher.get(),
                     [this](QWidget*, QWidget* now) { TrackFocus(now); });
    FWatcher = std::move(watcher);
    FNote->OnChange = [this](vcl::TObject*) { FStatusTimer->start(); };
    FDocument->OnChange = [this](vcl::TObject*) { FStatusTimer->start(); };
    // A post can change whether a note matches, and a delete shifts the record numbers kept in
    // FMatches, so the search has to run again. The timer runs it from the event loop, once the
    // table has finished the post or delete.
    FTable->AfterPost = [this](vcl::TDataSet&) {
        if (Filtering()) FSearchTimer->start(0);
    };
    FTable->AfterDelete = FTable->AfterPost;

    // An error here leaves the constructor as an exception, so the caller gets no window.
    // OpenDatabase is the way in that reports errors and returns false.
    OpenFile(DatabasePath);
}

TNotesWindow::~TNotesWindow() {
    // The form's parts report their own end to the handlers: nothing is left to update.
    if (FSource != nullptr) {
        FSource->OnDataChange = nullptr;
        FSource->OnStateChange = nullptr;
    }
    if (FGrid != nullptr) FGrid->OnSetActiveRecord = nullptr;
    if (FNote != nullptr) FNote->OnChange = nullptr;
    if (FDocument != nullptr) FDocument->OnChange = nullptr;
    if (FTable != nullptr) FTable->AfterPost = FTable->AfterDelete = nullptr;
    // Goes before the form: it takes along the event filter, both timers and the focus connection,
    // so none of them can call into a half-destroyed window.
    FWatcher.reset();
    // The QPointer is null if the frame already went with its parent widget, and deleting null
    // does nothing.
    delete FFocusFrame.data();
    // A pending edit is dropped, as closing an editor without saving does (the window's
    // own close asks first). Nothing may leave a destructor.
    try {
        if (FTable != nullptr && FTable->Active()) FTable->Cancel();
    } catch (...) {
    }
    // Late calls during the form's teardown find no table, and Refresh and MayLeaveEdit then
    // return at once.
    FTable = nullptr;
    FForm.reset();
}

// Finds a component of the form by name. The cast gives null both for a missing component and for
// one of another type, so either case throws. The pointer stays owned by the form.
template <class T>
T* TNotesWindow::Part(const std::string& Name) const {
    auto* part = dynamic_cast<T*>(FForm->FindComponent(Name));
    if (part == nullptr) throw vcl::Exception("The notes form has no " + Name);
    return part;
}

vcl::TButton& TNotesWindow::Button(const std::string& Name) const { return *Part<vcl::TButton>(Name); }

// Read from the component and not from FGivenKey, because CheckKey may have replaced the given key
// with one the user typed.
int32_t TNotesWindow::Key() const { return FBrevix->Key(); }

void TNotesWindow::ReportError(const std::string& Text) {
    std::fprintf(stderr, "brevix-notes: %s\n", Text.c_str());
    vcl::ShowMessageBox(vcl::mkError, Text);
}

// Keeps vcl and standard exceptions from leaving an event handler and entering the event loop.
// What is the start of the message, as in "Cannot move: ...".
void TNotesWindow::Act(const std::string& What, const std::function<void()>& Action) {
    try {
        Action();
    } catch (const vcl::Exception& e) {
        ReportError(What + ": " + e.Message());
    } catch (const std::exception& e) {
        ReportError(What + ": " + e.what());
    }
}

void TNotesWindow::RegisterHandlers() {
    vcl::TForm& form = *FForm;
    // The handler outlives this function, so it captures the text and the action by value. The
    // text is fixed at registration; handlers whose message names the current note are registered
    // without this helper and call noteName when they run.
    auto click = [this, &form](const char* name, std::string what, std::function<void()> action) {
        form.RegisterHandler<vcl::TNotifyEvent>(name, [this, what, action](vcl::TObject*) { Act(what, action); });
    };
    auto noteName = [this] { return "Note " + std::to_string(FTable->RecNo()); };
    click("OpenClick", "Cannot open the file", [this] { ChooseDatabase(false); });
    click("NewFileClick", "Cannot make the file", [this] { ChooseDatabase(true); });
    click("FirstClick", "Cannot move", [this] { MoveToGridRecord(0); });
    // Moves are made in grid rows, so under a filter they go from match to match. With matches 2,
    // 5 and 9 and record 5 current, the row is 1: prior goes to row 0 (record 2) and next to row 2
    // (record 9). MoveToGridRecord ignores rows outside the list.
    click("PriorClick", "Cannot move", [this] { MoveToGridRecord(GridRecordOf(FTable->RecNo()) - 1); });
    click("NextClick", "Cannot move", [this] { MoveToGridRecord(GridRecordOf(FTable->RecNo()) + 1); });
    click("LastClick", "Cannot move", [this] { MoveToGridRecord(FGrid->RecordCount() - 1); });
    click("NewClick", "Cannot start a note", [this] {
        FTable->Append();
        FNote->SetFocus();
    });
    form.RegisterHandler<vcl::TNotifyEvent>("DeleteClick", [this, noteName](vcl::TObject*) {
        Act(noteName() + " cannot be deleted", [this] {
            // Checked before the title is read, so that an empty table raises no question.
            if (FTable->IsEmpty()) return;
            const std::string title = FTable->FieldByName("title")->AsString();
            const auto answer = QMessageBox::question(FForm->Handle(), "Delete note",
                                                      QString::fromStdString("Delete the note \"" + title + "\"?"));
            if (answer == QMessageBox::Yes) FTable->Delete();
        });
    });
    click("EditClick", "Cannot edit the note", [this] {
        FTable->Edit();
        FNote->SetFocus();
    });
    form.RegisterHandler<vcl::TNotifyEvent>("PostClick", [this, noteName](vcl::TObject*) {
        Act(noteName() + " cannot be stored", [this] { FTable->Post(); });
    });
    click("CancelClick", "Cannot cancel the edit", [this] { FTable->Cancel(); });
    click("ImportClick", "Cannot import the picture", [this] { ImportPicture(); });
    click("ExportPictureClick", "Cannot export the picture", [this] { ExportPicture(); });
    click("ExportTextClick", "Cannot export the text", [this] { ExportText(); });
    form.RegisterHandler<vcl::TNotifyEvent>("SearchChange", [this](vcl::TObject*) { FSearchTimer->start(); });

    // The grid's rows other than the current one show other records: the fields read
    // them while their copies are painted, without leaving the current record.
    form.RegisterHandler<vcl::TRecordEvent>("GridSetActiveRecord", [this](vcl::TObject*, int record) {
        // The row of the current record gets 0, which ends the display of another record, so it
        // shows the live values including an edit in progress. That also covers the extra row of a
        // new note, which has no record number yet.
        FTable->SetDisplayRecord(record == FGrid->CurrentRecord() ? 0 : RecNoOfGridRecord(record));
    });
    // A click on another row moves there (posting an edit of the current one).
    form.RegisterHandler<vcl::TRecordEvent>("GridChangeRecord", [this, noteName](vcl::TObject*, int record) {
        Act(noteName() + " cannot be left", [this, record] { MoveToGridRecord(record); });
    });
    form.RegisterHandler<vcl::TDataChangeEvent>("NotesSourceDataChange", [this](vcl::TObject*, vcl::TField* field) {
        // A null field stands for a change of the record as a whole. A change in a single field
        // does not refresh the window; typing in the note or the document reaches the status line
        // through its timer.
        if (field == nullptr) Refresh();
    });
    form.RegisterHandler<vcl::TNotifyEvent>("NotesSourceStateChange", [this](vcl::TObject*) { Refresh(); });
    // A note's title is its first line.
    // A note whose text cannot be read keeps its title, so its other columns can still
    // be saved.
    form.RegisterHandler<vcl::TDataSetNotifyEvent>("NotesBeforePost", [](vcl::TDataSet& table) {
        std::string text;
        try {
            text = table.FieldByName("note")->AsString();
        } catch (const vcl::Exception&) {
            // An existing record returns here with its title untouched. A new one has no title to
            // keep, so it goes on with an empty text and becomes "Untitled note".
            if (table.State() != vcl::dsInsert) return;
        }
        const std::string title = TitleOf(text);
        if (table.FieldByName("title")->AsString() != title) table.FieldByName("title")->SetAsString(title);
    });
}

// ---- the database ----

bool TNotesWindow::OpenDatabase(const std::string& Path) {
    // Asked before anything is closed, so a user who goes back still has the old database and the
    // edit.
    if (!MayLeaveEdit()) return false;
    try {
        OpenFile(Path);
        return true;
    } catch (const vcl::Exception& e) {
        ReportError("Cannot open " + Path + ": " + e.Message());
    } catch (const std::exception& e) {
        ReportError("Cannot open " + Path + ": " + e.what());
    }
    // OpenFile may have stopped at any step, so the window is brought in line with whatever state
    // the table is in now.
    Refresh();
    return false;
}

void TNotesWindow::OpenFile(const std::string& Path) {
    FTable->Close();
    FDatabase->Close();
    // The entries hold note ids, which can occur again in the next file and would suppress its
    // reports.
    FReported.clear();
    FFilter.clear();
    FMatches.clear();
    FSearch->SetText("");
    // Comes after the box is emptied, since changing its text can start the timer through
    // SearchChange.
    FSearchTimer->stop();
    FPath = Path;
    FForm->SetCaption("Brevix Notes - " + FileNameOf(Path));
    // Goes back to the key given at the start, so a key typed for the previous file is not carried
    // over to this one.
    FBrevix->SetKey(FGivenKey);
    FDatabase->SetDatabaseName(Path);
    FDatabase->Open();
    if (!HasNotesTable(*FDatabase)) CreateSampleNotes(*FDatabase, *FBrevix, FNote->CompressionMethod());
    // Opening the table can refresh the window before the key has been checked. The flag holds
    // back the reports of unreadable values until the user has had the chance to type a key; Done
    // clears it if an exception passes.
    FCheckingKey = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FCheckingKey};
    FTable->Open();
    CheckKey();
    // Cleared before the scope ends so that the Refresh below may report what is still unreadable.
    FCheckingKey = false;
    Refresh();
}

// Returns the stored bytes of the first locked value as a sample for trying keys, or an empty
// string if none is found. Records are only displayed, not moved to, and Back ends the display
// also when the loop returns early.
std::string TNotesWindow::FirstLockedValue() {
    struct Back {
        vcl::TSQLiteTable& table;
        ~Back() { table.SetDisplayRecord(0); }
    } back{*FTable};
    // The first records tell: a database is locked as a whole, by the key of its notes.
    const int count = std::min(FTable->RecordCount(), 200);
    for (int record = 1; record <= count; ++record) {
        FTable->SetDisplayRecord(record);
        for (const char* column : kValueColumns) {
            const vcl::TField* field = FTable->FindField(column);
            if (field == nullptr) continue;
            const auto bytes = FTable->BlobBytes(*field);
            if (bytes != nullptr && brevix::values::DescribeStored(*bytes).Locked) return *bytes;
        }
    }
    return {};
}

// Tries the given key on a sample value and asks for another until one opens it or the user
// cancels. A database with no locked value among the records looked at raises no question.
void TNotesWindow::CheckKey() {
    const std::string sample = FirstLockedValue();
    if (sample.empty()) return;
    auto opens = [&sample](int32_t key) {
        // Zero means no key, so it cannot open a locked value and is not tried.
        if (key == 0) return false;
        try {
            brevix::values::ExpandValue(sample, key, int64_t{64} << 20);
            return true;
        } catch (...) {
            return false;
        }
    };
    int32_t key = FGivenKey;
    if (opens(key)) return;
    const std::string name = FileNameOf(FPath);
    std::string message = key == 0 ? "The notes in " + name + " are locked with a key. Type the key to read them."
                                   : "The key from BREVIX_KEY does not open the notes in " + name + ". Type the key.";
    for (;;) {
        int32_t typed = 0;
        if (!Prompts().AskKey(FForm->Handle(), message, typed)) {
            // Without the key the notes it locks show as locked; the rest can be read.
            return;
        }
        if (opens(typed)) {
            key = typed;
            break;
        }
        message = "That key does not open the notes in " + name + ". Type the key again, or Cancel to go on without.";
    }
    // Set only once a typed key has opened the sample. The table is then refreshed so that values
    // shown as locked are read again with the new key.
    FBrevix->SetKey(key);
    FTable->Refresh();
}

bool TNotesWindow::MayLeaveEdit() {
    if (FTable == nullptr || !FTable->Active()) return true;
    const bool inserting = FTable->State() == vcl::dsInsert;
    if (!inserting && FTable->State() != vcl::dsEdit) return true;
    try {
        // Typed text still in the editors is collected first, so that a post stores it.
        FTable->UpdateRecord();
    } catch (const vcl::Exception&) {
        // What cannot be collected is still an edit to ask about.
    }
    const std::string note = inserting ? "The new note" : "Note " + std::to_string(FTable->RecNo());
    switch (Prompts().AskUnsaved(FForm->Handle(),
                                 note + " has changes that are not posted. Post them, discard them, or go back?")) {
        case TUnsavedAnswer::Post:
            try {
                FTable->Post();
                return true;
            } catch (const vcl::Exception& e) {
                ReportError(note + " cannot be stored: " + e.Message());
                // The edit stays open when the post fails, so the caller must not go on and the
                // text is not lost.
                return false;
            }
        case TUnsavedAnswer::Discard: FTable->Cancel(); return true;
        case TUnsavedAnswer::Cancel: break;
    }
    return false;
}

// ---- what the window shows ----

void TNotesWindow::Refresh() {
    // Updating the grid can raise events that lead back here; the flag ends such a nested call.
    if (FRefreshing || FTable == nullptr) return;
    FRefreshing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FRefreshing};
    // The grid comes first because UpdateButtons reads its record count. The reports come last, so
    // the window is already up to date when a message box opens over it.
    SyncGrid();
    UpdateButtons();
    UpdateStatus();
    ReportUnreadable();
}

// The product is cut to whole pixels: a width of 1001 gives 590.59, so the notes get 590.
void TNotesWindow::FitPanes(int ClientWidth) { FNotesPane->SetWidth(static_cast<int>(ClientWidth * kNotesShare)); }

void TNotesWindow::TrackFocus(QWidget* Now) {
    vcl::TWinControl* control = vcl::FindControl(Now);
    // The grid tints its live row and the search box draws its own focus; the others
    // look alike with and without it.
    const bool framed =
        control != nullptr && control != FGrid && control != FSearch && vcl::GetParentForm(control) == FForm.get();
    if (!framed) {
        delete FFocusFrame.data();
        return;
    }
    // The frame already surrounds this control, so it is kept and not built again.
    if (FFocusFrame != nullptr && FFocusFrame->parentWidget() == control->Handle()) return;
    delete FFocusFrame.data();
    FFocusFrame = new TFocusFrame(control->Handle());
}

void TNotesWindow::SyncGrid() {
    const bool inserting = FTable->State() == vcl::dsInsert;
    const int listed = !FTable->Active() ? 0 : Filtering() ? static_cast<int>(FMatches.size()) : FTable->RecordCount();
    // A new note has no record yet and gets an extra row at the end: with 5 notes listed, the grid
    // has 6 rows and row 5 is current. The count is set before the current row so that this row
    // exists. A current record outside the matches gives -1, which becomes row 0.
    const int count = listed + (inserting ? 1 : 0);
    FGrid->SetRecordCount(count);
    FGrid->SetCurrentRecord(inserting ? count - 1 : std::max(0, GridRecordOf(FTable->RecNo())));
}

void TNotesWindow::UpdateButtons() {
    const bool open = FTable->Active();
    const bool browsing = FTable->State() == vcl::dsBrowse;
    const bool editing = FTable->State() == vcl::dsEdit || FTable->State() == vcl::dsInsert;
    const int listed = open && !editing ? FGrid->RecordCount() : 0;
    const int at = open ? GridRecordOf(FTable->RecNo()) : -1;
    // False during an edit and when the current record is not among the matches, so moving,
    // deleting and editing are offered only for a note the grid lists.
    const bool shown = browsing && at >= 0;
    Button("FirstButton").SetEnabled(shown && at > 0);
    Button("PriorButton").SetEnabled(shown && at > 0);
    // On row 2 of 3, at + 1 is 3, which is not below 3, so there is no next note.
    Button("NextButton").SetEnabled(shown && at + 1 < listed);
    Button("LastButton").SetEnabled(shown && at + 1 < listed);
    Button("NewButton").SetEnabled(browsing);
    Button("DeleteButton").SetEnabled(shown);
    Button("EditButton").SetEnabled(shown);
    Button("PostButton").SetEnabled(editing);
    Button("CancelButton").SetEnabled(editing);
    Button("ImportButton").SetEnabled(editing || shown);
    Button("ExportPictureButton")
        .SetEnabled((editing || shown) && FPicture->Picture()->Graphic() != nullptr &&
                    !FPicture->Picture()->Graphic()->Empty());
    Button("ExportTextButton").SetEnabled(editing || shown);
}

std::string TNotesWindow::StatusText() {
    if (!FTable->Active()) return "No database open";
    std::string status;
    if (FTable->State() == vcl::dsInsert) status = "New note";
    else if (FTable->IsEmpty()) return "No notes yet: New starts one";
    else if (Filtering() && FMatches.empty()) return "No note matches \"" + FFilter + "\"";
    else status = "Note " + std::to_string(FTable->RecNo()) + " of " + std::to_string(FTable->RecordCount());
    if (Filtering() && FTable->State() != vcl::dsInsert) {
        const int at = GridRecordOf(FTable->RecNo());
        status += ", match " + std::to_string(at + 1) + " of " + std::to_string(FMatches.size());
    }
    int64_t stored = 0, plain = 0;
    std::string columns, problems;
    for (const char* name : kValueColumns) {
        auto* field = dynamic_cast<brevix::TCBlobField*>(FTable->FindField(name));
        if (field == nullptr) continue;
        const auto bytes = static_cast<int64_t>(FTable->BlobBytes(*field)->size());
        // Added before BlobSize can throw, so a column that cannot be read counts in the stored
        // total, not in the plain one, and is listed among the problems.
        stored += bytes;
        try {
            const int64_t size = field->BlobSize();
            plain += size;
            columns +=
                std::string(columns.empty() ? "  " : ",  ") + name + " " + Grouped(bytes) + " of " + Grouped(size);
        } catch (const vcl::Exception& e) {
            problems += std::string("   |   ") + name + " of note " + std::to_string(FTable->RecNo()) +
                        " cannot be read: " + e.Message();
        }
    }
    status += "   |   stored " + Grouped(stored) + " of " + Grouped(plain) + " bytes";
    // Adding half of the divisor rounds to the nearest percent: 1,234 of 4,000 gives (123,400 +
    // 2,000) / 4,000 = 31. The test above keeps empty notes from dividing by zero.
    if (plain > 0) status += " (" + std::to_string((stored * 100 + plain / 2) / plain) + "%)";
    status += ":" + columns + problems;
    status += "   |   " + std::string(brevix::MethodIDs[FNote->CompressionMethod()]);
    status += FBrevix->Key() != 0 ? ", locked with a key" : ", no key";
    if (FTable->State() == vcl::dsEdit) status += "   |   editing";
    return status;
}

void TNotesWindow::UpdateStatus() { FStatus->SetCaption(StatusText()); }

void TNotesWindow::ReportUnreadable() {
    // Only a note at rest is reported; during an edit, and while the key is being checked, message
    // boxes would get in the way.
    if (FCheckingKey || !FTable->Active() || FTable->State() != vcl::dsBrowse || FTable->IsEmpty()) return;
    for (const char* column : kValueColumns) {
        auto* field = dynamic_cast<brevix::TCBlobField*>(FTable->FindField(column));
        if (field == nullptr) continue;
        try {
            // Called for its exception alone; the size is not used.
            field->BlobSize();
        } catch (const vcl::Exception& e) {
            const std::string where = "Note " + std::to_string(FTable->RecNo()) + ", column " + column;
            if (brevix::values::DescribeStored(*FTable->BlobBytes(*field)).Locked) {
                // Notes locked with a key the user does not have: said once, not for each.
                if (FReported.insert("locked").second)
                    ReportError(where + ": " + e.Message() + " (notes locked with another key stay unread)");
            } else if (FReported.insert(FTable->FieldByName("id")->AsString() + "/" + column).second) {
                ReportError(where + ": cannot be read: " + e.Message());
            }
        }
    }
}

}  // namespace notes
