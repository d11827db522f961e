/*
 * Converts variants between null, integer, float and string, and parses or prints the numbers
 * behind those conversions. The string cases of AsInteger and AsFloat go through the TryStrTo
 * functions and turn a false result into EVariantError.
 */
#include "vcldb/Variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vcl {

bool TryStrToInt64(const std::string& text, int64_t& value) {
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure. The end check rejects trailing text such as "12x", and value is written
    // only on success.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || text[0] == ' ') return false;
    value = v;
    return true;
}

bool TryStrToFloat(const std::string& text, double& value) {
    if (text.empty() || text.find('\0') != std::string::npos || text[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan", so the finite check is what rejects them.
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string FloatToStr(double value) {
    char buf[32];
    // Fifteen significant digits print 0.1 as 0.1, without binary rounding noise.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string TVariant::AsString() const {
    switch (VarType()) {
        case varNull: return "";
        case varInteger: return std::to_string(std::get<int64_t>(FValue));
        case varDouble: return FloatToStr(std::get<double>(FValue));
        case varString: return std::get<std::string>(FValue);
    }
    return "";
}

int64_t TVariant::AsInteger() const {
    switch (VarType()) {
        case varNull: return 0;
        case varInteger: return std::get<int64_t>(FValue);
        case varDouble: {
            const double d = std::get<double>(FValue);
            // Written as a negated range test so that NaN, which fails both comparisons, raises
            // too.
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw EVariantError("Could not convert variant of type (Double) into type (Integer)");
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            return static_cast<int64_t>(std::llround(d));
        }
        case varString: {
            int64_t v = 0;
            if (!TryStrToInt64(std::get<std::string>(FValue), v))
                throw EVariantError("Could not convert variant of type (String) into type (Integer)");
            return v;
        }
    }
    return 0;
}

double TVariant::AsFloat() const {
    switch (VarType()) {
        case varNull: return 0;
        case varInteger: return static_cast<double>(std::get<int64_t>(FValue));
        case varDouble: return std::get<double>(FValue);
        case varString: {
            double v = 0;
            if (!TryStrToFloat(std::get<std::string>(FValue), v))
                throw EVariantError("Could not convert variant of type (String) into type (Double)");
            return v;
        }
    }
    return 0;
}

}  // namespace vcl
