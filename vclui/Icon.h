// TIcon: an icon file (.ico) held as it was read and drawn from its largest image.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "vclui/Export.h"
#include "vclui/Graphics.h"

namespace vcl {

class VCLUI_API TIcon : public TGraphic {
public:
    VCL_CLASS_INFO
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TIcon>(); }
    void Assign(const TPersistent& Source) override;

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    // An icon's images have fixed sizes: raises EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    bool Empty() const override { return FImage.isNull(); }

    // Reads an icon directory and its images (bitmaps with their masks, or PNG); the
    // icon shows the largest image. Raises EInvalidGraphic for damaged data.
    void LoadFromStream(TStream& Stream) override;
    // Writes the icon file exactly as it was read.
    void SaveToStream(TStream& Stream) const override;

    // The image shown, with its transparency.
    const QImage& Image() const { return FImage; }

protected:
    void Draw(TCanvas& Canvas, const TRect& Rect) const override;

private:
    std::string FData;  // the icon file
    QImage FImage;
};

}  // namespace vcl
