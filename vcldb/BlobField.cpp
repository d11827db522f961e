/*
 * Moves whole blob values between fields and strings, streams, files, string lists and other
 * objects. Content mostly passes through a short-lived TBlobStream: a read opens one with bmRead,
 * while a write fills one opened with bmWrite and then calls Close, the step that puts the value
 * into the record. Copying from another blob field goes round the stream and sets the field value
 * directly. Two process-wide handler lists serve the classes that Assign and AssignTo do not
 * handle themselves.
 */
#include "vcldb/BlobField.h"

#include <vector>

#include "vcl/Strings.h"
#include "vcldb/BlobStream.h"
#include "vcldb/DataSet.h"

namespace vcl {

namespace {

// The list is built on first use, so another source file can register a handler from a static
// initialiser whatever order the files are initialised in.
std::vector<TBlobField::TAssignFromHandler>& AssignFromHandlers() {
    static std::vector<TBlobField::TAssignFromHandler> handlers;
    return handlers;
}

std::vector<TBlobField::TAssignToHandler>& AssignToHandlers() {
    static std::vector<TBlobField::TAssignToHandler> handlers;
    return handlers;
}

}  // namespace

void TBlobField::RegisterAssignFrom(TAssignFromHandler handler) { AssignFromHandlers().push_back(std::move(handler)); }

void TBlobField::RegisterAssignTo(TAssignToHandler handler) { AssignToHandlers().push_back(std::move(handler)); }

TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataType(ftBlob); }

void TBlobField::SetFieldType(TFieldType type) {
    if (IsBlobType(type)) TField::SetFieldType(type);
}

std::string TBlobField::GetAsString() const {
    // The size is taken after any decoding: with code page 1252 and Transliterate on, one stored
    // byte 0x80 gives a string of 3 bytes. The stream wants a non-const field, hence the cast;
    // bmRead refuses writes.
    TBlobStream stream(const_cast<TBlobField*>(this), bmRead);
    std::string value(static_cast<size_t>(stream.Size()), '\0');
    if (!value.empty()) stream.ReadBuffer(value.data(), static_cast<int64_t>(value.size()));
    return value;
}

void TBlobField::SetAsString(const std::string& value) {
    TBlobStream stream(this, bmWrite);
    stream.WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
    stream.Close();
}

TVariant TBlobField::GetAsVariant() const { return TVariant(GetAsString()); }

void TBlobField::SetVarValue(const TVariant& value) { SetAsString(value.AsString()); }

std::string TBlobField::GetText(bool) const {
    std::string label = FieldTypeLabel(DataType());
    // A value present shows in capitals, an empty one does not.
    if (!IsNull())
        for (char& c : label) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return "(" + label + ")";
}

void TBlobField::SetText(const std::string& value) { SetAsString(value); }

int64_t TBlobField::GetBlobSize() const {
    TBlobStream stream(const_cast<TBlobField*>(this), bmRead);
    return stream.Size();
}

void TBlobField::Clear() {
    // Opening with bmWrite already counts as writing, so Close stores NULL though no byte was
    // sent.
    TBlobStream stream(this, bmWrite);
    stream.Close();
}

void TBlobField::LoadFromStream(TStream& source) {
    TBlobStream stream(this, bmWrite);
    // An empty source skips the copy, but Close still runs and replaces the old value with NULL.
    if (source.Size() > 0) stream.CopyFrom(source, 0);
    stream.Close();
}

void TBlobField::SaveToStream(TStream& dest) {
    TBlobStream stream(this, bmRead);
    if (stream.Size() > 0) dest.CopyFrom(stream, 0);
}

void TBlobField::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

void TBlobField::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

void TBlobField::Assign(const TPersistent& source) {
    if (const auto* blob = dynamic_cast<const TBlobField*>(&source)) {
        // The stored bytes as they are: no translation and no derived field's conversion.
        const TFieldValue* value = blob->Value();
        if (value != nullptr && value->Kind == TFieldValue::fvBytes && !value->Deferred) {
            SetValue(*value);
            return;
        }
        TDataSet* other = blob->DataSet();
        if (value == nullptr || value->IsNull() || other == nullptr) {
            SetValue(TFieldValue::Null());
            return;
        }
        TFieldValue copy;
        copy.Kind = TFieldValue::fvBytes;
        // Reached when the source's value is deferred or not held as bytes; its dataset then
        // supplies them. An empty result becomes NULL, as it does when a stream is closed.
        copy.Bytes = other->BlobBytes(*blob);
        SetValue(copy.Bytes->empty() ? TFieldValue::Null() : copy);
        return;
    }
    if (const auto* strings = dynamic_cast<const TStrings*>(&source)) {
        TBlobStream stream(this, bmWrite);
        strings->SaveToStream(stream);
        stream.Close();
        return;
    }
    const auto& handlers = AssignFromHandlers();
    // Walking backwards lets a later registration take over a kind of object from an earlier one;
    // the first handler to return true ends the search.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if ((*it)(*this, source)) return;
    TField::Assign(source);
}

void TBlobField::AssignTo(TPersistent& dest) const {
    if (auto* strings = dynamic_cast<TStrings*>(&dest)) {
        TBlobStream stream(const_cast<TBlobField*>(this), bmRead);
        strings->LoadFromStream(stream);
        return;
    }
    const auto& handlers = AssignToHandlers();
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if ((*it)(*this, dest)) return;
    TField::AssignTo(dest);
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) {
    SetDataType(ftMemo);
    // Plain blob fields start with translation off; a memo holds text, so it is decoded on reading
    // and encoded on Close.
    SetTransliterate(true);
}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetDataType(ftGraphic); }

}  // namespace vcl
