/*
 * Both directions settle with one shared test whether translation happens here, so whatever is
 * encoded on storing is decoded the same way on reading; other fields' text passes straight
 * through.
 */
#include "db/FieldText.h"

#include "db/CBlobField.h"
#include "vcl/CodePages.h"
#include "vcldb/DataSet.h"

namespace brevix {

namespace {

// A compressed field that translates leaves the code page to whoever gives it text.
const TCBlobField* TranslatedHere(const vcl::TField& Field) {
    // Null, meaning no translation here, covers three cases: another field class, translation
    // switched off, and no dataset to supply a code page.
    const auto* compressed = dynamic_cast<const TCBlobField*>(&Field);
    return compressed != nullptr && compressed->Transliterate() && compressed->DataSet() != nullptr ? compressed
                                                                                                    : nullptr;
}

}  // namespace

std::string FieldText(const vcl::TField& Field) {
    if (const TCBlobField* field = TranslatedHere(Field))
        return vcl::DecodeText(field->AsString(), field->DataSet()->CodePage());
    return Field.AsString();
}

void SetFieldText(vcl::TField& Field, const std::string& Text) {
    if (const TCBlobField* field = TranslatedHere(Field)) {
        std::string stored, problem;
        // Encoding goes into a local string first, so the throw comes before the field is touched.
        if (!vcl::EncodeText(vcl::ToCrLf(Text), field->DataSet()->CodePage(), stored, problem))
            throw vcl::EDatabaseError("Field '" + Field.DisplayLabel() + "' cannot store this text: " + problem);
        Field.SetAsString(stored);
        return;
    }
    Field.SetAsString(Text);
}

}  // namespace brevix
