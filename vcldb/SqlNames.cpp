/*
 * Wraps a table or column name in double quotes for SQL text, doubling embedded quotes: a"b
 * becomes "a""b".
 */
#include "vcldb/SqlNames_p.h"

#include "vcldb/DBTypes.h"

namespace vcl {

std::string QuoteIdentifier(const std::string& name) {
    if (name.empty()) throw EDatabaseError("A table or column name must not be empty");
    // C-string readers would end the SQL text at the NUL.
    if (name.find('\0') != std::string::npos)
        throw EDatabaseError("A table or column name must not contain a NUL character");
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace vcl
