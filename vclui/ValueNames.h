// The names of colours and cursors, which form files and the designer give instead of
// their numbers (Color = clBtnFace, Cursor = crHandPoint).
#pragma once

#include <vector>

#include "vcl/Properties.h"
#include "vclui/Export.h"

namespace vcl {

// Every named colour of vclui/GraphicsTypes.h: the sixteen explicit ones, the system
// colours, clNone and clDefault.
VCLUI_API const std::vector<TIntegerName>& ColorNames();
// Every cursor of vclui/Controls.h.
VCLUI_API const std::vector<TIntegerName>& CursorNames();

}  // namespace vcl
