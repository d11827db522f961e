#include "db/CBlobStream.h"

#include <cstring>

#include "core/Brevix.h"
#include "db/CBlobField.h"

namespace brevix {

namespace {

// Refuses a stored value whose header declares a plain value over the field's bound, before
// the coder allocates or writes anything for it. Values without a header expand to their
// own (already stored) size.
void CheckDeclaredSize(const TCBlobField& Field, vcl::TStream& Stored) {
    const int64_t bound = Field.MaxExpandedSize();
    if (bound <= 0 || Stored.Size() < kHeaderSize) return;
    TBrevixHeader header{};
    Stored.SetPosition(0);
    Stored.ReadBuffer(&header, kHeaderSize);
    Stored.SetPosition(0);
    if (std::memcmp(header.Signature, kSignature, sizeof kSignature) != 0) return;
    if (header.OriginalSize > bound) throw EExpandedSizeExceeded(Field.FieldName(), header.OriginalSize, bound);
}

}  // namespace

TCBlobStream::TCBlobStream(TCBlobField* Field, vcl::TBlobStreamMode Mode) : BlobField(Field), FMode(Mode) {
    if (Field == nullptr) throw vcl::EDatabaseError("No field for a blob stream");
    // The coder must see the stored bytes as they are: no code page and no line breaks
    // may touch them on the way in or out.
    if (Field->Transliterate()) {
        TransliterateSaved = true;
        Field->SetTransliterate(false);
    }
    try {
        PlainData = std::make_unique<vcl::TMemoryStream>();
        StoredData = std::make_unique<vcl::TBlobStream>(Field, Mode);
        if (Mode != vcl::bmWrite) {
            if (TBrevix* source = Field->CompressSource()) {
                CheckDeclaredSize(*Field, *StoredData);
                source->Expand(*PlainData, *StoredData);
            } else if (StoredData->Size() > 0) PlainData->CopyFrom(*StoredData, 0);
        }
        PlainData->SetPosition(0);
        StoredData->SetPosition(0);
    } catch (...) {
        RestoreTransliterate();
        throw;
    }
}

TCBlobStream::~TCBlobStream() {
    // The stored stream goes without Close(), so it stores nothing.
    if (!FClosed) RestoreTransliterate();
}

void TCBlobStream::RestoreTransliterate() {
    if (TransliterateSaved) BlobField->SetTransliterate(true);
    TransliterateSaved = false;
}

void TCBlobStream::CheckWritable() const {
    if (FMode == vcl::bmRead)
        throw vcl::EDatabaseError("Blob stream of field '" + BlobField->DisplayLabel() + "' is open for reading only");
}

int64_t TCBlobStream::Read(void* Buffer, int64_t Count) { return PlainData ? PlainData->Read(Buffer, Count) : 0; }

int64_t TCBlobStream::Write(const void* Buffer, int64_t Count) {
    if (!PlainData) return 0;
    CheckWritable();
    Written = true;  // also for nothing: an empty value locked with a key still has a header
    return PlainData->Write(Buffer, Count);
}

int64_t TCBlobStream::Seek(int64_t Offset, vcl::TSeekOrigin Origin) {
    return PlainData ? PlainData->Seek(Offset, Origin) : 0;
}

int64_t TCBlobStream::Size() { return PlainData ? PlainData->Size() : 0; }

void TCBlobStream::Truncate() {
    if (!PlainData) return;
    CheckWritable();
    PlainData->SetSize(PlainData->Position());
    Written = true;
}

void TCBlobStream::Close() {
    if (FClosed) return;
    FClosed = true;
    try {
        if (Written) {
            PlainData->SetPosition(0);
            StoredData->SetPosition(0);
            if (TBrevix* source = BlobField->CompressSource())
                source->Compress(*StoredData, *PlainData, BlobField->CompressionMethod());
            else if (PlainData->Size() > 0) StoredData->CopyFrom(*PlainData, 0);
            // A read-write stream starts with the old stored bytes: none may outlive a
            // shorter new value.
            if (FMode == vcl::bmReadWrite) StoredData->SetSize(StoredData->Position());
        }
        PlainData.reset();
        // Stored while Transliterate is still off: the coded bytes go in unchanged.
        StoredData->Close();
        StoredData.reset();
    } catch (...) {
        PlainData.reset();
        StoredData.reset();
        RestoreTransliterate();
        throw;
    }
    RestoreTransliterate();
}

}  // namespace brevix
