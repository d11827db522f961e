// The notes window's files: another database opened or made, a picture imported into
// the current note, and the note's picture and text exported.
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <fstream>

#include "NotesPrompts.h"
#include "NotesWindow.h"
#include "SampleNotes.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "vcldb/Field.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/Bitmap.h"
#include "vclui/GraphicBitmaps.h"
#include "vclui/Picture.h"
#include "vclui/RasterImage.h"

namespace notes {

namespace {

// A name to offer for a file about the current note: its title, without characters
// file names dislike.
std::string Suggested(vcl::TSQLiteTable& table, const std::string& extension) {
    std::string name;
    if (table.Active() && !table.IsEmpty())
        for (const char c : table.FieldByName("title")->AsString().substr(0, 40))
            name += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return (name.empty() ? "note" : name) + extension;
}

}  // namespace

void TNotesWindow::ChooseDatabase(bool New) {
    if (!MayLeaveEdit()) return;
    const std::string path = Prompts().AskFile(
        Form().Handle(), New ? TFileQuestion::NewDatabase : TFileQuestion::OpenDatabase, New ? "notes.db" : FPath);
    if (path.empty()) return;
    if (New) {
        // A new file starts empty; an existing one is never overwritten.
        if (QFileInfo::exists(QString::fromStdString(path)))
            throw vcl::Exception(path + " exists already: Open opens it, New file makes a file that is not there");
        FTable->Close();
        FDatabase->Close();
        FDatabase->SetDatabaseName(path);
        FDatabase->Open();
        FDatabase->ExecSQL(kCreateNotesTable);
    }
    OpenDatabase(path);
}

void TNotesWindow::ImportPicture() {
    const std::string path = Prompts().AskFile(Form().Handle(), TFileQuestion::ImportPicture, "");
    if (path.empty()) return;
    // Read first, so a file that is no picture leaves the note alone.
    vcl::TPicture loaded;
    loaded.LoadFromFile(path);
    if (loaded.Graphic() == nullptr || loaded.Graphic()->Empty()) throw vcl::Exception(path + " holds no picture");
    if (FTable->State() == vcl::dsBrowse) FTable->Edit();
    FPicture->SetPicture(loaded);
    UpdateButtons();
    FStatusTimer->start();
}

void TNotesWindow::ExportPicture() {
    const vcl::TGraphic* graphic = FPicture->Picture()->Graphic();
    if (graphic == nullptr || graphic->Empty()) throw vcl::Exception("The note has no picture");
    const std::string path =
        Prompts().AskFile(Form().Handle(), TFileQuestion::ExportPicture, Suggested(*FTable, ".png"));
    if (path.empty()) return;
    QImage image;
    if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(graphic)) {
        image = bitmap->ToImage();
    } else if (const auto* raster = dynamic_cast<const vcl::TRasterImage*>(graphic)) {
        image = raster->Image();
    } else {
        vcl::TBitmap converted;
        vcl::GraphicToBitmap(*graphic, converted);
        image = converted.ToImage();
    }
    if (!image.save(QString::fromStdString(path), "PNG")) throw vcl::Exception("Cannot write " + path);
}

void TNotesWindow::ExportText() {
    const std::string path = Prompts().AskFile(Form().Handle(), TFileQuestion::ExportText, Suggested(*FTable, ".txt"));
    if (path.empty()) return;
    // The text as shown (an edit not yet posted included), with the line breaks of this
    // system.
    std::string text;
    for (const char c : FNote->Text())
        if (c != '\r') text += c;
    if (!text.empty() && text.back() != '\n') text += '\n';
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw vcl::Exception("Cannot write " + path);
}

}  // namespace notes
