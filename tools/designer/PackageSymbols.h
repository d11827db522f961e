// What a package library defines, read from its file without loading it.
//
// Two packages that define the same code (one carries what the other does, as brevixdb
// carries the compression component of brevix) must not share a process: the dynamic
// loader would bind one package's references into the other's copy. The designer compares
// the definitions before it loads a second package, so that a refused package never runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace designer {

// The functions and objects a shared library exports under its own strong definitions,
// sorted, from the dynamic symbol table of the ELF image (this machine's kind of ELF).
// Weak definitions (inline functions, template instances, which any two modules may
// share) and the symbols every package and every module defines are left out. An image
// that is not such an ELF file, or is damaged, gives an empty list.
std::vector<std::string> ExportedDefinitions(std::string_view Image);

// The same for a file; an empty list when it cannot be read.
std::vector<std::string> ExportedDefinitionsOfFile(const std::string& FileName);

}  // namespace designer
