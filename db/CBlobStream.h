// TCBlobStream: the plain value of a compressed field, held whole in memory. Opening
// expands the stored bytes through the field's CompressSource; Close() compresses the
// written value back into the record.
#pragma once

#include <cstdint>
#include <memory>

#include "db/Export.h"
#include "vcl/Streams.h"
#include "vcldb/BlobStream.h"
#include "vcldb/DBTypes.h"

namespace brevix {

class TCBlobField;

class BREVIXDB_API TCBlobStream : public vcl::TStream {
public:
    // bmRead and bmReadWrite start with the expanded value, bmWrite with an empty one.
    // Raises what Expand raises for a stored value it cannot expand, and the data-access
    // error when the record cannot be written in this mode; nothing is stored then and
    // the field's Transliterate is as it was.
    TCBlobStream(TCBlobField* Field, vcl::TBlobStreamMode Mode);
    // Without Close() nothing is stored: an operation that fails halfway leaves the
    // record as it was.
    ~TCBlobStream() override;
    TCBlobStream(const TCBlobStream&) = delete;
    TCBlobStream& operator=(const TCBlobStream&) = delete;

    int64_t Read(void* Buffer, int64_t Count) override;
    // Raises EDatabaseError on a stream opened for reading.
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, vcl::TSeekOrigin Origin) override;
    int64_t Size() override;
    // Cuts the value at the current position.
    void Truncate();

    // Stores a written value (compressed when the field has a CompressSource) in place of
    // the whole stored value, and releases the stream. Raises what Compress or the record
    // raises; the stream is released and the record unchanged then. Idempotent.
    void Close();

private:
    void CheckWritable() const;
    void RestoreTransliterate();

    TCBlobField* BlobField;
    vcl::TBlobStreamMode FMode;
    bool TransliterateSaved = false;
    bool Written = false;
    bool FClosed = false;
    std::unique_ptr<vcl::TMemoryStream> PlainData;
    std::unique_ptr<vcl::TBlobStream> StoredData;
};

}  // namespace brevix
