#include "db/CBlobField.h"

#include "core/Brevix.h"
#include "db/CBlobStream.h"
#include "vcl/CodePages.h"
#include "vcl/Strings.h"
#include "vclui/Bitmap.h"
#include "vclui/GraphicBitmaps.h"
#include "vclui/Picture.h"

namespace brevix {

namespace {

// The graphic of a picture, or the source itself when it is a graphic.
const vcl::TGraphic* PictureGraphic(const vcl::TPersistent& Source) {
    if (const auto* picture = dynamic_cast<const vcl::TPicture*>(&Source)) return picture->Graphic();
    return dynamic_cast<const vcl::TGraphic*>(&Source);
}

// 268435456 as "268,435,456".
std::string Grouped(int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

EExpandedSizeExceeded::EExpandedSizeExceeded(const std::string& FieldName, int64_t Declared, int64_t Bound)
    : Exception("Field '" + FieldName + "': the stored value expands to " + Grouped(Declared) +
                " bytes, more than the " + Grouped(Bound) + " allowed") {}

TCBlobField::TCBlobField(vcl::TComponent* owner) : vcl::TBlobField(owner) { SetDataType(vcl::ftBlob); }

TExpandErrorAction TCBlobField::ExpandErrorAction(const vcl::Exception& E) {
    TExpandErrorAction action = eaRaise;
    if (OnExpandError) OnExpandError(*this, E, action);
    return action;
}

void TCBlobField::SetCompressSource(TBrevix* Value) {
    if (Value == FCompressSource) return;
    if (FCompressSource != nullptr) RemoveFreeNotification(FCompressSource);
    FCompressSource = Value;
    if (Value != nullptr) FreeNotification(Value);
}

void TCBlobField::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TBlobField::Notification(component, operation);
    if (operation == vcl::opRemove && component != nullptr && component == FCompressSource) FCompressSource = nullptr;
}

std::string TCBlobField::GetAsString() const {
    // The stream switches Transliterate off while it is open, so it is asked first.
    const bool text = Transliterate();
    TCBlobStream stream(const_cast<TCBlobField*>(this), vcl::bmRead);
    std::string value(static_cast<size_t>(stream.Size()), '\0');
    if (!value.empty()) stream.ReadBuffer(value.data(), static_cast<int64_t>(value.size()));
    stream.Close();
    // Text as a plain memo gives it: the plain bytes decoded from the connection's code page.
    return text ? BytesToText(value) : value;
}

void TCBlobField::SetAsString(const std::string& Value) {
    // Encoded before the stream opens: a character the code page cannot hold stores nothing.
    const std::string plain = Transliterate() ? TextToBytes(vcl::ToCrLf(Value)) : Value;
    TCBlobStream stream(this, vcl::bmWrite);
    // Written even when empty: with a key an empty value is still stored locked.
    if (stream.Write(plain.data(), static_cast<int64_t>(plain.size())) != static_cast<int64_t>(plain.size()))
        throw vcl::EWriteError();
    stream.Close();
}

void TCBlobField::SetText(const std::string&) { AccessError("Text"); }

std::string TCBlobField::GetText(bool displayText) const {
    if (DataType() == vcl::ftMemo || DataType() == vcl::ftFmtMemo) return GetAsString();
    return vcl::TBlobField::GetText(displayText);
}

bool TCBlobField::GetIsNull() const {
    // An edited value is judged by its stored size, so no expansion is needed.
    if (Modified()) {
        vcl::TBlobStream stored(const_cast<TCBlobField*>(this), vcl::bmRead);
        return stored.Size() == 0;
    }
    return vcl::TBlobField::GetIsNull();
}

int64_t TCBlobField::GetBlobSize() const {
    TCBlobStream stream(const_cast<TCBlobField*>(this), vcl::bmRead);
    const int64_t size = stream.Size();
    stream.Close();
    return size;
}

void TCBlobField::Clear() {
    vcl::TBlobStream stored(this, vcl::bmWrite);
    stored.Close();
}

void TCBlobField::LoadFromStream(vcl::TStream& Source) {
    TCBlobStream stream(this, vcl::bmWrite);
    if (Source.Size() > 0) stream.CopyFrom(Source, 0);
    stream.Close();
}

void TCBlobField::SaveToStream(vcl::TStream& Dest) {
    TCBlobStream stream(this, vcl::bmRead);
    if (stream.Size() > 0) Dest.CopyFrom(stream, 0);
    stream.Close();
}

void TCBlobField::CopyPlainValue(const TCBlobField& Source) {
    // The whole plain value is read before this field is opened for writing, so a field
    // assigned to itself keeps its value.
    vcl::TMemoryStream plain;
    const_cast<TCBlobField&>(Source).SaveToStream(plain);
    TCBlobStream stream(this, vcl::bmWrite);
    if (plain.Size() > 0) stream.CopyFrom(plain, 0);
    else stream.Write(nullptr, 0);
    stream.Close();
}

void TCBlobField::Assign(const vcl::TPersistent& Source) {
    if (const auto* field = dynamic_cast<const TCBlobField*>(&Source)) {
        CopyPlainValue(*field);
    } else if (const auto* strings = dynamic_cast<const vcl::TStrings*>(&Source)) {
        TCBlobStream stream(this, vcl::bmWrite);
        strings->SaveToStream(stream);
        stream.Close();
    } else if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(&Source)) {
        LoadBitmap(*bitmap);
    } else if (const vcl::TGraphic* graphic = PictureGraphic(Source); graphic != nullptr && !graphic->Empty()) {
        // An icon or any other picture is stored as a bitmap (with its transparency):
        // a picture column holds nothing else, and clearing it would lose the picture.
        if (const auto* held = dynamic_cast<const vcl::TBitmap*>(graphic)) {
            LoadBitmap(*held);
        } else {
            vcl::TBitmap converted;
            vcl::GraphicToBitmap(*graphic, converted);
            LoadBitmap(converted);
        }
    } else {
        vcl::TBlobField::Assign(Source);
    }
}

void TCBlobField::AssignTo(vcl::TPersistent& Dest) const {
    if (auto* strings = dynamic_cast<vcl::TStrings*>(&Dest)) {
        TCBlobStream stream(const_cast<TCBlobField*>(this), vcl::bmRead);
        strings->LoadFromStream(stream);
        stream.Close();
    } else if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(&Dest)) {
        SaveBitmap(*bitmap);
    } else if (auto* picture = dynamic_cast<vcl::TPicture*>(&Dest)) {
        SaveBitmap(*picture->Bitmap());
    } else {
        vcl::TBlobField::AssignTo(Dest);
    }
}

bool ExpandErrorRaises(vcl::TField* Field, const vcl::Exception& E) {
    auto* compressed = dynamic_cast<TCBlobField*>(Field);
    return compressed == nullptr || compressed->ExpandErrorAction(E) == eaRaise;
}

TCMemoField::TCMemoField(vcl::TComponent* owner) : TCBlobField(owner) {
    SetDataType(vcl::ftMemo);
    SetTransliterate(true);
}

TCGraphicField::TCGraphicField(vcl::TComponent* owner) : TCBlobField(owner) { SetDataType(vcl::ftGraphic); }

}  // namespace brevix
