// Blob, memo and picture fields: values of any length, read and written through blob
// streams. Every content operation is virtual so that a derived field (one that keeps
// its column compressed, say) is reached through a TBlobField reference.
#pragma once

#include <functional>
#include <string>

#include "vcldb/Export.h"
#include "vcldb/Field.h"

namespace vcl {

class TStream;

class VCLDB_API TBlobField : public TField {
public:
    VCL_CLASS_INFO
    explicit TBlobField(TComponent* owner);

    // Text passes through the connection's code page (and gets CR LF line breaks) when on.
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool value) { FTransliterate = value; }
    TFieldType BlobType() const { return DataType(); }
    // Only the blob types ftBlob..ftTypedBinary are taken; others are ignored.
    void SetBlobType(TFieldType type) { SetFieldType(type); }
    // Bytes of the value.
    int64_t BlobSize() const { return GetBlobSize(); }

    bool IsBlob() const override { return true; }
    // Empties the value (stored as NULL).
    void Clear() override;

    // The whole of source, from its beginning, becomes the value.
    virtual void LoadFromStream(TStream& source);
    // Writes the whole value at dest's position.
    virtual void SaveToStream(TStream& dest);
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);

    // From another blob field: its stored bytes, unchanged. From a string list: its text.
    // Other sources go to the registered transfers (pictures, say), then are refused.
    void Assign(const TPersistent& source) override;

    // Transfers between blob fields and classes this library does not know (pictures and
    // bitmaps live with the controls). A handler returns false when the object is not its
    // kind; handlers are asked newest first.
    using TAssignFromHandler = std::function<bool(TBlobField& field, const TPersistent& source)>;
    using TAssignToHandler = std::function<bool(const TBlobField& field, TPersistent& dest)>;
    static void RegisterAssignFrom(TAssignFromHandler handler);
    static void RegisterAssignTo(TAssignToHandler handler);

protected:
    // Into a string list: the value as text, one line per line.
    void AssignTo(TPersistent& dest) const override;
    std::string GetAsString() const override;
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
    std::string GetText(bool displayText) const override;
    void SetFieldType(TFieldType type) override;
    virtual int64_t GetBlobSize() const;
    bool TranslatesText() const override { return FTransliterate; }

public:
    void SetAsString(const std::string& value) override;
    void SetText(const std::string& value) override;

private:
    bool FTransliterate = false;
};

class VCLDB_API TMemoField : public TBlobField {
public:
    VCL_CLASS_INFO
    explicit TMemoField(TComponent* owner);
};

class VCLDB_API TGraphicField : public TBlobField {
public:
    VCL_CLASS_INFO
    explicit TGraphicField(TComponent* owner);
};

}  // namespace vcl
