// The graphic base class, graphic errors and palettes.
//
// A graphic is something a picture can hold and a canvas can draw: a bitmap, an icon,
// or a class an application registers with TPicture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Persistent.h"
#include "vcl/Streams.h"
#include "vclui/Export.h"
#include "vclui/GraphicsTypes.h"

namespace vcl {

class TCanvas;

// Image data that cannot be read: the message says what is wrong with it.
class VCLUI_API EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// An operation a graphic or canvas cannot do in its present state.
class VCLUI_API EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};

// A palette: the colours an indexed bitmap uses. Palettes are immutable and shared;
// a null handle means "no palette".
struct VCLUI_API TPaletteEntry {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

struct VCLUI_API TLogPalette {
    std::vector<TPaletteEntry> Entries;
};

using HPALETTE = std::shared_ptr<const TLogPalette>;

VCLUI_API HPALETTE CreatePalette(std::vector<TPaletteEntry> Entries);

class VCLUI_API TGraphic : public TPersistent {
public:
    VCL_CLASS_INFO
    ~TGraphic() override = default;

    // A new, empty graphic of the same class.
    virtual std::unique_ptr<TGraphic> NewInstance() const = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual bool Empty() const = 0;

    // The palette the graphic's colours come from; null when it has none.
    virtual HPALETTE Palette() const { return nullptr; }
    virtual void SetPalette(HPALETTE) {}

    // Reads the graphic from the stream's position; leaves the position after it.
    virtual void LoadFromStream(TStream& Stream) = 0;
    // Writes the graphic at the stream's position.
    virtual void SaveToStream(TStream& Stream) const = 0;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

    bool Modified() const { return FModified; }
    void SetModified(bool Value);

    // Raised after every change of the image, its size or its palette.
    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    // Draws the whole graphic scaled into Rect of the canvas.
    virtual void Draw(TCanvas& Canvas, const TRect& Rect) const = 0;
    virtual void Changed();

private:
    bool FModified = false;
};

}  // namespace vcl
