#include "DesignerWindow.h"

#include <cstdio>

namespace designer {

int RunDesignerWindow(TEnvironment&, TDesignForm&, const std::string&) {
    std::fprintf(stderr, "brevix-designer: the designer window is not built yet; use --script or --do\n");
    return 1;
}

}  // namespace designer
