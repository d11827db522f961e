/*
 * Moves text and pictures between the library's classes and the desktop clipboard. Every operation
 * goes through Desktop(), which throws unless a GUI application exists, and the TClipboard object
 * caches nothing. On the way in a graphic is turned into a QImage; on the way out a bitmap is
 * filled from the clipboard's image.
 */
#include "vclui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "vcl/Properties.h"
#include "vclui/Bitmap.h"
#include "vclui/Icon.h"
#include "vclui/Picture.h"

namespace vcl {

namespace {

// A null instance and a plain QCoreApplication both fail the cast, so a console program gets the
// exception too.
QClipboard& Desktop() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw EInvalidGraphicOperation("The clipboard needs a running application");
    return *QGuiApplication::clipboard();
}

QImage ImageOf(const TGraphic& graphic) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) return bitmap->ToImage();
    if (const auto* icon = dynamic_cast<const TIcon*>(&graphic)) return icon->Image();
    // Any other graphic is drawn onto a bitmap of its size.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(graphic.Width(), graphic.Height());
    bitmap.Canvas()->Draw(0, 0, &graphic);
    return bitmap.ToImage();
}

}  // namespace

const TClassInfo& TClipboard::StaticClassInfo() {
    static const TClassInfo info("TClipboard", &TPersistent::StaticClassInfo(), {});
    return info;
}

bool TClipboard::HasFormat(unsigned Format) const {
    const QMimeData* data = Desktop().mimeData();
    if (data == nullptr) return false;
    // CF_PALETTE has no case and so reports false, as does any unknown number.
    switch (Format) {
        case CF_BITMAP:
        case CF_DIB:
        case CF_PICTURE: return data->hasImage();
        case CF_TEXT:
        case CF_UNICODETEXT: return data->hasText();
        default: return false;
    }
}

void TClipboard::Clear() { Desktop().clear(); }

void TClipboard::Assign(const TPersistent& Source) {
    const TGraphic* graphic = nullptr;
    if (const auto* picture = dynamic_cast<const TPicture*>(&Source)) {
        graphic = picture->Graphic();
        // An empty picture clears the clipboard, so a later paste cannot bring back what was
        // copied before.
        if (graphic == nullptr || graphic->Empty()) {
            Clear();
            return;
        }
    } else {
        graphic = dynamic_cast<const TGraphic*>(&Source);
    }
    if (graphic == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (graphic->Empty()) {
        Clear();
        return;
    }
    Desktop().setImage(ImageOf(*graphic));
}

void TClipboard::AssignTo(TPersistent& Dest) const {
    TBitmap* bitmap = dynamic_cast<TBitmap*>(&Dest);
    if (auto* picture = dynamic_cast<TPicture*>(&Dest)) bitmap = picture->Bitmap();
    if (bitmap == nullptr) {
        TPersistent::AssignTo(Dest);
        return;
    }
    const QImage image = Desktop().image();
    // Checked before FromImage, so a TBitmap passed as Dest keeps its content when this raises.
    if (image.isNull()) throw EInvalidGraphic("The clipboard holds no picture");
    bitmap->FromImage(image);
}

std::string TClipboard::AsText() const { return Desktop().text().toStdString(); }

void TClipboard::SetAsText(const std::string& Value) { Desktop().setText(QString::fromStdString(Value)); }

TClipboard* Clipboard() {
    // Called only for its check, on each call, so no caller gets the object without an
    // application.
    Desktop();
    static TClipboard clipboard;
    return &clipboard;
}

}  // namespace vcl
