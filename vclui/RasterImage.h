// TRasterImage: a PNG, JPEG or GIF picture held as its file was read and drawn from its
// (first) image. Pictures of these kinds are registered from the start, so they load into
// a picture by their file extension like bitmaps and icons.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "vclui/Export.h"
#include "vclui/Graphics.h"

namespace vcl {

class VCLUI_API TRasterImage : public TGraphic {
public:
    VCL_CLASS_INFO
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TRasterImage>(); }
    void Assign(const TPersistent& Source) override;

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    // The file's pixels are its own: raises EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    bool Empty() const override { return FImage.isNull(); }

    // Reads the rest of the stream as one image file. Raises EInvalidGraphic for data
    // that is not a readable PNG, JPEG or GIF, and for images of more pixels than a bitmap
    // may have (TBitmap::MaxPixels), before decoding them.
    void LoadFromStream(TStream& Stream) override;
    // Writes the file exactly as it was read.
    void SaveToStream(TStream& Stream) const override;

    // The image, with its transparency.
    const QImage& Image() const { return FImage; }

protected:
    void Draw(TCanvas& Canvas, const TRect& Rect) const override;

private:
    std::string FData;
    QImage FImage;
};

}  // namespace vcl
