// Records with a value that cannot be read (damaged, locked with another key, an unknown
// method, a header that declares more than the field's bound) on a shown form over a table
// of each back end: two memos, a rich edit and an image on one data source, driven with real
// key and mouse events. Every control hears of each record; the one whose value cannot be
// read shows why, read-only; nothing stale is posted; and the stored bytes, read back by a
// connection or a process of their own, change only where the user edited.
#include <QApplication>
#include <QImage>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "CompressedDb.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "db/GraphicBlobHeader_p.h"
#include "vclui/Bitmap.h"
#include "vclui/ControlGrid.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/StdCtrls.h"

using namespace brevix;
using db_test::AnyDb;
using db_test::Backend;
using db_test::Compressed;
using db_test::TempDir;

namespace {

constexpr int32_t kKey = 77;

std::string TextA(int row) { return "Column a of row " + std::to_string(row) + "\r\n" + db_test::Text(200, row); }
std::string TextB(int row) { return "Column b of row " + std::to_string(row) + "\r\n" + db_test::Text(150, row + 9); }

// The plain value of a picture column: the 8-byte header, then a solid bitmap.
std::string PictureValue(QRgb color) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(color);
    vcl::TBitmap bitmap;
    bitmap.FromImage(image);
    vcl::TMemoryStream stream;
    bitmap.SaveToStream(stream);
    const std::string bmp(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    const TGraphicBlobHeader header{kGraphicBlobCount, kGraphicBlobKind, static_cast<int32_t>(bmp.size())};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + bmp;
}

const QRgb kColors[] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220)};

// The ways a stored value of column a can be unreadable, and a part of the reason shown.
struct Hostile {
    const char* Name;
    std::function<std::string(const std::string& plain)> Make;
    const char* Reason;
};

std::string Damaged(const std::string& plain) {
    std::string v = Compressed(plain, coLZH5, kKey);
    for (size_t i = 30; i < v.size(); i += 7) v[i] = static_cast<char>(v[i] ^ 0x5A);
    return v;
}
std::string OtherKey(const std::string& plain) { return Compressed(plain, coLZH5, 4321); }
std::string UnknownMethod(const std::string& plain) {
    std::string v = Compressed(plain, coLZH5, kKey);
    std::memcpy(&v[5], "XYZ", 3);
    return v;
}
// An 11 KB stored value of 2 GiB of zeros declares its size in the header as this does.
std::string Bomb(const std::string& plain) {
    std::string v = Compressed(plain, coLZH5, kKey);
    const int32_t declared = INT32_MAX;
    std::memcpy(&v[8], &declared, 4);
    return v;
}

const Hostile kHostile[] = {
    {"damaged", Damaged, ""},
    {"another key", OtherKey, ""},
    {"unknown method", UnknownMethod, "XYZ"},
    {"over the bound", Bomb, "Field 'a': the stored value expands to 2,147,483,647 bytes"},
};

class UnreadableForm : public vcltest::FormTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        REQUIRE_BACKEND(GetParam());
        Data = std::make_unique<AnyDb>(GetParam(), dir, "CREATE TABLE t (id {key}, a MEMO, b MEMO, g GRAPHIC);");
        for (int row = 1; row <= 3; ++row)
            Data->Exec("INSERT INTO t (id, a, b, g) VALUES (" + std::to_string(row) + ", " + Bytes(TextA(row)) + ", " +
                       Bytes(TextB(row)) + ", " +
                       Data->Database.Bytes(Compressed(PictureValue(kColors[row - 1]), coLZH5, kKey)) + ")");
        FormTest::SetUp();
        Form->SetBounds(0, 0, 640, 420);
        Brevix = new TBrevix(Form.get());
        Brevix->SetKey(kKey);
        Source = new vcl::TDataSource(Form.get());
        Source->SetDataSet(&Table());
        MemoA = MakeMemo("a", 8, 8);
        MemoB = MakeMemo("b", 320, 8);
        Image = new TCDBImage(Form.get());
        Image->SetParent(Form.get());
        Image->SetBounds(8, 140, 120, 120);
        Image->SetCompressSource(Brevix);
        Image->SetCompressionMethod(coLZH5);
        Image->SetDataSource(Source);
        Image->SetDataField("g");
        Rich = new TCDBRichEdit(Form.get());
        Rich->SetParent(Form.get());
        Rich->SetBounds(140, 140, 300, 120);
        Rich->SetPlainText(true);
        Rich->SetCompressSource(Brevix);
        Rich->SetCompressionMethod(coLZH5);
        Rich->SetDataSource(Source);
        Rich->SetDataField("a");
        NextButton = new vcl::TButton(Form.get());
        NextButton->SetParent(Form.get());
        NextButton->SetBounds(8, 280, 80, 28);
        NextButton->SetCaption("Next");
        NextButton->OnClick = [this](vcl::TObject*) { Table().Next(); };
    }
    void TearDown() override {
        if (Data && Table().Active()) Table().Cancel();
        if (Data) Table().Close();
        FormTest::TearDown();
    }
    TCDBMemo* MakeMemo(const char* column, int x, int y) {
        auto* memo = new TCDBMemo(Form.get());
        memo->SetParent(Form.get());
        memo->SetBounds(x, y, 300, 120);
        memo->SetCompressSource(Brevix);
        memo->SetCompressionMethod(coLZH5);
        memo->SetDataSource(Source);
        memo->SetDataField(column);
        return memo;
    }
    std::string Bytes(const std::string& plain) { return Data->Database.Bytes(Compressed(plain, coLZH5, kKey)); }
    void StoreA(int row, const std::string& stored) {
        Data->Exec("UPDATE t SET a = " + Data->Database.Bytes(stored) + " WHERE id = " + std::to_string(row));
    }
    TCBlobField& FieldA() { return *MemoA->CompressedField(); }
    void Placeholders() {
        FieldA().OnExpandError = [](TCBlobField&, const vcl::Exception&, TExpandErrorAction& action) {
            action = eaPlaceholder;
        };
    }
    // Opens the table and shows the form; nothing may be raised on the way.
    void Start() {
        Table().Open();
        ShowForm();
    }
    bool ReadOnlyA() { return MemoA->vcl::TCustomMemo::ReadOnly(); }
    std::string Stored(const char* column, int row) {
        return Data->Value(std::string("SELECT ") + column + " FROM t WHERE id = " + std::to_string(row));
    }
    // The expanded value as the brevix tool reads it in a process of its own (SQLite).
    std::string ToolValue(const char* column, int row) {
        const std::string out = dir.Path() + "value.out";
        std::remove(out.c_str());
        EXPECT_EQ(db_test::RunTool("db get -f '" + Data->Database.Path() + "' t " + column + " " + std::to_string(row) +
                                       " -o '" + out + "'",
                                   kKey),
                  0);
        return brevix::test::ReadFile(out);
    }
    bool IsPg() const { return GetParam() == Backend::Pg; }
    vcl::TDBDataSet& Table() { return Data->Table(); }
    QImage Png(const std::string& name) { return SavePng(name + "-" + (IsPg() ? "postgresql" : "sqlite")); }

    TempDir dir;
    std::unique_ptr<AnyDb> Data;
    TBrevix* Brevix = nullptr;
    vcl::TDataSource* Source = nullptr;
    TCDBMemo* MemoA = nullptr;
    TCDBMemo* MemoB = nullptr;
    TCDBImage* Image = nullptr;
    TCDBRichEdit* Rich = nullptr;
    vcl::TButton* NextButton = nullptr;
};

INSTANTIATE_FOR_BACKENDS(UnreadableForm);

// The default: the move onto the record fails, but only after every control shows it.
TEST_P(UnreadableForm, AMoveOntoTheRecordRaisesAfterEveryControlHasIt) {
    const std::string damaged = Damaged(TextA(2));
    StoreA(2, damaged);
    Start();
    Click(NextButton, 10, 10);
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    const std::string shown = "(" + Record.Exceptions[0].second + ")";
    EXPECT_EQ(Table().RecNo(), 2);
    EXPECT_EQ(MemoA->Text(), shown);
    EXPECT_EQ(Rich->Text(), shown);
    EXPECT_TRUE(ReadOnlyA());
    EXPECT_EQ(MemoB->Text(), TextB(2));
    EXPECT_TRUE(Image->PictureLoaded());

    // Typing into the readable memo asks for edit state, which fails as the move did: the
    // dataset stays in browse and nothing of record 1 reaches record 2.
    Click(MemoB, 20, 20);
    Type("x");
    EXPECT_EQ(Record.Exceptions.size(), 2u);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_EQ(MemoB->Text(), TextB(2));
    EXPECT_THROW(Table().Edit(), vcl::Exception);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_EQ(Stored("a", 2), damaged);
    EXPECT_EQ(Stored("b", 2), Compressed(TextB(2), coLZH5, kKey));

    // LoadMemo raises too, and leaves the placeholder.
    EXPECT_THROW(MemoA->LoadMemo(), vcl::Exception);
    EXPECT_EQ(MemoA->Text(), shown);
    Click(NextButton, 10, 10);
    EXPECT_EQ(Table().RecNo(), 3);
    EXPECT_EQ(MemoA->Text(), TextA(3));
    EXPECT_EQ(Rich->Text(), TextA(3));
}

// With placeholders the record is reached (the first one included), shown, edited in its
// readable columns, cleared and deleted; the unreadable bytes stay as they were.
TEST_P(UnreadableForm, WithPlaceholdersEveryKindOfUnreadableValueCanBeReachedEditedAndDeleted) {
    for (const Hostile& kind : kHostile) {
        SCOPED_TRACE(kind.Name);
        if (Table().Active()) Table().Close();
        const std::string hostile = kind.Make(TextA(1));
        StoreA(1, hostile);
        Data->Exec("UPDATE t SET b = " + Bytes(TextB(1)) + " WHERE id = 1");
        Placeholders();
        ASSERT_NO_THROW(Start());
        EXPECT_TRUE(Record.Exceptions.empty());
        EXPECT_EQ(MemoA->Text().front(), '(');
        EXPECT_NE(MemoA->Text().find(kind.Reason), std::string::npos) << MemoA->Text();
        EXPECT_EQ(Rich->Text(), MemoA->Text());
        EXPECT_EQ(MemoB->Text(), TextB(1));
        if (&kind == &kHostile[0]) Png("unreadable-placeholder");

        // The placeholder takes no keys, no paste and no delete.
        const std::string placeholder = MemoA->Text();
        Click(MemoA, 20, 20);
        Type("zz");
        Key(Qt::Key_Delete);
        Key(Qt::Key_V, Qt::ControlModifier);
        Key(Qt::Key_Return);
        EXPECT_EQ(Table().State(), vcl::dsBrowse);
        EXPECT_EQ(MemoA->Text(), placeholder);

        // The readable column is edited and posted; column a keeps its bytes.
        Click(MemoB, 4, 4);
        Key(Qt::Key_Home, Qt::ControlModifier);
        Type("Hi ");
        EXPECT_EQ(Table().State(), vcl::dsEdit);
        EXPECT_TRUE(ReadOnlyA());
        EXPECT_EQ(MemoA->Text(), placeholder);
        ASSERT_NO_THROW(Table().Post());
        EXPECT_EQ(Stored("a", 1), hostile);
        EXPECT_EQ(Stored("b", 1), Compressed("Hi " + TextB(1), coLZH5, kKey));
        if (!IsPg()) {
            EXPECT_EQ(ToolValue("b", 1), "Hi " + TextB(1));
        }

        // Away and back: the others follow, and the placeholder returns.
        Click(NextButton, 10, 10);
        EXPECT_EQ(MemoA->Text(), TextA(2));
        Table().First();
        EXPECT_EQ(MemoA->Text(), placeholder);
        EXPECT_TRUE(Record.Exceptions.empty());
    }
    // Clear of the field still works, and the record can be deleted.
    Table().Edit();
    FieldA().Clear();
    EXPECT_EQ(MemoA->Text(), "");
    Table().Post();
    EXPECT_TRUE(Stored("a", 1) == "" || Stored("a", 1) == "<null>") << Stored("a", 1);
    StoreA(1, Damaged(TextA(1)));
    Table().Refresh();
    EXPECT_EQ(MemoA->Text().front(), '(');
    Table().Delete();
    EXPECT_EQ(Table().RecordCount(), 2);
    EXPECT_EQ(MemoA->Text(), TextA(2));
    EXPECT_EQ(Data->Value("SELECT COUNT(*) FROM t WHERE id = 1"), "0");
    EXPECT_TRUE(Record.Exceptions.empty());
}

// Dropping a pending edit never raises, also when the record it returns to cannot be
// shown (a window closing with an edit pending cancels it).
TEST_P(UnreadableForm, CancelAndPostNeverRaiseForAControlThatCannotShowTheRecord) {
    StoreA(2, OtherKey(TextA(2)));
    Placeholders();
    Start();
    Table().Next();
    Table().Edit();
    FieldA().OnExpandError = nullptr;  // from now on a load raises
    EXPECT_NO_THROW(Table().Cancel());
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_EQ(MemoA->Text().front(), '(');
    Placeholders();
    Table().Edit();
    FieldA().OnExpandError = nullptr;
    MemoB->SetFocus();
    Type("q");
    EXPECT_NO_THROW(Table().Post());  // the row is written: the post does not report failure
    EXPECT_EQ(Stored("b", 2), Compressed(MemoB->Text(), coLZH5, kKey));
    EXPECT_EQ(Stored("a", 2), OtherKey(TextA(2)));
}

// The painted copies of a grid of replicated controls: a picture and a text that cannot be
// read show their reason; the other rows paint; nothing is raised, however often it paints.
TEST_P(UnreadableForm, AGridPaintsTheReasonForUnreadableCopiesAndEveryOtherRow) {
    std::string damagedPicture = Compressed(PictureValue(kColors[1]), coLZH5, kKey);
    for (size_t i = 40; i < damagedPicture.size(); i += 5)
        damagedPicture[i] = static_cast<char>(damagedPicture[i] ^ 0x33);
    Data->Exec("UPDATE t SET g = " + Data->Database.Bytes(damagedPicture) + " WHERE id = 2");
    StoreA(3, UnknownMethod(TextA(3)));
    Form->SetBounds(0, 0, 560, 460);
    auto* grid = new vcl::TControlGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetPanelHeight(135);
    grid->SetRowCount(3);
    grid->SetBounds(4, 4, 540, grid->Height());
    Image->SetParent(grid->Panel());
    Image->SetBounds(6, 6, 120, 120);
    MemoA->SetParent(grid->Panel());
    MemoA->SetBounds(136, 6, 380, 120);
    MemoB->SetParent(nullptr);
    Rich->SetParent(nullptr);
    NextButton->SetParent(nullptr);
    grid->OnSetActiveRecord = [this, grid](vcl::TObject*, int record) {
        Table().SetDisplayRecord(record == grid->CurrentRecord() ? 0 : record + 1);
    };
    Start();
    grid->SetRecordCount(3);
    QImage shot;
    for (int paint = 0; paint < 3; ++paint) {
        grid->Invalidate();
        shot = Png("unreadable-grid");
    }
    EXPECT_TRUE(Record.Exceptions.empty());
    const QPoint origin = Image->Handle()->mapTo(Form->Handle(), QPoint(0, 0));
    auto pixel = [&](int row) { return shot.pixel(origin.x() + 60, origin.y() + 60 + row * 135) & 0xFFFFFF; };
    EXPECT_EQ(pixel(0), kColors[0] & 0xFFFFFF);
    EXPECT_NE(pixel(1), kColors[1] & 0xFFFFFF);  // the placeholder, not a picture
    EXPECT_EQ(pixel(2), kColors[2] & 0xFFFFFF);  // the row after it still paints
    int dark = 0;                                // the reason's text in row 2's picture
    for (int y = origin.y() + 135; y < origin.y() + 255; ++y)
        for (int x = origin.x(); x < origin.x() + 120; ++x)
            if (qGray(shot.pixel(x, y)) < 96) ++dark;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(Table().RecNo(), 1);
}

}  // namespace
