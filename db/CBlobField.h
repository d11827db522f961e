// Blob, memo and picture fields whose column holds the value compressed by a TBrevix.
// Every reader and writer of the field sees the plain value; the column holds what
// TBrevix::Compress writes for it (or the plain bytes while no CompressSource is set).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Types.h"
#include "db/Export.h"
#include "vcldb/BlobField.h"

namespace vcl {
class TBitmap;
}

namespace brevix {

class TBrevix;
class TCBlobField;

// A stored value whose header declares a plain value larger than the field's
// MaxExpandedSize; nothing was expanded.
class BREVIXDB_API EExpandedSizeExceeded : public vcl::Exception {
public:
    EExpandedSizeExceeded(const std::string& FieldName, int64_t Declared, int64_t Bound);
};

// What a control does with a value of the current record that it cannot read: show the
// reason in its place and raise the error to the code that moved to the record or asked
// for the load (eaRaise), or only show it (eaPlaceholder).
enum TExpandErrorAction { eaRaise, eaPlaceholder };
using TExpandErrorEvent = std::function<void(TCBlobField& Sender, const vcl::Exception& E, TExpandErrorAction& Action)>;

class BREVIXDB_API TCBlobField : public vcl::TBlobField {
public:
    VCL_CLASS_INFO
    explicit TCBlobField(vcl::TComponent* owner);

    // The component that compresses and expands the value; not owned. The field forgets
    // it when that component is destroyed (the value then reads as stored).
    TBrevix* CompressSource() const { return FCompressSource; }
    void SetCompressSource(TBrevix* Value);
    // Method of the next value written; coNone on a new field.
    TCodingMethod CompressionMethod() const { return FCompressionMethod; }
    void SetCompressionMethod(TCodingMethod Value) { FCompressionMethod = Value; }
    // The largest plain value a read expands, in bytes; 0 for no bound. A stored value
    // whose header declares more is refused with EExpandedSizeExceeded before anything is
    // allocated for it.
    static constexpr int64_t DefaultMaxExpandedSize = int64_t{256} << 20;
    int64_t MaxExpandedSize() const { return FMaxExpandedSize; }
    void SetMaxExpandedSize(int64_t Value) { FMaxExpandedSize = Value < 0 ? 0 : Value; }

    // Asked by a data-aware control whose load of this field's value failed (damaged,
    // locked, unknown method, over MaxExpandedSize). Action comes in as eaRaise. The
    // field's own reads always raise.
    TExpandErrorEvent OnExpandError;
    // The action for E: OnExpandError's answer, eaRaise without a handler.
    TExpandErrorAction ExpandErrorAction(const vcl::Exception& E);

    // Stores zero bytes, whatever the key: an empty column needs no expanding.
    void Clear() override;
    void LoadFromStream(vcl::TStream& Source) override;
    void SaveToStream(vcl::TStream& Dest) override;
    // With Transliterate on (a memo field), text as a plain memo field takes it: encoded
    // into the connection's code page with CR LF line breaks, then compressed; a character
    // the code page cannot hold raises EDatabaseError and nothing is stored. The byte
    // operations (streams, string lists, Assign, BlobSize) never convert.
    void SetAsString(const std::string& Value) override;
    // The field is edited through its value, never as text: raises EDatabaseError.
    void SetText(const std::string& Value) override;

    // From a compressed field: its plain value, compressed again with this field's own
    // settings. From a string list: its text. From a bitmap, or a picture holding one: the
    // bitmap, after the picture header for ftGraphic and ftTypedBinary. Anything else as a
    // plain blob field takes it (another blob field's stored bytes go in unchanged).
    void Assign(const vcl::TPersistent& Source) override;

protected:
    // Into a string list its lines; into a bitmap or a picture the bitmap, after skipping
    // a valid picture header whatever the field's type.
    void AssignTo(vcl::TPersistent& Dest) const override;
    // The expanded value, decoded from the connection's code page when Transliterate is on.
    std::string GetAsString() const override;
    bool GetIsNull() const override;
    // Memo fields show their expanded text; the others "(BLOB)", "(GRAPHIC)" and so on,
    // never the stored bytes.
    std::string GetText(bool displayText) const override;
    int64_t GetBlobSize() const override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void LoadBitmap(const vcl::TBitmap& Bitmap);
    void SaveBitmap(vcl::TBitmap& Bitmap) const;
    void CopyPlainValue(const TCBlobField& Source);

    TBrevix* FCompressSource = nullptr;
    TCodingMethod FCompressionMethod = coNone;
    int64_t FMaxExpandedSize = DefaultMaxExpandedSize;
};

// For a control whose load of Field's value raised E: whether it raises E on after showing
// the reason (a compressed field's ExpandErrorAction; always for any other field).
BREVIXDB_API bool ExpandErrorRaises(vcl::TField* Field, const vcl::Exception& E);

class BREVIXDB_API TCMemoField : public TCBlobField {
public:
    VCL_CLASS_INFO
    explicit TCMemoField(vcl::TComponent* owner);
};

class BREVIXDB_API TCGraphicField : public TCBlobField {
public:
    VCL_CLASS_INFO
    explicit TCGraphicField(vcl::TComponent* owner);
};

}  // namespace brevix
