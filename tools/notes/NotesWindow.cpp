#include "NotesWindow.h"

#include <QMessageBox>

#include <algorithm>

#include "SampleNotes.h"
#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "vcl/FormFiles.h"
#include "vcl/Modules.h"
#include "vcl/ResourceStream.h"
#include "vcldb/DataSource.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/ControlGrid.h"
#include "vclui/StdCtrls.h"

namespace notes {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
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
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos) break;
        line.clear();
        start = end + 1;
    }
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.size() > 80) {
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    return line.empty() ? "Untitled note" : line;
}

const char* const kButtons[] = {"FirstButton",  "PriorButton", "NextButton", "LastButton",  "NewButton",
                                "DeleteButton", "EditButton",  "PostButton", "CancelButton"};

}  // namespace

std::string NotesFormText() {
    vcl::TResourceStream stream(vcl::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&NotesFormText)),
                                "NOTESFORM", "FORM");
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

TNotesWindow::TNotesWindow(const std::string& DatabasePath, int32_t Key)
    : FForm(std::make_unique<vcl::TForm>(nullptr)) {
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
    for (const char* name : kButtons) Part<vcl::TButton>(name);

    // A note that cannot be read (damaged, locked with another key, too large) shows why
    // in its place and can still be reached and deleted: no move, edit or opening fails.
    for (int i = 0; i < FTable->Fields().Count(); ++i)
        if (auto* field = dynamic_cast<brevix::TCBlobField*>(FTable->Fields()[i]))
            field->OnExpandError = [](brevix::TCBlobField&, const vcl::Exception&, brevix::TExpandErrorAction& action) {
                action = brevix::eaPlaceholder;
            };
    FBrevix->SetKey(Key);
    FDatabase->SetDatabaseName(DatabasePath);
    FDatabase->Open();
    if (!HasNotesTable(*FDatabase)) CreateSampleNotes(*FDatabase, *FBrevix, FNote->CompressionMethod());
    const size_t slash = DatabasePath.find_last_of('/');
    FForm->SetCaption("Brevix Notes - " + (slash == std::string::npos ? DatabasePath : DatabasePath.substr(slash + 1)));
    FTable->Open();
    Refresh();
}

TNotesWindow::~TNotesWindow() {
    // The form's parts report their own end to the handlers: nothing is left to update.
    if (FSource != nullptr) {
        FSource->OnDataChange = nullptr;
        FSource->OnStateChange = nullptr;
    }
    if (FGrid != nullptr) FGrid->OnSetActiveRecord = nullptr;
    // A pending edit is dropped, as closing an editor without saving does. Nothing may
    // leave a destructor.
    try {
        if (FTable != nullptr && FTable->Active()) FTable->Cancel();
    } catch (...) {
    }
    FTable = nullptr;
    FForm.reset();
}

template <class T>
T* TNotesWindow::Part(const std::string& Name) const {
    auto* part = dynamic_cast<T*>(FForm->FindComponent(Name));
    if (part == nullptr) throw vcl::Exception("The notes form has no " + Name);
    return part;
}

vcl::TButton& TNotesWindow::Button(const std::string& Name) const { return *Part<vcl::TButton>(Name); }

void TNotesWindow::RegisterHandlers() {
    vcl::TForm& form = *FForm;
    auto click = [&form](const char* name, std::function<void()> action) {
        form.RegisterHandler<vcl::TNotifyEvent>(name, [action](vcl::TObject*) { action(); });
    };
    click("FirstClick", [this] { FTable->First(); });
    click("PriorClick", [this] { FTable->Prior(); });
    click("NextClick", [this] { FTable->Next(); });
    click("LastClick", [this] { FTable->Last(); });
    click("NewClick", [this] {
        FTable->Append();
        FNote->SetFocus();
    });
    click("DeleteClick", [this] {
        if (FTable->IsEmpty()) return;
        const std::string title = FTable->FieldByName("title")->AsString();
        const auto answer = QMessageBox::question(FForm->Handle(), "Delete note",
                                                  QString::fromStdString("Delete the note \"" + title + "\"?"));
        if (answer == QMessageBox::Yes) FTable->Delete();
    });
    click("EditClick", [this] {
        FTable->Edit();
        FNote->SetFocus();
    });
    click("PostClick", [this] { FTable->Post(); });
    click("CancelClick", [this] { FTable->Cancel(); });

    // The grid's rows other than the current one show other records: the fields read
    // them while their copies are painted, without leaving the current record.
    form.RegisterHandler<vcl::TRecordEvent>("GridSetActiveRecord", [this](vcl::TObject*, int record) {
        FTable->SetDisplayRecord(record == FGrid->CurrentRecord() ? 0 : record + 1);
    });
    // A click on another row moves there (posting an edit of the current one).
    form.RegisterHandler<vcl::TRecordEvent>("GridChangeRecord", [this](vcl::TObject*, int record) {
        if (record < FTable->RecordCount()) FTable->SetRecNo(record + 1);
    });
    form.RegisterHandler<vcl::TDataChangeEvent>("NotesSourceDataChange", [this](vcl::TObject*, vcl::TField* field) {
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
            if (table.State() != vcl::dsInsert) return;
        }
        const std::string title = TitleOf(text);
        if (table.FieldByName("title")->AsString() != title) table.FieldByName("title")->SetAsString(title);
    });
}

void TNotesWindow::Refresh() {
    if (FRefreshing || FTable == nullptr) return;
    FRefreshing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FRefreshing};
    SyncGrid();
    UpdateButtons();
    UpdateStatus();
}

void TNotesWindow::SyncGrid() {
    const bool inserting = FTable->State() == vcl::dsInsert;
    const int count = FTable->Active() ? FTable->RecordCount() + (inserting ? 1 : 0) : 0;
    FGrid->SetRecordCount(count);
    FGrid->SetCurrentRecord(inserting ? count - 1 : FTable->RecNo() - 1);
}

void TNotesWindow::UpdateButtons() {
    const bool browsing = FTable->State() == vcl::dsBrowse;
    const bool editing = FTable->State() == vcl::dsEdit || FTable->State() == vcl::dsInsert;
    const int recNo = FTable->RecNo(), count = FTable->RecordCount();
    Button("FirstButton").SetEnabled(browsing && recNo > 1);
    Button("PriorButton").SetEnabled(browsing && recNo > 1);
    Button("NextButton").SetEnabled(browsing && recNo < count);
    Button("LastButton").SetEnabled(browsing && recNo < count);
    Button("NewButton").SetEnabled(browsing);
    Button("DeleteButton").SetEnabled(browsing && count > 0);
    Button("EditButton").SetEnabled(browsing && count > 0);
    Button("PostButton").SetEnabled(editing);
    Button("CancelButton").SetEnabled(editing);
}

std::string TNotesWindow::StatusText() {
    if (!FTable->Active()) return "No database open";
    std::string status;
    if (FTable->State() == vcl::dsInsert) status = "New note";
    else if (FTable->IsEmpty()) return "No notes yet: New starts one";
    else status = "Note " + std::to_string(FTable->RecNo()) + " of " + std::to_string(FTable->RecordCount());
    int64_t stored = 0, plain = 0;
    std::string columns, problems;
    for (const char* name : {"note", "picture", "document"}) {
        auto* field = dynamic_cast<brevix::TCBlobField*>(FTable->FindField(name));
        if (field == nullptr) continue;
        const auto bytes = static_cast<int64_t>(FTable->BlobBytes(*field)->size());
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
    if (plain > 0) status += " (" + std::to_string((stored * 100 + plain / 2) / plain) + "%)";
    status += ":" + columns + problems;
    status += "   |   " + std::string(brevix::MethodIDs[FNote->CompressionMethod()]);
    status += FBrevix->Key() != 0 ? ", locked with a key" : ", no key";
    if (FTable->State() == vcl::dsEdit) status += "   |   editing";
    return status;
}

void TNotesWindow::UpdateStatus() { FStatus->SetCaption(StatusText()); }

}  // namespace notes
