// One user session on a form whose compressed memo and picture are bound to a table of
// each back end: typed text and a pasted picture are posted, read again by a new dataset
// and shown. Both back ends must store the same bytes and show the same form, pixel for
// pixel.
#include <QApplication>
#include <QImage>

#include <memory>
#include <string>

#include "CompressedDb.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "vclui/Bitmap.h"
#include "vclui/Clipboard.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Memo.h"

using db_test::AnyDb;
using db_test::Backend;
using db_test::Compressed;

namespace {

// Runs the same scripted edit once per back end and hands the results back for comparison. Session
// builds the table, the form and both bound controls, enters data as a user would, posts it, then
// collects the stored columns and what the controls show after a reload. The test checks the
// SQLite outcome against fixed values first, then uses it as the reference for the other back end.
class FormOnEachBackend : public vcltest::FormTest {
protected:
    struct Outcome {
        std::string Notes, Photo;  // the columns as stored
        std::string Text;          // what the memo shows after reading again
        QImage Shown;
    };

    Outcome Session(Backend backend) {
        const std::string name = backend == Backend::Pg ? "postgresql" : "sqlite";
        SCOPED_TRACE(name);
        db_test::TempDir dir;
        // Declared after dir, so it is destroyed before the folder that it was given.
        AnyDb data(backend, dir,
                   "CREATE TABLE notes (id {key}, Notes MEMO, Photo GRAPHIC, Title VARCHAR(40));"
                   "INSERT INTO notes (id, Title) VALUES (1, 'first'), (2, 'second');",
                   "notes");
        Form = std::make_unique<vcl::TForm>(nullptr);
        Form->SetBounds(0, 0, 360, 200);
        brevix::TBrevix brevix(nullptr);
        vcl::TDataSource source(nullptr);
        source.SetDataSet(&data.Table());
        auto* memo = new brevix::TCDBMemo(Form.get());
        memo->SetParent(Form.get());
        memo->SetBounds(8, 8, 200, 120);
        auto* image = new brevix::TCDBImage(Form.get());
        image->SetParent(Form.get());
        image->SetBounds(220, 8, 105, 105);
        memo->SetCompressSource(&brevix);
        memo->SetCompressionMethod(brevix::coLZH5);
        memo->SetDataSource(&source);
        memo->SetDataField("Notes");
        image->SetCompressSource(&brevix);
        image->SetCompressionMethod(brevix::coLZH5);
        image->SetDataSource(&source);
        image->SetDataField("Photo");
        data.Table().Open();
        ShowForm();

        Click(memo, 10, 10);
        Type("Caf");
        QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
        Type(" notes\nsecond line");
        QImage picture(24, 16, QImage::Format_RGB32);
        // The factors keep each channel within a byte (23 * 10 = 230, 15 * 15 = 225) and give
        // every pixel its own colour, so a flipped or shifted picture cannot compare equal.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) picture.setPixel(x, y, qRgb(x * 10, y * 15, 0x80));
        vcl::TBitmap bitmap;
        bitmap.FromImage(picture);
        vcl::Clipboard()->Assign(bitmap);
        Click(image, 20, 20);
        Key(Qt::Key_V, Qt::ControlModifier);
        // Both controls share one data source, so this single Post writes the memo and the
        // picture.
        data.Table().Post();

        Outcome out;
        out.Notes = data.Value("SELECT Notes FROM notes WHERE id = 1");
        out.Photo = data.Value("SELECT Photo FROM notes WHERE id = 1");
        // Reopening makes the controls load the stored values instead of still showing what was
        // entered.
        data.Table().Close();
        data.Table().Open();
        out.Text = memo->Text();
        out.Shown = SavePng("form-on-" + name);
        EXPECT_TRUE(Record.Exceptions.empty());
        data.Table().Close();
        // The form belongs to the fixture and would outlive the local source, brevix and data that
        // its controls point to, so it goes first.
        Form.reset();
        vcl::Clipboard()->Clear();
        return out;
    }
};

TEST_F(FormOnEachBackend, StoresAndShowsTheSameAsOnSQLite) {
    REQUIRE_BACKEND(Backend::Pg);
    const Outcome lite = Session(Backend::SQLite);
    const Outcome pg = Session(Backend::Pg);
    EXPECT_EQ(lite.Text, "Caf\xC3\xA9 notes\r\nsecond line");
    // The accented letter is stored as the single byte E9, though Text returns it as the UTF-8
    // pair C3 A9.
    EXPECT_EQ(lite.Notes, Compressed("Caf\xE9 notes\r\nsecond line", brevix::coLZH5));
    EXPECT_EQ(lite.Photo.compare(0, 5, brevix::kSignature, 5), 0) << "the picture was stored plain";
    EXPECT_EQ(pg.Notes, lite.Notes);
    EXPECT_EQ(pg.Photo, lite.Photo);
    EXPECT_EQ(pg.Text, lite.Text);
    // Two null images compare equal, so a failed grab would otherwise pass the next check.
    ASSERT_FALSE(lite.Shown.isNull());
    EXPECT_TRUE(pg.Shown == lite.Shown) << "the forms differ: see png/form-on-*.png";
}

}  // namespace
