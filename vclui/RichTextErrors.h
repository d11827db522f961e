// Failures of the rich-text editor and of its reader.
#pragma once

#include "vcl/Exceptions.h"

namespace vcl {

// The editor cannot take a document: it is too large, or too deeply nested to read.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vcl
