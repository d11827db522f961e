// Shared vocabulary of the data-access layer: field types, dataset states, blob stream
// modes and the database error.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Exceptions.h"
#include "vcldb/Export.h"

namespace vcl {

// Numbered as form files and stored schemas name them; never renumber.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
};
constexpr int kFieldTypeCount = 22;

// "ftMemo" for ftMemo; "" for a number outside the table.
VCLDB_API std::string FieldTypeName(TFieldType type);
// The type named "ftMemo" (exact spelling), or ftUnknown with found = false.
VCLDB_API TFieldType FieldTypeByName(const std::string& name, bool* found = nullptr);
// The readable kind used in messages ("Memo", "Integer").
VCLDB_API std::string FieldTypeLabel(TFieldType type);
// ftBlob up to ftTypedBinary.
inline bool IsBlobType(TFieldType type) { return type >= ftBlob && type <= ftTypedBinary; }

// The kind of blob a column's declared type names (MEMO, FMTMEMO, GRAPHIC, TYPEDBINARY,
// BLOB, CLOB; any letter case), or ftUnknown for any other name.
VCLDB_API TFieldType DeclaredBlobType(const std::string& typeName);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TBlobStreamMode { bmRead = 0, bmWrite = 1, bmReadWrite = 2 };

// Every failure of the data-access layer: a refused operation or the database's own error.
class VCLDB_API EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vcl
