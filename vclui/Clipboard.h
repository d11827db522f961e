// TClipboard over the desktop's clipboard (QClipboard): text, and pictures as bitmaps.
#pragma once

#include <string>

#include "vcl/Persistent.h"
#include "vclui/Export.h"

namespace vcl {

class TBitmap;
class TPicture;

// Clipboard format numbers.
inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned CF_BITMAP = 2;
inline constexpr unsigned CF_DIB = 8;
inline constexpr unsigned CF_PALETTE = 9;
inline constexpr unsigned CF_UNICODETEXT = 13;
inline constexpr unsigned CF_PICTURE = 0xC000;  // any picture class the registry knows

class VCLUI_API TClipboard : public TPersistent {
public:
    VCL_CLASS_INFO

    // Whether the clipboard offers the format: CF_BITMAP, CF_DIB and CF_PICTURE for an
    // image, CF_TEXT and CF_UNICODETEXT for text.
    bool HasFormat(unsigned Format) const;
    void Clear();

    // Puts a picture or a graphic on the clipboard as an image (a picture with no
    // graphic clears the clipboard); other sources raise EConvertError.
    void Assign(const TPersistent& Source) override;

    std::string AsText() const;
    void SetAsText(const std::string& Value);

protected:
    // Fills a bitmap, or a picture (made to hold a bitmap), from the clipboard's image.
    // Raises EInvalidGraphic when the clipboard holds no image.
    void AssignTo(TPersistent& Dest) const override;
};

// The application's clipboard. Needs a running QGuiApplication (or QApplication);
// raises EInvalidGraphicOperation without one.
VCLUI_API TClipboard* Clipboard();

}  // namespace vcl
