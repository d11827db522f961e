// The designer window: the palette, the form being designed and its property list.
#pragma once

#include <string>

#include "DesignForm.h"
#include "Environment.h"

namespace designer {

// Shows the windows and runs until the user closes the designer; returns the exit status.
int RunDesignerWindow(TEnvironment& Environment, TDesignForm& Form, const std::string& FormFile);

}  // namespace designer
