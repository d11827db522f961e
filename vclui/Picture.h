// TPicture: holds one graphic of any registered class, and knows the graphic classes by
// name and by file extension.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vclui/Export.h"
#include "vclui/Graphics.h"

namespace vcl {

class TBitmap;
class TIcon;

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct VCLUI_API TGraphicFileFormat {
    std::string Extension;  // lower case, without the dot
    std::string Description;
    std::string ClassName;
};

class VCLUI_API TPicture : public TPersistent {
public:
    VCL_CLASS_INFO
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic held, or nullptr.
    TGraphic* Graphic() const { return FGraphic.get(); }
    // Holds a copy of Value (a new graphic of its class); nullptr empties the picture.
    void SetGraphic(const TGraphic* Value);
    // The picture's bitmap; a picture holding anything else is first made to hold a new,
    // empty bitmap.
    TBitmap* Bitmap();
    void SetBitmap(const TBitmap* Value);
    // The picture's icon, made as Bitmap makes its bitmap.
    TIcon* Icon();

    int Width() const;
    int Height() const;

    // Copies a picture or a graphic; other sources fill the picture themselves (a field,
    // the clipboard) or raise EConvertError.
    void Assign(const TPersistent& Source) override;

    // Loads a file through the graphic class registered for its extension; raises
    // EInvalidGraphic for an unknown extension. The picture is unchanged on failure.
    void LoadFromFile(const std::string& FileName);
    // Saves the graphic in its own format; nothing for an empty picture.
    void SaveToFile(const std::string& FileName) const;

    // Raised after the graphic is replaced or changes.
    TNotifyEvent OnChange;

    // The registry of graphic classes. TBitmap ("bmp"), TIcon ("ico") and TRasterImage
    // ("png", "jpg", "jpeg", "gif") are registered from the start; registering a class name again replaces its factory.
    static void RegisterGraphicClass(const std::string& ClassName, TGraphicFactory Factory);
    static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                   const std::string& ClassName);
    static void UnregisterGraphicClass(const std::string& ClassName);
    // A new graphic of a registered class, or nullptr.
    static std::unique_ptr<TGraphic> CreateGraphic(const std::string& ClassName);
    static std::vector<TGraphicFileFormat> FileFormats();

    template <class G>
    static void RegisterFileFormat(const std::string& Extension, const std::string& Description) {
        const std::string name = G::StaticClassInfo().ClassName();
        RegisterGraphicClass(name, [] { return std::make_unique<G>(); });
        RegisterFileFormat(Extension, Description, name);
    }

protected:
    // Fills a graphic: a bitmap from a picture holding one, any graphic from a picture
    // holding one of its class.
    void AssignTo(TPersistent& Dest) const override;
    void Changed();

private:
    void Hold(std::unique_ptr<TGraphic> Graphic);
    std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace vcl
