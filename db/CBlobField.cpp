#include "db/CBlobField.h"

#include "core/Brevix.h"
#include "db/CBlobStream.h"
#include "vcl/Strings.h"
#include "vclui/Bitmap.h"
#include "vclui/Picture.h"

namespace brevix {

TCBlobField::TCBlobField(vcl::TComponent* owner) : vcl::TBlobField(owner) { SetDataType(vcl::ftBlob); }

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
    TCBlobStream stream(const_cast<TCBlobField*>(this), vcl::bmRead);
    std::string value(static_cast<size_t>(stream.Size()), '\0');
    if (!value.empty()) stream.ReadBuffer(value.data(), static_cast<int64_t>(value.size()));
    stream.Close();
    return value;
}

void TCBlobField::SetAsString(const std::string& Value) {
    TCBlobStream stream(this, vcl::bmWrite);
    // Written even when empty: with a key an empty value is still stored locked.
    if (stream.Write(Value.data(), static_cast<int64_t>(Value.size())) != static_cast<int64_t>(Value.size()))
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
    } else if (const auto* picture = dynamic_cast<const vcl::TPicture*>(&Source);
               picture != nullptr && dynamic_cast<const vcl::TBitmap*>(picture->Graphic()) != nullptr) {
        LoadBitmap(*static_cast<const vcl::TBitmap*>(picture->Graphic()));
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

TCMemoField::TCMemoField(vcl::TComponent* owner) : TCBlobField(owner) {
    SetDataType(vcl::ftMemo);
    SetTransliterate(true);
}

TCGraphicField::TCGraphicField(vcl::TComponent* owner) : TCBlobField(owner) { SetDataType(vcl::ftGraphic); }

}  // namespace brevix
