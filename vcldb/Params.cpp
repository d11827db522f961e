/*
 * Looks up a query parameter's value by exact name; an unset one raises, a cleared one yields
 * null.
 */
#include "vcldb/Params.h"

#include "vcldb/DBTypes.h"

namespace vcl {

const TVariant& TParams::ValueOf(const std::string& name) const {
    const auto it = FItems.find(name);
    if (it == FItems.end() || !it->second.Bound()) throw EDatabaseError("No value for parameter '" + name + "'");
    return it->second.Value();
}

}  // namespace vcl
