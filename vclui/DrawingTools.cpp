/*
 * Publishes the properties of fonts, pens and brushes by name and changes their values. A setter
 * stores a new value before it calls Changed, so an OnChange handler reads the finished state;
 * setting the value already held raises nothing. Assign copies the fields first and raises
 * OnChange once for them together. A font keeps its size only as FHeight, in pixels, and Size and
 * SetSize convert from and to points.
 */
#include "vclui/DrawingTools.h"

#include "vcl/Properties.h"
#include "vclui/ValueNames.h"

namespace vcl {

// The defaults repeat the field initialisers in the header, such as -11 for FHeight; change both
// together. Size has no field of its own: Height carries its value.
const TClassInfo& TFont::StaticClassInfo() {
    static const TClassInfo info(
        "TFont", &TPersistent::StaticClassInfo(),
        {
            IntegerProperty<TFont>("Color", &TFont::Color, &TFont::SetColor, clWindowText).NamedValues(ColorNames()),
            IntegerProperty<TFont>("Height", &TFont::Height, &TFont::SetHeight, -11),
            StringProperty<TFont>("Name", &TFont::Name, &TFont::SetName, "DejaVu Sans"),
            IntegerProperty<TFont>("Size", &TFont::Size, &TFont::SetSize, 8).NotStored(),
            SetProperty<TFont>("Style", &TFont::Style, &TFont::SetStyle,
                               {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}),
        });
    return info;
}

// The style names stand in the order of TPenStyle, from psSolid = 0 to psInsideFrame = 6; keep the
// two lists in step.
const TClassInfo& TPen::StaticClassInfo() {
    static const TClassInfo info(
        "TPen", &TPersistent::StaticClassInfo(),
        {
            IntegerProperty<TPen>("Color", &TPen::Color, &TPen::SetColor, clBlack).NamedValues(ColorNames()),
            EnumProperty<TPen>("Style", &TPen::Style, &TPen::SetStyle,
                               {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}),
            IntegerProperty<TPen>("Width", &TPen::Width, &TPen::SetWidth, 1),
        });
    return info;
}

const TClassInfo& TBrush::StaticClassInfo() {
    static const TClassInfo info(
        "TBrush", &TPersistent::StaticClassInfo(),
        {
            IntegerProperty<TBrush>("Color", &TBrush::Color, &TBrush::SetColor, clWhite).NamedValues(ColorNames()),
            EnumProperty<TBrush>("Style", &TBrush::Style, &TBrush::SetStyle,
                                 {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                  "bsCross", "bsDiagCross"}),
        });
    return info;
}

// The target keeps its own OnChange, which is raised even if the copied values equal the old ones.
// Assigning a font to itself raises nothing.
void TFont::Assign(const TPersistent& Other) {
    const auto* source = dynamic_cast<const TFont*>(&Other);
    if (source == nullptr) {
        TGraphicsObject::Assign(Other);
        return;
    }
    if (source == this) return;
    const TFont& Source = *source;
    FName = Source.FName;
    FHeight = Source.FHeight;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

void TFont::SetName(const std::string& Value) {
    // An empty name is ignored and the font keeps its former one.
    if (Value.empty() || Value == FName) return;
    FName = Value;
    Changed();
}

int TFont::Size() const {
    // Rounded like the usual MulDiv, so that sizes survive a round trip through Height.
    const int h = FHeight < 0 ? -FHeight : FHeight;
    // A height of -11 gives (792 + 48) / 96 = 8 points; the sign is turned round below.
    const int points = (h * 72 + kPixelsPerInch / 2) / kPixelsPerInch;
    return FHeight < 0 ? points : -points;
}

void TFont::SetSize(int Value) {
    const int v = Value < 0 ? -Value : Value;
    // 8 points give (768 + 36) / 72 = 11 pixels, stored as -11. Heights may shift on the way back:
    // -14 reads as 11 points, which set again gives -15.
    const int pixels = (v * kPixelsPerInch + 36) / 72;
    SetHeight(Value < 0 ? pixels : -pixels);
}

void TFont::SetHeight(int Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TPen::Assign(const TPersistent& Other) {
    const auto* source = dynamic_cast<const TPen*>(&Other);
    if (source == nullptr) {
        TGraphicsObject::Assign(Other);
        return;
    }
    if (source == this) return;
    const TPen& Source = *source;
    FColor = Source.FColor;
    FWidth = Source.FWidth;
    FStyle = Source.FStyle;
    Changed();
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TPen::SetWidth(int Value) {
    // Zero is accepted; a negative width leaves the old one in place.
    if (Value < 0 || Value == FWidth) return;
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TBrush::Assign(const TPersistent& Other) {
    const auto* source = dynamic_cast<const TBrush*>(&Other);
    if (source == nullptr) {
        TGraphicsObject::Assign(Other);
        return;
    }
    if (source == this) return;
    const TBrush& Source = *source;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

void TBrush::SetColor(TColor Value) {
    // A clear brush takes even the colour it already has, because that turns it solid. For a clear
    // brush with a given colour, set Style after Color.
    if (Value == FColor && FStyle != bsClear) return;
    FColor = Value;
    // Choosing a colour makes a cleared brush paint again.
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

}  // namespace vcl
