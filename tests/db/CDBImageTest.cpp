// The compressed image control on a shown form over a table of each back end: how it paints (centred,
// clipped, stretched, the placeholder, the focus frame), the clipboard keys as a user
// presses them, pictures posted compressed and read back, and copies painted for other
// records in a grid of replicated controls.
#include <QBuffer>
#include <QFrame>
#include <QImage>

#include <functional>
#include <memory>

#include "CompressedDb.h"
#include "db/CDBImage.h"
#include "db/GraphicBlobHeader_p.h"
#include "vclui/Bitmap.h"
#include "vclui/Clipboard.h"
#include "vclui/ControlGrid.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/GraphicsTestSupport.h"
#include "vclui/Icon.h"
#include "vclui/Memo.h"
#include "vclui/Picture.h"
#include "vcl/FormFiles.h"

using namespace vcl;
using brevix::TCDBImage;

namespace {

std::unique_ptr<TBitmap> MakeBitmap(int w, int h, const std::function<QRgb(int, int)>& Of) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, Of(x, y));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->FromImage(image);
    return bitmap;
}

std::unique_ptr<TBitmap> Solid(int w, int h, QRgb color) {
    return MakeBitmap(w, h, [color](int, int) { return color; });
}

// Red is x and green is y: one pixel of the screen tells which picture pixel landed there.
std::unique_ptr<TBitmap> Coordinates(int w, int h) {
    return MakeBitmap(w, h, [](int x, int y) { return qRgb(x & 0xFF, y & 0xFF, 0x80); });
}

std::string Saved(const TGraphic& graphic) {
    TMemoryStream stream;
    graphic.SaveToStream(stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The plain value of a picture column holding a bitmap: the 8-byte header, then the bitmap.
std::string PictureValue(const TBitmap& bitmap) {
    const std::string bmp = Saved(bitmap);
    const brevix::TGraphicBlobHeader header{brevix::kGraphicBlobCount, brevix::kGraphicBlobKind,
                                            static_cast<int32_t>(bmp.size())};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + bmp;
}

// The colour of the clipboard's image at (x, y), or 0 when it holds none.
QRgb ClipboardPixel(int x = 0, int y = 0) {
    if (!Clipboard()->HasFormat(CF_BITMAP)) return 0;
    TBitmap bitmap;
    bitmap.Assign(*Clipboard());
    return bitmap.ToImage().pixel(x, y) & 0xFFFFFF;
}

QRgb PicturePixel(const TPicture& picture, int x = 0, int y = 0) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture.Graphic());
    return bitmap == nullptr || bitmap->Empty() ? 0 : bitmap->ToImage().pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kRed = 0xD02020, kGreen = 0x20B040, kBlue = 0x2040D0, kYellow = 0xFFFF00, kBlack = 0x000000;

}  // namespace

// A form with the image control bound to the picture column g of a table with three rows,
// stored compressed with LH5; a memo beside it takes the focus away. A column n holds a
// compressed memo field. DbBackend() says which back end holds the table.
class ImageFormOn : public vcltest::FormTest {
protected:
    virtual db_test::Backend DbBackend() const = 0;

    void SetUp() override {
        REQUIRE_BACKEND(DbBackend());
        FormTest::SetUp();
        Form->SetBounds(0, 0, 320, 240);
        Data = std::make_unique<db_test::AnyDb>(
            DbBackend(), Dir, "CREATE TABLE t (id {key}, g GRAPHIC, n MEMO); INSERT INTO t (id) VALUES (1), (2), (3);");
        Notes = new brevix::TCMemoField(&Table());
        Notes->SetFieldName("n");
        Notes->SetDataSet(&Table());
        Source.SetDataSet(&Table());

        // The control puts a compressed picture field in place of the column.
        Image = new TCDBImage(Form.get());
        Image->SetName("CDBImage1");
        Image->SetParent(Form.get());
        Image->SetLeft(10);
        Image->SetTop(10);
        Image->SetColor(clYellow);
        Image->SetCompressSource(&Brevix);
        Image->SetCompressionMethod(brevix::coLZH5);
        Image->SetDataSource(&Source);
        Image->SetDataField("g");
        Photo = dynamic_cast<brevix::TCGraphicField*>(Image->CompressedField());
        ASSERT_NE(Photo, nullptr);
        Photo->SetDisplayLabel("Photo");
        Other = new TMemo(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(150, 10, 150, 100);
        Table().Open();
    }
    void TearDown() override {
        FormTest::TearDown();
        Clipboard()->Clear();
    }

    void StorePictures() {
        const QRgb colors[] = {kRed, kGreen, kBlue};
        for (int id = 1; id <= 3; ++id) {
            Table().SetRecNo(id);
            Table().Edit();
            Photo->Assign(*Solid(30, 20, colors[id - 1]));
            Table().Post();
        }
        Table().First();
    }
    std::string Stored(int id = 1) { return Data->Value("SELECT g FROM t WHERE id = " + std::to_string(id)); }
    vcl::TDBDataSet& Table() { return Data->Table(); }

    // A point of the image's client area in form coordinates, and the grabbed colour there.
    QPoint ClientPoint(int x, int y) {
        const QPoint client = static_cast<QFrame*>(Image->Handle())->contentsRect().topLeft();
        return Image->Handle()->mapTo(Form->Handle(), client + QPoint(x, y));
    }
    QRgb At(const QImage& shot, int x, int y) { return shot.pixel(ClientPoint(x, y)) & 0xFFFFFF; }
    // Saves the form as a picture named for the back end too.
    QImage Shot(const std::string& name) {
        return SavePng(name + (DbBackend() == db_test::Backend::Pg ? "-postgresql" : "-sqlite"));
    }

    db_test::TempDir Dir;
    std::unique_ptr<db_test::AnyDb> Data;
    brevix::TBrevix Brevix{nullptr};
    TDataSource Source{nullptr};
    brevix::TCGraphicField* Photo = nullptr;
    brevix::TCMemoField* Notes = nullptr;
    TCDBImage* Image = nullptr;
    TMemo* Other = nullptr;
};

// The image on each back end in turn.
class ImageForm : public ImageFormOn, public ::testing::WithParamInterface<db_test::Backend> {
protected:
    db_test::Backend DbBackend() const override { return GetParam(); }
};
INSTANTIATE_FOR_BACKENDS(ImageForm);

// How the control paints a picture it holds: the table only hosts the control, so one back
// end serves.
class ImagePainting : public ImageFormOn {
protected:
    db_test::Backend DbBackend() const override { return db_test::Backend::SQLite; }
};

TEST(CDBImage, ConstructionAndWindowParameters) {
    TForm form(nullptr);
    auto* image = new TCDBImage(&form);
    image->SetParent(&form);
    // Opaque and replicatable; not framed, since controls are drawn in the new style.
    EXPECT_EQ(image->ControlStyle() & (csOpaque | csReplicatable | csFramed), csOpaque | csReplicatable);
    EXPECT_EQ(image->Width(), 105);
    EXPECT_EQ(image->Height(), 105);
    EXPECT_TRUE(image->TabStop());
    EXPECT_FALSE(image->ParentColor());
    EXPECT_EQ(image->BorderStyle(), bsSingle);
    EXPECT_TRUE(image->Center());
    EXPECT_TRUE(image->AutoDisplay());
    EXPECT_TRUE(image->QuickDraw());
    EXPECT_FALSE(image->Stretch());
    EXPECT_FALSE(image->ReadOnly());
    EXPECT_FALSE(image->PictureLoaded());
    EXPECT_EQ(image->CompressionMethod(), brevix::coNone);
    EXPECT_EQ(image->Perform(CM_GETDATALINK, 0, 0), reinterpret_cast<LRESULT>(image->DataLink()));

    struct Case {
        TBorderStyle border;
        bool ctl3d;
        uint32_t exStyle, style;
    } const cases[] = {
        {bsSingle, true, WS_EX_CLIENTEDGE, 0},
        {bsSingle, false, 0, WS_BORDER},
        {bsNone, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "border " << int(c.border) << ", 3-D " << c.ctl3d);
        image->SetBorderStyle(c.border);
        image->SetCtl3D(c.ctl3d);
        image->HandleNeeded();
        const TCreateParams& params = image->WindowParams();
        EXPECT_EQ(params.ExStyle & WS_EX_CLIENTEDGE, c.exStyle);
        EXPECT_EQ(params.Style & WS_BORDER, c.style);
        EXPECT_EQ(params.WindowClassStyle & (CS_HREDRAW | CS_VREDRAW), 0u);
        EXPECT_EQ(image->ClientWidth() == 105, c.border == bsNone);
    }
}

TEST_P(ImageForm, PutsACompressedPictureFieldInPlaceOfTheColumn) {
    EXPECT_EQ(Photo->Name(), "CDBImage1g");
    EXPECT_EQ(Photo->Owner(), Form.get());
    EXPECT_EQ(Table().FindField("g"), Photo);
    EXPECT_EQ(Photo->CompressSource(), &Brevix);
    EXPECT_EQ(Photo->CompressionMethod(), brevix::coLZH5);
    EXPECT_TRUE(brevix::GraphicFieldRegistered);

    Table().Close();
    // A second image on the column, in another letter case, shares the field.
    auto* second = new TCDBImage(Form.get());
    second->SetName("CDBImage2");
    second->SetCompressSource(&Brevix);
    second->SetDataSource(&Source);
    second->SetDataField("G");
    EXPECT_EQ(second->CompressedField(), Photo);
    // A column that has a compressed memo field is not taken for pictures.
    second->SetDataField("n");
    ASSERT_EQ(Record.Boxes.size(), 1u);
    EXPECT_EQ(Record.Boxes[0].second, brevix::NonCompressedFieldWarning(Table().Name(), "n"));
    EXPECT_EQ(second->DataField(), "");
    EXPECT_EQ(second->CompressedField(), nullptr);
    EXPECT_EQ(Table().FindField("n"), Notes);
}

TEST_P(ImageForm, LoadedFindsTheFieldAndTheDesignerShowsTheName) {
    Table().Close();
    auto* image = new TCDBImage(Form.get());
    image->SetName("CDBImage2");
    image->SetParent(Form.get());
    image->SetBounds(150, 120, 105, 105);
    image->SetColor(clYellow);
    image->SetDesigning(true);
    // Properties as a form file restores them, the compressing component last.
    image->BeginLoading();
    image->SetDataField("g");
    image->SetDataSource(&Source);
    image->SetCompressSource(&Brevix);
    EXPECT_EQ(image->CompressedField(), nullptr);
    image->EndLoading();
    EXPECT_EQ(image->CompressedField(), Photo);
    EXPECT_FALSE(image->PictureLoaded());

    ShowForm();
    const QImage shot = Shot("image-designing");
    // "(CDBImage2)" across the middle of the control.
    int dark = 0;
    for (int x = 0; x < 100; ++x)
        if (qGray(shot.pixel(image->Handle()->mapTo(Form->Handle(), QPoint(x + 2, 52)))) < 96) ++dark;
    EXPECT_GT(dark, 10);
}

TEST(CDBImage, PropertiesGoThroughFormFiles) {
    TForm form(nullptr);
    form.SetName("Form1");
    auto* image = new TCDBImage(&form);
    image->SetName("CDBImage1");
    image->SetParent(&form);
    image->SetBorderStyle(bsNone);
    image->SetStretch(true);
    image->SetCenter(false);
    image->SetAutoDisplay(false);
    image->SetQuickDraw(false);
    image->SetReadOnly(true);
    image->SetCompressionMethod(brevix::coRLE);
    const std::string text = FormToText(form);
    EXPECT_NE(text.find("object CDBImage1: TCDBImage"), std::string::npos) << text;
    EXPECT_NE(text.find("CompressionMethod = coRLE"), std::string::npos) << text;

    TForm again(nullptr);
    FormFromText(text, again);
    auto* read = dynamic_cast<TCDBImage*>(again.FindComponent("CDBImage1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->BorderStyle(), bsNone);
    EXPECT_TRUE(read->Stretch());
    EXPECT_FALSE(read->Center());
    EXPECT_FALSE(read->AutoDisplay());
    EXPECT_FALSE(read->QuickDraw());
    EXPECT_TRUE(read->ReadOnly());
    EXPECT_EQ(read->CompressionMethod(), brevix::coRLE);
    // The method is stored even at its default.
    read->SetCompressionMethod(brevix::coNone);
    EXPECT_NE(FormToText(again).find("CompressionMethod = coNone"), std::string::npos);
}

TEST_F(ImagePainting, CentresClipsEvenlyAndStretches) {
    ShowForm();
    Other->SetFocus();
    const int cw = Image->ClientWidth(), ch = Image->ClientHeight();
    ASSERT_GT(cw, 60);

    // A small picture, centred with the division rounding toward zero.
    Image->Picture()->SetBitmap(Coordinates(41, 31).get());
    EXPECT_TRUE(Image->PictureLoaded());
    QImage shot = Shot("image-centred");
    int dx = (cw - 41) / 2, dy = (ch - 31) / 2;
    EXPECT_EQ(At(shot, dx, dy), qRgb(0, 0, 0x80) & 0xFFFFFF);
    EXPECT_EQ(At(shot, dx + 40, dy + 30), qRgb(40, 30, 0x80) & 0xFFFFFF);
    EXPECT_EQ(At(shot, dx - 1, dy), kYellow);
    EXPECT_EQ(At(shot, dx + 41, dy + 30), kYellow);
    EXPECT_EQ(At(shot, dx, dy + 31), kYellow);

    // Larger than the control by an odd amount: negative offsets, the same cut on each side
    // up to the one pixel the division drops.
    Image->Picture()->SetBitmap(Coordinates(cw + 49, ch + 31).get());
    shot = Shot("image-clipped");
    dx = (cw - (cw + 49)) / 2, dy = (ch - (ch + 31)) / 2;
    ASSERT_EQ(dx, -24);
    ASSERT_EQ(dy, -15);
    EXPECT_EQ(At(shot, 0, 0), qRgb(24, 15, 0x80) & 0xFFFFFF);
    EXPECT_EQ(At(shot, cw - 1, ch - 1), qRgb((cw - 1 + 24) & 0xFF, (ch - 1 + 15) & 0xFF, 0x80) & 0xFFFFFF);

    // Not centred: at the top-left corner.
    Image->SetCenter(false);
    Image->Picture()->SetBitmap(Coordinates(41, 31).get());
    shot = Shot("image-not-centred");
    EXPECT_EQ(At(shot, 0, 0), qRgb(0, 0, 0x80) & 0xFFFFFF);
    EXPECT_EQ(At(shot, 41, 0), kYellow);

    // Stretched: each quarter of a 2 x 2 picture fills a quarter of the control.
    const QRgb quarters[2][2] = {{kRed, kGreen}, {kBlue, kBlack}};
    Image->Picture()->SetBitmap(MakeBitmap(2, 2, [&](int x, int y) { return quarters[y][x]; }).get());
    Image->SetStretch(true);
    shot = Shot("image-stretched");
    EXPECT_EQ(At(shot, 2, 2), kRed);
    EXPECT_EQ(At(shot, cw - 3, 2), kGreen);
    EXPECT_EQ(At(shot, 2, ch - 3), kBlue);
    EXPECT_EQ(At(shot, cw - 3, ch - 3), kBlack);
    // Stretched with nothing to show: the control's colour.
    Image->Picture()->SetGraphic(nullptr);
    shot = Shot("image-stretched-empty");
    EXPECT_EQ(At(shot, cw / 2, ch / 2), kYellow);
}

TEST_P(ImageForm, FocusFrameOnlyForTheActiveControlAtRunTime) {
    StorePictures();
    ShowForm();
    const int cw = Image->ClientWidth(), ch = Image->ClientHeight();
    // An edit of the picture that fills the client area (leaving writes it into the record).
    Table().Edit();
    Image->Picture()->SetBitmap(Solid(cw, ch, kGreen).get());
    Click(Image, 30, 30);
    ASSERT_EQ(Form->ActiveControl(), Image);
    QImage shot = Shot("image-focused");
    EXPECT_EQ(At(shot, 0, 0), kBlack);
    EXPECT_EQ(At(shot, cw - 1, ch / 2), kBlack);
    EXPECT_EQ(At(shot, cw / 2, ch - 1), kBlack);
    EXPECT_EQ(At(shot, 1, 1), kGreen);

    // Painted as a copy: the field's picture (red, not the unposted green), no frame.
    QImage copy(cw, ch, QImage::Format_RGB32);
    copy.fill(Qt::white);
    {
        TCanvas canvas;
        canvas.BeginDraw(&copy);
        Image->SetControlState(Image->ControlState() | csPaintCopy);
        Image->Perform(WM_PAINT, DCToWParam(&canvas), 0);
        Image->SetControlState(Image->ControlState() & ~static_cast<TControlState>(csPaintCopy));
        canvas.EndDraw();
    }
    EXPECT_EQ(copy.pixel(0, 0) & 0xFFFFFF, kYellow);
    EXPECT_EQ(copy.pixel(cw / 2, ch / 2) & 0xFFFFFF, kRed);

    // In design state: no frame.
    Image->SetDesigning(true);
    shot = Shot("image-focused-designing");
    EXPECT_EQ(At(shot, 0, 0), kGreen);
    Image->SetDesigning(false);

    Click(Other, 5, 5);
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Form->ActiveControl(), Other);
    shot = Shot("image-unfocused");
    EXPECT_EQ(At(shot, 0, 0), kGreen);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(ImageForm, WithoutAutoDisplayTheLabelShowsUntilEnterOrADoubleClick) {
    StorePictures();
    Image->SetAutoDisplay(false);
    ShowForm();
    Table().Next();
    EXPECT_FALSE(Image->PictureLoaded());
    const int cw = Image->ClientWidth(), ch = Image->ClientHeight();
    QImage shot = Shot("image-placeholder");
    // "(Photo)" in the middle: dark pixels around the centre, left and right of it alike.
    int left = cw, right = -1, dark = 0;
    for (int y = ch / 2 - 8; y <= ch / 2 + 8; ++y)
        for (int x = 0; x < cw; ++x)
            if (qGray(At(shot, x, y)) < 96) {
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(dark, 20);
    EXPECT_NEAR((left + right) / 2.0, cw / 2.0, 4.0);
    EXPECT_EQ(At(shot, 3, 3), kYellow);

    Click(Image, 20, 20);
    Key(Qt::Key_Return);
    EXPECT_TRUE(Image->PictureLoaded());
    shot = Shot("image-loaded-by-enter");
    EXPECT_EQ(At(shot, cw / 2, ch / 2), kGreen);

    Table().Next();
    EXPECT_FALSE(Image->PictureLoaded());
    DoubleClick(Image, 20, 20);
    EXPECT_TRUE(Image->PictureLoaded());
    EXPECT_EQ(PicturePixel(*Image->Picture()), kBlue);
    // Loading is not an edit.
    EXPECT_EQ(Table().State(), dsBrowse);
    EXPECT_FALSE(Image->DataLink()->IsModified());
}

TEST_P(ImageForm, APastedBitmapIsPostedCompressedAndReadsBackIdentical) {
    ShowForm();
    Click(Image, 20, 20);
    const auto pasted = Coordinates(37, 23);
    Clipboard()->Assign(*pasted);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Table().State(), dsEdit);
    ASSERT_NE(dynamic_cast<TBitmap*>(Image->Picture()->Graphic()), nullptr);
    EXPECT_EQ(graphicstest::FirstDifference(Image->Picture()->Bitmap()->ToImage(), pasted->ToImage()), "");
    Table().Post();

    const std::string plain = PictureValue(*Image->Picture()->Bitmap());
    const std::string stored = Stored(1);
    EXPECT_EQ(stored, db_test::Compressed(plain, brevix::coLZH5));
    EXPECT_EQ(stored.compare(0, 5, brevix::kSignature, 5), 0) << "stored plain";

    Table().Close();
    Table().Open();
    EXPECT_TRUE(Image->PictureLoaded());
    EXPECT_EQ(Saved(*Image->Picture()->Graphic()), plain.substr(8));
    EXPECT_EQ(graphicstest::FirstDifference(Image->Picture()->Bitmap()->ToImage(), pasted->ToImage()), "");
}

TEST_P(ImageForm, ClipboardKeys) {
    StorePictures();
    ShowForm();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QRgb picture, clipboard;  // afterwards; 0 for none
        bool edits;
    } const cases[] = {
        {"Ctrl+C copies", Qt::Key_C, Qt::ControlModifier, kRed, kRed, false},
        {"Ctrl+Insert copies", Qt::Key_Insert, Qt::ControlModifier, kRed, kRed, false},
        {"Ctrl+V pastes", Qt::Key_V, Qt::ControlModifier, kBlue, kBlue, true},
        {"Shift+Insert pastes", Qt::Key_Insert, Qt::ShiftModifier, kBlue, kBlue, true},
        {"Ctrl+Shift+Insert pastes", Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, kBlue, kBlue, true},
        {"Ctrl+X cuts", Qt::Key_X, Qt::ControlModifier, 0, kRed, true},
        {"Shift+Delete cuts", Qt::Key_Delete, Qt::ShiftModifier, 0, kRed, true},
        {"Delete alone does nothing", Qt::Key_Delete, Qt::NoModifier, kRed, kBlue, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table().First();
        Clipboard()->Assign(*Solid(8, 8, kBlue));
        Click(Image, 20, 20);
        ASSERT_EQ(PicturePixel(*Image->Picture()), kRed);
        Key(c.key, c.modifiers);
        EXPECT_EQ(PicturePixel(*Image->Picture()), c.picture);
        EXPECT_EQ(ClipboardPixel(), c.clipboard);
        EXPECT_EQ(Table().State(), c.edits ? dsEdit : dsBrowse);
        // Escape shows the stored picture again.
        Key(Qt::Key_Escape);
        EXPECT_EQ(PicturePixel(*Image->Picture()), kRed);
        Table().Cancel();
    }
}

TEST_P(ImageForm, CutAndPostClearsTheFieldAndAReadOnlyLinkRefusesEdits) {
    StorePictures();
    ShowForm();
    Click(Image, 20, 20);
    Key(Qt::Key_X, Qt::ControlModifier);
    Table().Post();
    EXPECT_TRUE(Photo->IsNull());
    EXPECT_TRUE(Stored(1).empty() || Stored(1) == "<null>") << Stored(1).size();

    Table().Next();
    Image->SetReadOnly(true);
    Clipboard()->Assign(*Solid(8, 8, kBlue));
    for (Qt::Key key : {Qt::Key_V, Qt::Key_X}) {
        Key(key, Qt::ControlModifier);
        EXPECT_EQ(PicturePixel(*Image->Picture()), kGreen);
        EXPECT_EQ(Table().State(), dsBrowse);
    }
}

namespace {

// A graphic with a palette that fails to draw.
class FailingGraphic : public TGraphic {
public:
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<FailingGraphic>(); }
    void Assign(const TPersistent& Source) override {
        if (dynamic_cast<const FailingGraphic*>(&Source) == nullptr) TGraphic::Assign(Source);
    }
    int Width() const override { return 10; }
    int Height() const override { return 10; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool Empty() const override { return false; }
    HPALETTE Palette() const override { return FPalette; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) const override {}

protected:
    void Draw(TCanvas&, const TRect&) const override { throw EInvalidGraphic("cannot draw"); }

private:
    HPALETTE FPalette = CreatePalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
};

}  // namespace

TEST_F(ImagePainting, ThePaletteIsSelectedWhileFocusedAndPutBackEvenOnError) {
    ShowForm();
    Table().Edit();
    auto bitmap = Coordinates(20, 20);
    bitmap->SetPixelFormat(pf8bit);
    Image->Picture()->SetBitmap(bitmap.get());
    const HPALETTE palette = Image->GetPalette();
    ASSERT_NE(palette, nullptr);
    Click(Image, 20, 20);
    ASSERT_TRUE(Image->Focused());

    QImage device(Image->ClientWidth(), Image->ClientHeight(), QImage::Format_RGB32);
    TCanvas canvas;
    canvas.BeginDraw(&device);
    std::vector<HPALETTE> whileDrawing;
    canvas.OnChange = [&](TObject*) { whileDrawing.push_back(canvas.SelectedPalette()); };
    Image->Perform(WM_PAINT, DCToWParam(&canvas), 0);
    ASSERT_FALSE(whileDrawing.empty());
    EXPECT_TRUE(whileDrawing.front() != nullptr && whileDrawing.front()->Entries == palette->Entries)
        << "the picture was drawn without its palette";
    EXPECT_EQ(canvas.SelectedPalette(), nullptr);
    EXPECT_TRUE(canvas.PaletteInBackground());
    EXPECT_GE(canvas.RealizeCount(), 1);

    FailingGraphic failing;
    Image->Picture()->SetGraphic(&failing);
    canvas.SelectPalette(nullptr, false);
    EXPECT_THROW(Image->Perform(WM_PAINT, DCToWParam(&canvas), 0), EInvalidGraphic);
    EXPECT_EQ(canvas.SelectedPalette(), nullptr);
    EXPECT_TRUE(canvas.PaletteInBackground());

    // Without the focus nothing is selected for the picture. (The bitmap goes back first:
    // leaving the control stores the picture, and one that cannot be drawn cannot be.)
    Image->Picture()->SetBitmap(bitmap.get());
    Click(Other, 5, 5);
    whileDrawing.clear();
    canvas.SelectPalette(nullptr, false);
    Image->Perform(WM_PAINT, DCToWParam(&canvas), 0);
    ASSERT_FALSE(whileDrawing.empty());
    EXPECT_EQ(whileDrawing.front(), nullptr);
    canvas.EndDraw();
}

TEST_P(ImageForm, LeavingWritesThePictureAndAFailedWriteKeepsTheFocus) {
    ShowForm();
    Brevix.OnCompress = [](auto&&...) { throw Exception("no room for the picture"); };
    Image->SetCompressionMethod(brevix::coCustom);
    Click(Image, 20, 20);
    Clipboard()->Assign(*Solid(8, 8, kBlue));
    Key(Qt::Key_V, Qt::ControlModifier);
    Click(Other, 5, 5);
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    EXPECT_EQ(Record.Exceptions[0].second, "no room for the picture");
    EXPECT_TRUE(Image->Focused());

    // With a working coder, leaving writes the pending picture into the record.
    Image->SetCompressionMethod(brevix::coLZH5);
    Click(Other, 5, 5);
    EXPECT_TRUE(Other->Focused());
    EXPECT_FALSE(Photo->IsNull());
    Table().Post();
    EXPECT_EQ(Stored(1), db_test::Compressed(PictureValue(*Solid(8, 8, kBlue)), brevix::coLZH5));
}

TEST_P(ImageForm, AGridPaintsOtherRecordsAsCopies) {
    StorePictures();
    Form->SetBounds(0, 0, 260, 420);
    auto* grid = new TControlGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetPanelHeight(125);
    grid->SetRowCount(3);
    grid->SetBounds(8, 8, 240, grid->Height());
    Image->SetParent(grid->Panel());
    Image->SetBounds(10, 10, 105, 105);
    Other->SetParent(nullptr);
    grid->OnSetActiveRecord = [this](TObject*, int record) { Table().SetRecNo(record + 1); };
    grid->OnChangeRecord = [this, grid](TObject*, int record) {
        Table().SetRecNo(record + 1);
        grid->SetCurrentRecord(record);
    };
    grid->SetRecordCount(3);
    ShowForm();
    const QImage shot = Shot("image-grid");
    const int cw = Image->ClientWidth(), ch = Image->ClientHeight();
    const QRgb colors[] = {kRed, kGreen, kBlue};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(At(shot, cw / 2, ch / 2 + row * 125), colors[row]);
        EXPECT_EQ(At(shot, 2, ch / 2 + row * 125), kYellow);
    }
    EXPECT_EQ(Table().RecNo(), 1);
    EXPECT_EQ(PicturePixel(*Image->Picture()), kRed);
}

// Without a compressing component no field is substituted: the dataset's own picture field
// shows and stores the bitmap uncompressed, with the picture header.
TEST_P(ImageForm, WithoutACompressSourceThePlainColumnIsShownAndStored) {
    FormTest::TearDown();
    FormTest::SetUp();
    db_test::TempDir dir;
    db_test::AnyDb data(GetParam(), dir, "CREATE TABLE t (id {key}, g GRAPHIC); INSERT INTO t (id) VALUES (1);");
    TDataSource source(nullptr);
    source.SetDataSet(&data.Table());
    auto* image = new TCDBImage(Form.get());
    image->SetParent(Form.get());
    image->SetDataSource(&source);
    image->SetDataField("g");
    data.Table().Open();
    EXPECT_EQ(image->CompressedField(), nullptr);
    ASSERT_NE(dynamic_cast<TGraphicField*>(image->Field()), nullptr);
    EXPECT_EQ(dynamic_cast<brevix::TCBlobField*>(image->Field()), nullptr);

    ShowForm();
    Click(image, 20, 20);
    Clipboard()->Assign(*Solid(8, 8, kBlue));
    Key(Qt::Key_V, Qt::ControlModifier);
    data.Table().Post();
    EXPECT_EQ(data.Value("SELECT g FROM t"), PictureValue(*Solid(8, 8, kBlue)));
    data.Table().Close();
    data.Table().Open();
    EXPECT_EQ(PicturePixel(*image->Picture()), kBlue);
    Form.reset();
}
