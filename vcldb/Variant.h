// A small variant: null, integer, float or string, the values a field hands out.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "vcl/Exceptions.h"
#include "vcldb/Export.h"

namespace vcl {

// A variant that cannot be turned into the type asked for.
class VCLDB_API EVariantError : public Exception {
public:
    using Exception::Exception;
};

enum TVarType { varNull, varInteger, varDouble, varString };

class VCLDB_API TVariant {
public:
    TVariant() = default;
    TVariant(int value) : FValue(static_cast<int64_t>(value)) {}
    TVariant(int64_t value) : FValue(value) {}
    TVariant(double value) : FValue(value) {}
    TVariant(std::string value) : FValue(std::move(value)) {}
    TVariant(const char* value) : FValue(std::string(value)) {}

    TVarType VarType() const { return static_cast<TVarType>(FValue.index()); }
    bool IsNull() const { return VarType() == varNull; }

    // Conversions; a string that is not a number raises EVariantError, null gives 0 or "".
    std::string AsString() const;
    int64_t AsInteger() const;
    double AsFloat() const;

    bool operator==(const TVariant& other) const { return FValue == other.FValue; }

private:
    std::variant<std::monostate, int64_t, double, std::string> FValue;
};

// Parsing shared by variants and fields: the whole text must be the number.
VCLDB_API bool TryStrToInt64(const std::string& text, int64_t& value);
VCLDB_API bool TryStrToFloat(const std::string& text, double& value);
VCLDB_API std::string FloatToStr(double value);

}  // namespace vcl
