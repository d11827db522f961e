// Where a form designer shows a component that is not a control: the place of its icon on
// the form. Form files store it as the component's Left and Top (written when not 0); a
// control's own Left and Top, its bounds, take those names over.
#pragma once

#include "vcl/Export.h"

namespace vcl {

class TComponent;

struct TDesignPosition {
    int Left = 0;
    int Top = 0;
    bool operator==(const TDesignPosition&) const = default;
};

VCL_API TDesignPosition DesignPosition(const TComponent& Component);
VCL_API void SetDesignPosition(TComponent& Component, TDesignPosition Position);

}  // namespace vcl
