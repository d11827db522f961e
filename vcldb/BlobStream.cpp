/*
 * Gives a field's value the form of a seekable stream held in memory. The constructor checks the
 * dataset and field, then picks the buffer: the record's shared bytes for plain reading, or a
 * private one for written or decoded content. Read, Write, Seek and SetSize work on that buffer
 * and leave the record alone. Close converts the private buffer back to stored form and hands it
 * to the dataset, so a writer must call it for the value to be kept.
 */
#include "vcldb/BlobStream.h"

#include <algorithm>
#include <cstring>

#include "vcldb/BlobField.h"
#include "vcl/CodePages.h"
#include "vcldb/DataSet.h"

namespace vcl {

namespace {

// Calls the field's dataset without testing it, so callers check for null first. With UTF-8 this
// is false even when Transliterate is on; Close then still adjusts the line breaks.
bool Translates(const TField* field) {
    const auto* blob = dynamic_cast<const TBlobField*>(field);
    return blob != nullptr && blob->Transliterate() && field->DataSet()->CodePage() != cpUTF8;
}

}  // namespace

TBlobStream::TBlobStream(TField* field, TBlobStreamMode mode) : FField(field), FMode(mode) {
    if (field == nullptr) throw EDatabaseError("No field for a blob stream");
    TDataSet* dataSet = field->DataSet();
    if (dataSet == nullptr) throw EDatabaseError("Field '" + field->DisplayLabel() + "' has no dataset");
    dataSet->CheckActive();
    if (field->FieldNo() < 0) dataSet->DatabaseError("Field '" + field->DisplayLabel() + "' is not bound");
    if (mode != bmRead) {
        dataSet->CheckEditing(field);
        if (!field->CanModify()) dataSet->DatabaseError("Field '" + field->DisplayLabel() + "' cannot be modified");
    }
    if (mode == bmWrite) {
        FOwn = std::make_unique<std::string>();
        FWritten = true;  // the stored value starts empty whatever is written
        return;
    }
    FShared = dataSet->BlobBytes(*field);
    // From here on, positions and sizes count UTF-8 bytes, not stored ones.
    if (Translates(field)) FOwn = std::make_unique<std::string>(DecodeText(*FShared, dataSet->CodePage()));
}

// The shared bytes may have other holders, so they are copied before the first change. Later calls
// return the same private copy.
std::string& TBlobStream::Own() {
    if (!FOwn) FOwn = std::make_unique<std::string>(*FShared);
    return *FOwn;
}

int64_t TBlobStream::Read(void* buffer, int64_t n) {
    const std::string& data = Data();
    const auto size = static_cast<int64_t>(data.size());
    if (n <= 0 || FPosition >= size) return 0;
    // A request may be cut short: at position 8 of 10 bytes, asking for 5 gives 2, and the next
    // call returns 0.
    const int64_t count = std::min(n, size - FPosition);
    std::memcpy(buffer, data.data() + FPosition, static_cast<size_t>(count));
    FPosition += count;
    return count;
}

int64_t TBlobStream::Write(const void* buffer, int64_t n) {
    if (FMode == bmRead)
        throw EDatabaseError("Blob stream of field '" + FField->DisplayLabel() + "' is open for reading only");
    FWritten = true;
    if (n <= 0) return 0;
    std::string& data = Own();
    const auto end = static_cast<size_t>(FPosition + n);
    // Writing beyond the end fills the gap with zero bytes. With 4 bytes held and the position at
    // 6, writing 2 grows the buffer to 8 and leaves bytes 4 and 5 zero.
    if (end > data.size()) data.resize(end);
    std::memcpy(data.data() + FPosition, buffer, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == soFromCurrent) base = FPosition;
    else if (origin == soFromEnd) base = Size();
    // Only the lower end is limited. A position past the end is kept: Read returns 0 there and
    // Write extends the value.
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

int64_t TBlobStream::Size() { return static_cast<int64_t>(Data().size()); }

void TBlobStream::SetSize(int64_t newSize) {
    if (FMode == bmRead)
        throw EDatabaseError("Blob stream of field '" + FField->DisplayLabel() + "' is open for reading only");
    FWritten = true;
    Own().resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
    // After a cut the position moves back to the new end; when the value grows it stays put.
    FPosition = std::min<int64_t>(FPosition, Size());
}

void TBlobStream::Close() {
    if (FClosed) return;
    if (!FWritten) {
        FClosed = true;
        return;
    }
    TDataSet* dataSet = FField->DataSet();
    if (dataSet == nullptr) throw EDatabaseError("Field '" + FField->DisplayLabel() + "' has no dataset");
    const bool translates = Translates(FField);
    const auto* blob = dynamic_cast<const TBlobField*>(FField);
    std::string bytes;
    if (translates) {
        std::string problem;
        // The encoded text goes into a separate string, so a refusal leaves the buffer whole and
        // the stream open for another Close.
        if (!EncodeText(ToCrLf(Own()), dataSet->CodePage(), bytes, problem))
            throw EDatabaseError("Field '" + FField->DisplayLabel() + "' cannot store this text: " + problem);
    } else if (blob != nullptr && blob->Transliterate()) {
        bytes = ToCrLf(Own());
    } else {
        // Moving saves a copy of a large value but empties the buffer, which is why the handler
        // below has to put the bytes back if the dataset refuses them.
        bytes = std::move(Own());
    }
    // An empty blob is stored as NULL, so IsNull tells the same before and after Post.
    const TFieldValue value = bytes.empty() ? TFieldValue::Null() : TFieldValue::FromBytes(std::move(bytes));
    try {
        dataSet->SetFieldValue(*FField, value);
    } catch (...) {
        // Keep what was written: the caller may put the dataset into edit state and retry.
        if (!translates && !(blob != nullptr && blob->Transliterate()))
            Own() = value.Bytes ? *value.Bytes : std::string();
        throw;
    }
    FOwn.reset();
    FClosed = true;
}

}  // namespace vcl
