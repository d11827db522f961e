/*
 * Maps field types to their names and readable labels through one table indexed by the type's
 * number, finds a type again from its name, and reads a blob kind from a column's declared type.
 * Input that the tables do not hold gives a fallback value, not an error.
 */
#include "vcldb/DBTypes.h"

#include "vcl/FileRoutines.h"

namespace vcl {

namespace {
struct TypeNames {
    const char* Name;
    const char* Label;
};
// A row's position is its type's number in both directions: ftMemo is 16, so its row must stay at
// index 16. A missing row would leave null pointers at the end, which cannot become a std::string.
constexpr TypeNames kTypes[kFieldTypeCount] = {
    {"ftUnknown", "Unknown"},   {"ftString", "String"},
    {"ftSmallint", "Smallint"}, {"ftInteger", "Integer"},
    {"ftWord", "Word"},         {"ftBoolean", "Boolean"},
    {"ftFloat", "Float"},       {"ftCurrency", "Currency"},
    {"ftBCD", "BCD"},           {"ftDate", "Date"},
    {"ftTime", "Time"},         {"ftDateTime", "DateTime"},
    {"ftBytes", "Bytes"},       {"ftVarBytes", "VarBytes"},
    {"ftAutoInc", "AutoInc"},   {"ftBlob", "BLOB"},
    {"ftMemo", "Memo"},         {"ftGraphic", "Graphic"},
    {"ftFmtMemo", "FmtMemo"},   {"ftParadoxOle", "ParadoxOle"},
    {"ftDBaseOle", "DBaseOle"}, {"ftTypedBinary", "TypedBinary"},
};
}  // namespace

std::string FieldTypeName(TFieldType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kFieldTypeCount ? kTypes[i].Name : "";
}

std::string FieldTypeLabel(TFieldType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kFieldTypeCount ? kTypes[i].Label : "Unknown";
}

// Needed beside the result because "ftUnknown" is itself a row: that name gives ftUnknown with
// found true, a misspelt one gives ftUnknown with found false.
TFieldType FieldTypeByName(const std::string& name, bool* found) {
    for (int i = 0; i < kFieldTypeCount; ++i) {
        if (name == kTypes[i].Name) {
            if (found != nullptr) *found = true;
            return static_cast<TFieldType>(i);
        }
    }
    if (found != nullptr) *found = false;
    return ftUnknown;
}

TFieldType DeclaredBlobType(const std::string& typeName) {
    static const struct {
        const char* Name;
        TFieldType Type;
    } kNames[] = {{"MEMO", ftMemo}, {"FMTMEMO", ftFmtMemo}, {"GRAPHIC", ftGraphic}, {"TYPEDBINARY", ftTypedBinary},
                  {"BLOB", ftBlob}, {"CLOB", ftMemo}};
    for (const auto& n : kNames)
        if (CompareText(typeName, n.Name) == 0) return n.Type;
    return ftUnknown;
}

}  // namespace vcl
