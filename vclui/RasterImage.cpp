/*
 * Keeps an image file's bytes next to the image decoded from them: saving writes the bytes,
 * drawing and measuring use the image. The two must always describe the same picture, so they are
 * replaced together and resizing is refused.
 */
#include "vclui/RasterImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

#include "vcl/Properties.h"

#include "vclui/Bitmap.h"
#include "vclui/Canvas.h"
#include "vclui/QtConvert_p.h"

namespace vcl {

const TClassInfo& TRasterImage::StaticClassInfo() {
    static const TClassInfo info("TRasterImage", &TGraphic::StaticClassInfo(), {});
    return info;
}

void TRasterImage::Assign(const TPersistent& Source) {
    const auto* image = dynamic_cast<const TRasterImage*>(&Source);
    if (image == nullptr) {
        TGraphic::Assign(Source);
        return;
    }
    if (image == this) return;
    // The bytes are copied, while QImage shares its pixels until one side is modified.
    FData = image->FData;
    FImage = image->FImage;
    Changed();
}

void TRasterImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an image file"); }
void TRasterImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an image file"); }

void TRasterImage::LoadFromStream(TStream& Stream) {
    const int64_t available = Stream.Size() - Stream.Position();
    // Checked before the buffer is allocated.
    if (available <= 0 || available > INT32_MAX) throw EInvalidGraphic("The image file is empty or too large");
    std::string data(static_cast<size_t>(available), '\0');
    Stream.ReadBuffer(data.data(), available);

    // fromRawData does not copy, so data has to stay untouched until the reader has finished; it
    // is moved into FData only after decoding.
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is detected from the content, not from a file name.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "gif")
        throw EInvalidGraphic("The data is not a PNG, JPEG or GIF image");
    // The size comes from the header: a forged one is refused before anything is decoded.
    const QSize size = reader.size();
    // The product is taken in 64 bits: 65536 by 65536 would overflow an int.
    if (!size.isValid() || size.isEmpty() || int64_t{size.width()} * size.height() > TBitmap::MaxPixels)
        throw EInvalidGraphic("The image is empty or larger than a picture may be");
    QImage decoded = reader.read();
    if (decoded.isNull()) throw EInvalidGraphic("The image cannot be read: " + reader.errorString().toStdString());
    decoded = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Members change only after the last check, so a failed load keeps the previous image.
    FData = std::move(data);
    FImage = std::move(decoded);
    Changed();
}

void TRasterImage::SaveToStream(TStream& Stream) const {
    if (!FData.empty()) Stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

// The image is stretched to fill Rect.
void TRasterImage::Draw(TCanvas& Canvas, const TRect& Rect) const { Canvas.Painter().drawImage(ToQRect(Rect), FImage); }

}  // namespace vcl
