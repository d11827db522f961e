// The palette as the designer shows it: a tab per page, a button per component with its
// 24 x 24 bitmap.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "Environment.h"

namespace designer {

// A palette widget of the given entries: one tab per page (in order of first use), a
// button per component showing its bitmap at its own size with the class name under it.
// The bitmap's bottom-left pixel colour is transparent, as palettes draw such bitmaps.
// Clicking a button calls OnPick with the entry (when set).
std::unique_ptr<QWidget> CreatePaletteWidget(const TEnvironment& Environment, const std::vector<TPaletteEntry>& Entries,
                                             std::function<void(const TPaletteEntry&)> OnPick = {});

// Draws the page of the packages' components (their shared page) into a PNG file.
// Raises vcl::EComponentError when the file cannot be written.
void SavePalettePicture(const TEnvironment& Environment, const std::string& FileName);

// The bitmap as the palette shows it: its bottom-left colour made transparent.
QImage PaletteIcon(const QImage& Bitmap);

}  // namespace designer
