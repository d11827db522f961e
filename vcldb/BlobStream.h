// The platform blob stream: a stream over the stored bytes of a field in the current
// record. Written bytes reach the record on Close(), which may raise; a stream destroyed
// without Close() (while unwinding from an error, say) stores nothing.
#pragma once

#include <memory>
#include <string>

#include "vcl/Streams.h"
#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"

namespace vcl {

class TField;

class VCLDB_API TBlobStream : public TStream {
public:
    // bmWrite starts the value empty; bmRead and bmReadWrite start with the stored bytes.
    // Writing modes need the dataset in edit or insert state (EDatabaseError otherwise).
    TBlobStream(TField* field, TBlobStreamMode mode);
    ~TBlobStream() override = default;
    TBlobStream(const TBlobStream&) = delete;
    TBlobStream& operator=(const TBlobStream&) = delete;

    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t newSize) override;
    void Truncate() { SetSize(FPosition); }

    // Stores a written value into the record (empty: NULL), sets the field's Modified and
    // tells the data links. Nothing to do for an unwritten stream. Idempotent.
    void Close();

private:
    const std::string& Data() const { return FOwn ? *FOwn : *FShared; }
    std::string& Own();

    TField* FField;
    TBlobStreamMode FMode;
    std::shared_ptr<const std::string> FShared;  // the stored bytes, read without a copy
    std::unique_ptr<std::string> FOwn;           // written or translated bytes
    int64_t FPosition = 0;
    bool FWritten = false;
    bool FClosed = false;
};

}  // namespace vcl
