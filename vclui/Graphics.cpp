/*
 * Shared behaviour of graphics: file access opens a stream and leaves the format to the derived
 * class's virtual stream methods, and changes are recorded and announced in one place.
 */
#include "vclui/Graphics.h"

#include "vcl/Properties.h"

namespace vcl {

HPALETTE CreatePalette(std::vector<TPaletteEntry> Entries) {
    auto palette = std::make_shared<TLogPalette>();
    palette->Entries = std::move(Entries);
    return palette;
}

const TClassInfo& TGraphic::StaticClassInfo() {
    static const TClassInfo info("TGraphic", &TPersistent::StaticClassInfo(), {});
    return info;
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& FileName) const {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(stream);
}

void TGraphic::SetModified(bool Value) {
    // True takes the full change path and raises OnChange; false only clears the flag, silently.
    if (Value) Changed();
    else FModified = false;
}

void TGraphic::Changed() {
    FModified = true;
    if (OnChange) OnChange(this);
}

}  // namespace vcl
