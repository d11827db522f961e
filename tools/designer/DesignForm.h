// A form in design state: components dropped from the palette, their properties set,
// the form saved to and read from its form file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QPoint>

#include "Environment.h"
#include "vclui/Forms.h"

namespace designer {

class TDesignForm {
public:
    explicit TDesignForm(const TEnvironment& Environment);
    ~TDesignForm();
    TDesignForm(const TDesignForm&) = delete;
    TDesignForm& operator=(const TDesignForm&) = delete;

    // Starts an empty form named Name.
    void New(const std::string& Name);
    // Reads a form file; its classes must be known (installed packages and the
    // designer's own). The form's components are in design state while they load; its
    // handler names are kept without code. Icons never placed get free places.
    void Open(const std::string& FileName);
    void Save(const std::string& FileName);
    // Draws the form as the designer shows it into a PNG file.
    void SavePicture(const std::string& FileName);

    vcl::TForm& Form() { return *FForm; }

    // Drops a component of a palette class: a control goes onto the form at At (8, 8 when
    // not given); any other component gets At as its design position, where its icon
    // shows (the first free place in the rows of icons when not given). An empty Name
    // gives the next free one (CDBMemo1, CDBMemo2, ...).
    vcl::TComponent& Place(const std::string& ClassName, const std::string& Name,
                           std::optional<QPoint> At = std::nullopt);
    // The first place in rows of icons from the top left that no icon takes.
    QPoint FreeIconPlace() const;
    vcl::TComponent& Find(const std::string& Name) const;
    // Sets a published property from text (see SetPropertyText). A control whose text is
    // its name keeps showing its name when it is renamed, as the platform does at design
    // time. A DataField that is no column of the linked table is refused (see
    // CheckDataField).
    void Set(const std::string& Component, const std::string& Property, const std::string& Value);
    void Set(vcl::TComponent& Component, const std::string& Property, const std::string& Value);
    // Removes a component from the form.
    void Delete(const std::string& Name);

    std::string UniqueName(const vcl::TClassInfo& Class) const;
    // Whether the component shows as an icon on the form: it is no control, has a name and
    // is not kept inside another component (as a dataset keeps its fields).
    bool ShownAsIcon(vcl::TComponent& Component) const;

private:
    const TEnvironment& FEnvironment;
    std::unique_ptr<vcl::TForm> FForm;
};

}  // namespace designer
