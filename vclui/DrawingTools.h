// The drawing tools a canvas and a control carry: font, pen and brush. Each raises
// OnChange when one of its values changes, so an owner can redraw.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Exceptions.h"
#include "vcl/Persistent.h"
#include "vclui/Export.h"
#include "vclui/GraphicsTypes.h"

namespace vcl {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;  // a set of TFontStyle bits

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Screen resolution the font sizes are converted with; fixed so that layouts are the
// same on every display.
inline constexpr int kPixelsPerInch = 96;

class VCLUI_API TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange(this);
    }
};

class VCLUI_API TFont : public TGraphicsObject {
public:
    VCL_CLASS_INFO
    void Assign(const TPersistent& Source) override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    // Point size; Height is the same in pixels, negative for the character height
    // without internal leading.
    int Size() const;
    void SetSize(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);

private:
    std::string FName = "DejaVu Sans";
    int FHeight = -11;  // 8 points
    TColor FColor = clWindowText;
    TFontStyles FStyle = 0;
};

class VCLUI_API TPen : public TGraphicsObject {
public:
    VCL_CLASS_INFO
    void Assign(const TPersistent& Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

class VCLUI_API TBrush : public TGraphicsObject {
public:
    VCL_CLASS_INFO
    void Assign(const TPersistent& Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

}  // namespace vcl
