// Values of a query's named parameters: they travel to the database apart from the SQL
// text, so no value can change what a statement does.
#pragma once

#include <map>
#include <string>

#include "vcldb/Export.h"
#include "vcldb/Variant.h"

namespace vcl {

class VCLDB_API TParam {
public:
    const TVariant& Value() const { return FValue; }
    void SetValue(const TVariant& value) {
        FValue = value;
        FBound = true;
    }
    void SetAsString(const std::string& value) { SetValue(TVariant(value)); }
    void SetAsInteger(int64_t value) { SetValue(TVariant(value)); }
    void SetAsFloat(double value) { SetValue(TVariant(value)); }
    // NULL, but set.
    void Clear() { SetValue(TVariant()); }
    bool Bound() const { return FBound; }

private:
    TVariant FValue;
    bool FBound = false;
};

class VCLDB_API TParams {
public:
    // The parameter of that name (with or without its colon), made on first use.
    TParam& ParamByName(const std::string& name) {
        return FItems[!name.empty() && name[0] == ':' ? name.substr(1) : name];
    }
    // The value for a name the SQL text uses; raises when none was set.
    const TVariant& ValueOf(const std::string& name) const;

private:
    std::map<std::string, TParam> FItems;
};

}  // namespace vcl
