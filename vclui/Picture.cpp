/*
 * Holds one graphic, reports its changes as the picture's own, and looks up graphic classes in a
 * table shared by all pictures. A file extension leads to a class name in the format list, and the
 * class name leads to a factory in the class map. Replacements of the graphic end in Hold, which
 * takes ownership, connects the change event and notifies.
 */
#include "vclui/Picture.h"

#include <algorithm>
#include <map>

#include "vcl/Properties.h"
#include "vclui/Bitmap.h"
#include "vclui/Icon.h"
#include "vclui/RasterImage.h"

namespace vcl {

namespace {

// The parameter is unsigned char because tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Formats refer to classes by name only, so a format may name a class that has no factory;
// CreateGraphic then returns nullptr.
struct Registry {
    std::map<std::string, TGraphicFactory> Classes;  // by class name
    std::vector<TGraphicFileFormat> Formats;

    Registry() {
        Classes["TBitmap"] = [] { return std::make_unique<TBitmap>(); };
        Classes["TIcon"] = [] { return std::make_unique<TIcon>(); };
        Formats.push_back({"bmp", "Bitmaps", "TBitmap"});
        Formats.push_back({"ico", "Icons", "TIcon"});
        Classes["TRasterImage"] = [] { return std::make_unique<TRasterImage>(); };
        for (const char* extension : {"png", "jpg", "jpeg", "gif"})
            Formats.push_back({extension, "Image files", "TRasterImage"});
    }
};

// Used on the user-interface thread only, like the pictures themselves.
Registry& TheRegistry() {
    // Built on the first call, so static initialisers in other source files can register classes
    // whatever order they run in.
    static Registry registry;
    return registry;
}

}  // namespace

const TClassInfo& TPicture::StaticClassInfo() {
    static const TClassInfo info("TPicture", &TPersistent::StaticClassInfo(), {});
    return info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// The old graphic is destroyed here, so pointers obtained earlier from Graphic, Bitmap or Icon
// become invalid. OnChange is raised for an empty picture too.
void TPicture::Hold(std::unique_ptr<TGraphic> Graphic) {
    FGraphic = std::move(Graphic);
    if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* Value) {
    // Setting the graphic already held keeps pointers to it valid and raises no event. A null
    // Value goes on, so emptying an empty picture still notifies.
    if (Value == FGraphic.get() && Value != nullptr) return;
    if (Value == nullptr) {
        Hold(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> copy = Value->NewInstance();
    // The copy is finished before Hold runs, so an exception here leaves the present graphic in
    // place.
    copy->Assign(*Value);
    Hold(std::move(copy));
}

// Not a plain getter: on a picture holding an icon it discards the icon and raises OnChange. Use
// Graphic to look without changing anything.
TBitmap* TPicture::Bitmap() {
    if (dynamic_cast<TBitmap*>(FGraphic.get()) == nullptr) Hold(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::SetBitmap(const TBitmap* Value) { SetGraphic(Value); }

TIcon* TPicture::Icon() {
    if (dynamic_cast<TIcon*>(FGraphic.get()) == nullptr) Hold(std::make_unique<TIcon>());
    return static_cast<TIcon*>(FGraphic.get());
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::Assign(const TPersistent& Source) {
    if (&Source == this) return;
    if (const auto* picture = dynamic_cast<const TPicture*>(&Source)) {
        // An empty source passes nullptr and so empties this picture.
        SetGraphic(picture->Graphic());
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(&Source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::AssignTo(TPersistent& Dest) const {
    auto* graphic = dynamic_cast<TGraphic*>(&Dest);
    if (graphic == nullptr) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Dest keeps its class; its own Assign decides whether it can take the held graphic.
    if (FGraphic) graphic->Assign(*FGraphic);
    else graphic->Assign(*graphic->NewInstance());  // an empty picture empties the graphic
}

void TPicture::LoadFromFile(const std::string& FileName) {
    const auto slash = FileName.find_last_of('/');
    const auto dot = FileName.find_last_of('.');
    // A dot counts only after the last slash: "/a.b/photo" has no extension, while
    // "/a.b/Photo.PNG" gives "png".
    const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                ? std::string()
                                : Lower(FileName.substr(dot + 1));
    const auto& formats = TheRegistry().Formats;
    const auto format = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.Extension == ext; });
    std::unique_ptr<TGraphic> graphic = format == formats.end() ? nullptr : CreateGraphic(format->ClassName);
    if (!graphic) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    // Reading comes before Hold, which is what preserves the old graphic when the file cannot be
    // loaded.
    graphic->LoadFromFile(FileName);
    Hold(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& FileName) const {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

// Classes and formats may be registered in either order, because names are resolved when a file is
// loaded.
void TPicture::RegisterGraphicClass(const std::string& ClassName, TGraphicFactory Factory) {
    TheRegistry().Classes[ClassName] = std::move(Factory);
}

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                  const std::string& ClassName) {
    auto& formats = TheRegistry().Formats;
    // Stored in the form LoadFromFile searches for: ".PNG" becomes "png".
    const std::string ext = Lower(Extension.starts_with(".") ? Extension.substr(1) : Extension);
    // One entry per extension: the search takes the first match, so an older entry left in the
    // list would hide the new one.
    std::erase_if(formats, [&](const auto& f) { return f.Extension == ext; });
    formats.push_back({ext, Description, ClassName});
}

void TPicture::UnregisterGraphicClass(const std::string& ClassName) {
    TheRegistry().Classes.erase(ClassName);
    // Formats go with their class, so their extensions become unknown again and disappear from
    // FileFormats.
    std::erase_if(TheRegistry().Formats, [&](const auto& f) { return f.ClassName == ClassName; });
}

std::unique_ptr<TGraphic> TPicture::CreateGraphic(const std::string& ClassName) {
    const auto& classes = TheRegistry().Classes;
    const auto found = classes.find(ClassName);
    return found == classes.end() ? nullptr : found->second();
}

// Returns a copy, which later registrations do not alter.
std::vector<TGraphicFileFormat> TPicture::FileFormats() { return TheRegistry().Formats; }

}  // namespace vcl
