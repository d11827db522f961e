// The data-aware controls over hostile stored values: two memos, a rich edit and an image
// on one data source, in a grid of replicated controls that paints copies of every row.
// Whatever a column holds, moving, editing, cancelling, posting and painting never crash;
// with placeholders nothing is raised; a control whose value cannot be read shows the
// reason in parentheses; the other controls show their record; a failed Edit stays in
// browse; and a post of the readable column leaves the hostile bytes as they were.
//
// Option byte: bits 0-1 key, bit 2 placeholders (else the errors are raised), bits 3-4 the
// column that gets the payload (text, picture, document, all three), bit 5 the row (1 or 2),
// bit 6 paint the grid.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "fuzz/FuzzSupport.h"
#include "vcldb/DataSource.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/ControlGrid.h"
#include "vclui/Forms.h"

using namespace brevix;
using namespace brevix::fuzz;

namespace {

// Values are held whole in memory and shown whole: the controls' fields refuse headers
// that declare more.
constexpr int64_t kLargestValue = 1 << 20;
const char* const kOther = "The readable column\r\nof this record";

struct Fixture {
    Fixture() : Form(nullptr) {
        Connection = new vcl::TSQLiteConnection(&Form);
        Connection->SetDatabaseName(TempFile("brevix-controlsfuzz"));
        Connection->SetWALMode(false);
        Connection->Open();
        Connection->ExecSQL(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, m MEMO, g GRAPHIC, d MEMO, o MEMO);"
            "INSERT INTO t (id) VALUES (1), (2);");
        Table = new vcl::TSQLiteTable(&Form);
        Table->SetConnection(Connection);
        Table->SetTableName("t");
        Brevix = new TBrevix(&Form);
        Source = new vcl::TDataSource(&Form);
        Source->SetDataSet(Table);
        Form.SetBounds(0, 0, 600, 400);
        Grid = new vcl::TControlGrid(&Form);
        Grid->SetParent(&Form);
        Grid->SetPanelHeight(90);
        Grid->SetRowCount(2);
        Grid->SetBounds(0, 0, 590, Grid->Height());
        Grid->OnSetActiveRecord = [this](vcl::TObject*, int record) {
            Table->SetDisplayRecord(record == Grid->CurrentRecord() ? 0 : record + 1);
        };
        Memo = Bind(new TCDBMemo(&Form), "m", Grid->Panel(), 0);
        Image = Bind(new TCDBImage(&Form), "g", Grid->Panel(), 300);
        Document = Bind(new TCDBRichEdit(&Form), "d", &Form, 0);
        Document->SetTop(200);
        Other = Bind(new TCDBMemo(&Form), "o", &Form, 300);
        Other->SetTop(200);
        Table->Open();
        Grid->SetRecordCount(2);
        Form.ShowForm();
    }
    template <class Control>
    Control* Bind(Control* control, const char* column, vcl::TWinControl* parent, int left) {
        control->SetParent(parent);
        control->SetBounds(left, 0, 280, 80);
        control->SetCompressSource(Brevix);
        control->SetCompressionMethod(coLZH5);
        control->SetDataSource(Source);
        control->SetDataField(column);
        Check(control->CompressedField() != nullptr, "no compressed field for a control");
        control->CompressedField()->SetMaxExpandedSize(kLargestValue);
        return control;
    }
    TCBlobField* Field(const char* column) { return static_cast<TCBlobField*>(Table->FieldByName(column)); }

    vcl::TForm Form;
    vcl::TSQLiteConnection* Connection;
    vcl::TSQLiteTable* Table;
    TBrevix* Brevix;
    vcl::TDataSource* Source;
    vcl::TControlGrid* Grid;
    TCDBMemo* Memo;
    TCDBImage* Image;
    TCDBRichEdit* Document;
    TCDBMemo* Other;
};

// The stored bytes of a column of the current record, as they are.
std::string StoredBytes(TCBlobField& field) {
    TBrevix* source = field.CompressSource();
    field.SetCompressSource(nullptr);
    std::string bytes;
    try {
        vcl::TMemoryStream stream;
        field.SaveToStream(stream);
        if (stream.Size() > 0)
            bytes.assign(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    } catch (...) {
        field.SetCompressSource(source);
        throw;
    }
    field.SetCompressSource(source);
    return bytes;
}

// Runs a step that may raise only when errors are raised; true when it raised.
template <class Step>
bool Raised(bool placeholders, Step&& step) {
    try {
        step();
        return false;
    } catch (const vcl::Exception&) {
        Check(!placeholders, "a control raised although its field asked for placeholders");
        return true;
    }
}

void CheckShown(Fixture& f) {
    Check(f.Other->Text() == kOther, "the readable control does not show its record");
    // A text control either shows its field's value or, read-only, a reason in parentheses.
    const std::string memo = f.Memo->Text();
    if (!memo.empty() && memo[0] == '(') Check(f.Memo->vcl::TCustomMemo::ReadOnly(), "a placeholder can be edited");
}

// Never destroyed: the application object it needs outlives every test input.
Fixture& TheFixture() {
    static Fixture& f = *new Fixture;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    vcl::Application->Initialize();
    // The form is made and painted once before the first input, so that the font caches
    // of the window system are not counted as an input's leak.
    (void)TheFixture().Form.Handle()->grab();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = TheFixture();
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    const std::string payload(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
    const bool placeholders = (options & 4) != 0;
    const int which = (options >> 3) & 3;
    const int row = (options & 0x20) ? 2 : 1;
    vcl::TSQLiteTable& table = *f.Table;
    f.Brevix->SetKey(KeyFromBits(options));
    const char* const columns[3] = {"m", "g", "d"};
    for (const char* column : columns)
        f.Field(column)->OnExpandError =
            placeholders ? TExpandErrorEvent([](TCBlobField&, const vcl::Exception&, TExpandErrorAction& action) {
                action = eaPlaceholder;
            })
                         : TExpandErrorEvent();

    // The stored bytes go in untouched while no control follows the table.
    f.Source->SetDataSet(nullptr);
    table.First();
    for (int r = 1; r <= 2; ++r) {
        table.Edit();
        for (int c = 0; c < 3; ++c) {
            TCBlobField* field = f.Field(columns[c]);
            TBrevix* source = field->CompressSource();
            field->SetCompressSource(nullptr);
            // Bytes, not text: they go in through the field's stream as they are.
            const std::string& bytes = r == row && (which == 3 || which == c) ? payload : std::string();
            vcl::TMemoryStream stream;
            if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            stream.SetPosition(0);
            field->LoadFromStream(stream);
            field->SetCompressSource(source);
        }
        f.Field("o")->SetAsString(kOther);
        table.Post();
        table.Next();
    }
    table.First();
    const std::string hostile = [&] {
        table.SetDisplayRecord(row);
        std::string bytes = StoredBytes(*f.Field(columns[which == 3 ? 0 : which]));
        table.SetDisplayRecord(0);
        return bytes;
    }();

    Raised(placeholders, [&] { f.Source->SetDataSet(&table); });
    CheckShown(f);
    if (row == 2) {
        Raised(placeholders, [&] { table.Next(); });
        Check(table.RecNo() == 2, "a failed move did not reach the record");
        CheckShown(f);
    }
    if (options & 0x40) {
        f.Grid->SetCurrentRecord(table.RecNo() - 1);
        (void)f.Form.Handle()->grab();
    }

    // An edit of the readable column is posted without touching the hostile bytes.
    const bool editFailed = Raised(placeholders, [&] { table.Edit(); });
    Check(editFailed ? table.State() == vcl::dsBrowse : table.State() == vcl::dsEdit, "Edit left a wrong state");
    if (!editFailed) {
        f.Field("o")->SetAsString(std::string(kOther));
        table.Post();
    }
    Check(StoredBytes(*f.Field(columns[which == 3 ? 0 : which])) == hostile, "the hostile bytes were changed");
    Raised(placeholders, [&] { table.Edit(); });
    table.Cancel();
    Check(table.State() == vcl::dsBrowse, "Cancel left edit state");
    Raised(placeholders, [&] { table.First(); });
    CheckShown(f);
    return 0;
}
