// One record as the dataset keeps it: the stored form of each column's value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "vcldb/Export.h"

namespace vcl {

struct VCLDB_API TFieldValue {
    enum TKind : uint8_t { fvNull, fvInteger, fvFloat, fvBytes };
    TKind Kind = fvNull;
    // A blob whose bytes stay in the database until a stream asks for them; Kind still
    // tells NULL from a value.
    bool Deferred = false;
    int64_t Integer = 0;
    double Float = 0;
    // Text and blob bytes as stored. Shared and never changed in place: copying a record
    // for editing costs no blob copy, and a value handed to a reader stays as it was.
    std::shared_ptr<const std::string> Bytes;

    bool IsNull() const { return Kind == fvNull; }
    static TFieldValue Null() { return {}; }
    static TFieldValue FromBytes(std::string bytes) {
        TFieldValue v;
        v.Kind = fvBytes;
        v.Bytes = std::make_shared<const std::string>(std::move(bytes));
        return v;
    }
};

struct VCLDB_API TRecordBuffer {
    // The back end's key of the record (SQLite: rowid); 0 for a record not yet stored.
    int64_t Key = 0;
    std::vector<TFieldValue> Values;
};

}  // namespace vcl
