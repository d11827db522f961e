// Field objects: a dataset column as the application reads and writes it.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Component.h"
#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"
#include "vcldb/RecordBuffer.h"
#include "vcldb/Variant.h"

namespace vcl {

class TDataSet;

class VCLDB_API TField : public TComponent {
public:
    VCL_CLASS_INFO
    explicit TField(TComponent* owner);
    // Detaches the field from its dataset.
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Attaches the field to a dataset (or detaches it with nullptr). Refused while either
    // dataset is open, and when the new one already has a field of the same FieldName.
    void SetDataSet(TDataSet* dataSet);
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& name);
    // The column's position among the dataset's definitions while open, else -1.
    int FieldNo() const { return FFieldNo; }

    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int size);
    std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const std::string& label) { FDisplayLabel = label; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // A value was written to the field since the record was last loaded, posted or cancelled.
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // The field is writable and so is its dataset.
    bool CanModify() const;

    std::string AsString() const { return GetAsString(); }
    virtual void SetAsString(const std::string& value);
    int64_t AsInteger() const { return GetAsInteger(); }
    virtual void SetAsInteger(int64_t value);
    double AsFloat() const { return GetAsFloat(); }
    virtual void SetAsFloat(double value);
    TVariant AsVariant() const { return GetAsVariant(); }
    // A null variant clears the field.
    void SetAsVariant(const TVariant& value);
    // What a grid shows and what an editor edits.
    std::string DisplayText() const { return GetText(true); }
    std::string EditText() const { return GetText(false); }
    std::string Text() const { return GetText(false); }
    virtual void SetText(const std::string& value);
    void SetEditText(const std::string& value) { SetText(value); }

    // True when the record holds SQL NULL for the column.
    bool IsNull() const { return GetIsNull(); }
    virtual void Clear();
    virtual bool IsValidChar(char c) const;
    virtual bool IsBlob() const { return false; }

    // The value in the current record, stored form (nullptr when there is no record).
    const TFieldValue* Value() const;

    // Form files: a field is stored inside its dataset's block.
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    // The label as set (empty: the field name is shown).
    const std::string& StoredDisplayLabel() const { return FDisplayLabel; }

protected:
    friend class TDataSet;
    virtual std::string GetAsString() const;
    virtual int64_t GetAsInteger() const;
    virtual double GetAsFloat() const;
    virtual TVariant GetAsVariant() const;
    virtual void SetVarValue(const TVariant& value);
    virtual bool GetIsNull() const;
    virtual std::string GetText(bool displayText) const;
    virtual void SetFieldType(TFieldType type);

    // Stores a value into the record being edited and reports the change.
    void SetValue(TFieldValue value);
    // Text of stored bytes for this field (decoded when the field translates text).
    std::string BytesToText(const std::string& bytes) const;
    std::string TextToBytes(const std::string& text) const;
    // Whether text passes through the connection's code page.
    virtual bool TranslatesText() const { return false; }
    [[noreturn]] void ConversionError(const std::string& value, const std::string& kind) const;
    // The field access error: "Cannot access field 'Notes' as type Text".
    [[noreturn]] void AccessError(const std::string& typeName) const;
    void SetDataType(TFieldType type) { FDataType = type; }

private:
    TDataSet* FDataSet = nullptr;
    std::string FFieldName;
    std::string FDisplayLabel;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FFieldNo = -1;
    bool FReadOnly = false;
    bool FModified = false;
};

class VCLDB_API TStringField : public TField {
public:
    VCL_CLASS_INFO
    explicit TStringField(TComponent* owner);
    // Text is stored in the connection's code page when on (the default).
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool value) { FTransliterate = value; }

    void SetAsString(const std::string& value) override;

protected:
    bool TranslatesText() const override { return FTransliterate; }

private:
    bool FTransliterate = true;
};

class VCLDB_API TIntegerField : public TField {
public:
    VCL_CLASS_INFO
    explicit TIntegerField(TComponent* owner);
    bool IsValidChar(char c) const override;
    void SetAsString(const std::string& value) override;
    void SetAsInteger(int64_t value) override;
    void SetAsFloat(double value) override;

protected:
    std::string GetAsString() const override;
    int64_t GetAsInteger() const override;
    double GetAsFloat() const override;
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class VCLDB_API TFloatField : public TField {
public:
    VCL_CLASS_INFO
    explicit TFloatField(TComponent* owner);
    bool IsValidChar(char c) const override;
    void SetAsString(const std::string& value) override;
    void SetAsInteger(int64_t value) override;
    void SetAsFloat(double value) override;

protected:
    std::string GetAsString() const override;
    int64_t GetAsInteger() const override;
    double GetAsFloat() const override;
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

}  // namespace vcl
