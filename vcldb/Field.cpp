/*
 * Converts between the values a dataset keeps in its records and the text, integer, real and
 * variant forms callers ask for. Fields hold no record data: reads go through Value to the
 * dataset, and writes end in SetValue, which hands them to it. The base setters turn numbers into
 * text, while the integer and float classes turn text into a number and store that. Name, size and
 * owning dataset can change only while the datasets concerned are closed.
 */
#include "vcldb/Field.h"

#include <cmath>

#include "vcl/FileRoutines.h"
#include "vcl/CodePages.h"
#include "vcldb/DataSet.h"

namespace vcl {

// ---- TField ----

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField() {
    // The dataset lists its fields by plain pointer, so a dying field has to leave that list.
    if (FDataSet != nullptr) FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet == FDataSet) return;
    // Both datasets are checked, and the name compared, before anything changes: a raised error
    // leaves the field where it was. Unnamed fields skip the duplicate test, so several can share
    // a dataset.
    if (FDataSet != nullptr) FDataSet->CheckInactive();
    if (dataSet != nullptr) {
        dataSet->CheckInactive();
        if (!FFieldName.empty() && dataSet->FindField(FFieldName) != nullptr)
            dataSet->DatabaseError("Duplicate field name '" + FFieldName + "'");
    }
    if (FDataSet != nullptr) FDataSet->RemoveField(this);
    if (dataSet != nullptr) dataSet->AddField(this);
}

void TField::SetFieldName(const std::string& name) {
    if (name == FFieldName) return;
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
        const TField* other = FDataSet->FindField(name);
        // The lookup ignores case, so renaming "id" to "ID" finds this very field; that is not a
        // duplicate.
        if (!name.empty() && other != nullptr && other != this)
            FDataSet->DatabaseError("Duplicate field name '" + name + "'");
    }
    FFieldName = name;
}

void TField::SetSize(int size) {
    if (FDataSet != nullptr) FDataSet->CheckInactive();
    FSize = size;
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

void TField::SetParentComponent(TComponent* parent) {
    // A parent that is not a dataset, or is null, leaves the field attached as it was.
    if (auto* dataSet = dynamic_cast<TDataSet*>(parent)) SetDataSet(dataSet);
}

bool TField::CanModify() const {
    return !FReadOnly && FDataSet != nullptr && FDataSet->Active() && FDataSet->CanModify();
}

// A null pointer means there is no dataset or no current record, which differs from a value that
// is itself null. The getters below answer both cases alike.
const TFieldValue* TField::Value() const { return FDataSet != nullptr ? FDataSet->FieldValue(*this) : nullptr; }

void TField::SetValue(TFieldValue value) {
    if (FDataSet == nullptr) throw EDatabaseError("Field '" + DisplayLabel() + "' has no dataset");
    FDataSet->SetFieldValue(*this, std::move(value));
}

std::string TField::BytesToText(const std::string& bytes) const {
    // Fields that do not translate text pass their bytes through unchanged in both directions.
    if (!TranslatesText() || FDataSet == nullptr) return bytes;
    return DecodeText(bytes, FDataSet->CodePage());
}

std::string TField::TextToBytes(const std::string& text) const {
    if (!TranslatesText() || FDataSet == nullptr) return text;
    std::string stored, problem;
    // Text the code page cannot hold raises here, before SetValue is reached, so the record keeps
    // its old value.
    if (!EncodeText(text, FDataSet->CodePage(), stored, problem))
        throw EDatabaseError("Field '" + DisplayLabel() + "' cannot store this text: " + problem);
    return stored;
}

namespace {

// Whether a real number rounds to a 64-bit integer (NaN does not).
bool FitsInteger(double d) { return d >= -9.2e18 && d <= 9.2e18; }

}  // namespace

void TField::ConversionError(const std::string& value, const std::string& kind) const {
    throw EDatabaseError("'" + value + "' is not a valid " + kind + " value for field '" + DisplayLabel() + "'");
}

void TField::AccessError(const std::string& typeName) const {
    throw EDatabaseError("Cannot access field '" + DisplayLabel() + "' as type " + typeName);
}

std::string TField::GetAsString() const {
    const TFieldValue* v = Value();
    if (v == nullptr) return "";
    switch (v->Kind) {
        case TFieldValue::fvNull: return "";
        case TFieldValue::fvInteger: return std::to_string(v->Integer);
        case TFieldValue::fvFloat: return FloatToStr(v->Float);
        case TFieldValue::fvBytes: return BytesToText(*v->Bytes);
    }
    return "";
}

void TField::SetAsString(const std::string& value) { SetValue(TFieldValue::FromBytes(TextToBytes(value))); }

int64_t TField::GetAsInteger() const {
    const TFieldValue* v = Value();
    if (v == nullptr || v->IsNull()) return 0;
    if (v->Kind == TFieldValue::fvInteger) return v->Integer;
    if (v->Kind == TFieldValue::fvFloat) {
        // The bound of 9.2e18 lies just inside the 64-bit limit of about 9.223e18, so the
        // conversion below cannot overflow. A stored 1e300 or NaN raises instead.
        if (!FitsInteger(v->Float)) ConversionError(FloatToStr(v->Float), "integer");
        return TVariant(v->Float).AsInteger();
    }
    int64_t result = 0;
    // Only stored text gets this far. "42" gives 42, while "abc" and an empty text that is not
    // null raise if they do not parse.
    const std::string text = GetAsString();
    if (!TryStrToInt64(text, result)) ConversionError(text, "integer");
    return result;
}

// Goes through text, whereas the numeric classes send SetAsString to their number setter. A class
// that reverses the direction like that must override the number setter too, or the two would call
// each other without end.
void TField::SetAsInteger(int64_t value) { SetAsString(std::to_string(value)); }

double TField::GetAsFloat() const {
    const TFieldValue* v = Value();
    if (v == nullptr || v->IsNull()) return 0;
    if (v->Kind == TFieldValue::fvInteger) return static_cast<double>(v->Integer);
    if (v->Kind == TFieldValue::fvFloat) return v->Float;
    double result = 0;
    const std::string text = GetAsString();
    if (!TryStrToFloat(text, result)) ConversionError(text, "floating point");
    return result;
}

void TField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

TVariant TField::GetAsVariant() const {
    const TFieldValue* v = Value();
    if (v == nullptr || v->IsNull()) return TVariant();
    if (v->Kind == TFieldValue::fvInteger) return TVariant(v->Integer);
    if (v->Kind == TFieldValue::fvFloat) return TVariant(v->Float);
    return TVariant(GetAsString());
}

void TField::SetVarValue(const TVariant& value) {
    switch (value.VarType()) {
        case varInteger: SetAsInteger(value.AsInteger()); break;
        case varDouble: SetAsFloat(value.AsFloat()); break;
        // Null never arrives from SetAsVariant, which clears the field first; whatever is neither
        // integer nor double is written as text.
        default: SetAsString(value.AsString()); break;
    }
}

void TField::SetAsVariant(const TVariant& value) {
    if (value.IsNull()) Clear();
    else SetVarValue(value);
}

bool TField::GetIsNull() const {
    const TFieldValue* v = Value();
    // Without a current record the field counts as null, so callers need no separate test for an
    // empty dataset.
    return v == nullptr || v->IsNull();
}

std::string TField::GetText(bool) const { return GetAsString(); }

void TField::SetText(const std::string& value) { SetAsString(value); }

void TField::Clear() { SetValue(TFieldValue::Null()); }

bool TField::IsValidChar(char) const { return true; }

void TField::SetFieldType(TFieldType type) { FDataType = type; }

// ---- TStringField ----

TStringField::TStringField(TComponent* owner) : TField(owner) { SetDataType(ftString); }

void TStringField::SetAsString(const std::string& value) { SetValue(TFieldValue::FromBytes(TextToBytes(value))); }

// ---- TIntegerField ----

TIntegerField::TIntegerField(TComponent* owner) : TField(owner) { SetDataType(ftInteger); }

// Judges one character at a time, so "1-2" can still be typed; SetAsString checks the text as a
// whole.
bool TIntegerField::IsValidChar(char c) const { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

std::string TIntegerField::GetAsString() const {
    // Text that another program stored in the column is shown as it is, not refused.
    const TFieldValue* v = Value();
    // Text must leave by this branch for another reason as well: TField::GetAsInteger parses what
    // GetAsString returns, so calling GetAsInteger for text from here could lead straight back.
    if (v == nullptr || v->IsNull() || v->Kind == TFieldValue::fvBytes) return TField::GetAsString();
    // So is a real number no integer can hold (1e300, NaN).
    if (v->Kind == TFieldValue::fvFloat && !FitsInteger(v->Float)) return TField::GetAsString();
    return std::to_string(GetAsInteger());
}

void TIntegerField::SetAsString(const std::string& value) {
    // Emptying the control stores null, not 0 and not an error.
    if (value.empty()) {
        Clear();
        return;
    }
    int64_t v = 0;
    // A refused text raises before anything is written, so the record keeps its value.
    if (!TryStrToInt64(value, v)) ConversionError(value, "integer");
    SetAsInteger(v);
}

int64_t TIntegerField::GetAsInteger() const { return TField::GetAsInteger(); }

void TIntegerField::SetAsInteger(int64_t value) {
    TFieldValue v;
    v.Kind = TFieldValue::fvInteger;
    v.Integer = value;
    SetValue(v);
}

// Read through the integer, so a stored real loses its fraction here just as it does in the
// field's text.
double TIntegerField::GetAsFloat() const { return static_cast<double>(GetAsInteger()); }

void TIntegerField::SetAsFloat(double value) { SetAsInteger(TVariant(value).AsInteger()); }

// Keeps null apart from 0, which GetAsInteger alone would return for both.
TVariant TIntegerField::GetAsVariant() const { return IsNull() ? TVariant() : TVariant(GetAsInteger()); }

void TIntegerField::SetVarValue(const TVariant& value) {
    // Strings take the text route so that an empty one clears the field and a bad one raises this
    // field's own error.
    if (value.VarType() == varString) SetAsString(value.AsString());
    else SetAsInteger(value.AsInteger());
}

// ---- TFloatField ----

TFloatField::TFloatField(TComponent* owner) : TField(owner) { SetDataType(ftFloat); }

bool TFloatField::IsValidChar(char c) const {
    // The point and the exponent letters let "1.5e-3" be typed; their order is checked only when
    // the text is set.
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

std::string TFloatField::GetAsString() const {
    const TFieldValue* v = Value();
    // As in the integer field, text from another program is shown unparsed, which also keeps
    // GetAsFloat from calling back here.
    if (v == nullptr || v->IsNull() || v->Kind == TFieldValue::fvBytes) return TField::GetAsString();
    return FloatToStr(GetAsFloat());
}

void TFloatField::SetAsString(const std::string& value) {
    // An empty text becomes null here too, so a cleared control does not store 0.
    if (value.empty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!TryStrToFloat(value, v)) ConversionError(value, "floating point");
    SetAsFloat(v);
}

int64_t TFloatField::GetAsInteger() const { return TVariant(GetAsFloat()).AsInteger(); }

void TFloatField::SetAsInteger(int64_t value) { SetAsFloat(static_cast<double>(value)); }

double TFloatField::GetAsFloat() const { return TField::GetAsFloat(); }

void TFloatField::SetAsFloat(double value) {
    // Infinity and NaN are refused on writing only; one already in the database can still be read
    // and shown.
    if (!std::isfinite(value)) ConversionError(FloatToStr(value), "floating point");
    TFieldValue v;
    v.Kind = TFieldValue::fvFloat;
    v.Float = value;
    SetValue(v);
}

// Tests for null first, since GetAsFloat answers 0 for it.
TVariant TFloatField::GetAsVariant() const { return IsNull() ? TVariant() : TVariant(GetAsFloat()); }

void TFloatField::SetVarValue(const TVariant& value) {
    if (value.VarType() == varString) SetAsString(value.AsString());
    else SetAsFloat(value.AsFloat());
}

}  // namespace vcl
