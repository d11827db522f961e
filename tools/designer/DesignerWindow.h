// The designer window: the palette, the component list and the property list of the
// form being designed, which shows in a window of its own as the form will look.
//
// Dropping: pick a component on the palette; a control is placed where the form is then
// clicked, any other component at once. Clicking a control on the form selects it.
// Properties are edited in place: text for strings and numbers, a choice for booleans,
// enumerations and references to components of the form.
#pragma once

#include <memory>
#include <string>

#include <QMainWindow>

#include "DesignForm.h"
#include "Environment.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace designer {

class TDesignerWindow : public QMainWindow {
public:
    TDesignerWindow(TEnvironment& Environment, TDesignForm& Form, std::string FormFile);
    ~TDesignerWindow() override;

    // The component whose properties are listed.
    vcl::TComponent* Selected() const { return FSelected; }
    void Select(vcl::TComponent* Component);
    // The class the next click on the form places; empty when none is picked.
    const std::string& Armed() const { return FArmed; }
    QTableWidget* PropertyList() const { return FProperties; }
    void Save();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Pick(const TPaletteEntry& Entry);
    void PlaceAt(int X, int Y);
    void RefreshComponents();
    void RefreshProperties();
    void Apply(vcl::TComponent* Target, const std::string& Property, const std::string& Value);
    bool OnForm(QObject* Object) const;
    bool OnFormNow(vcl::TComponent* Component) const;
    vcl::TComponent* ControlAt(QWidget* Widget) const;

    TEnvironment& FEnvironment;
    TDesignForm& FForm;
    std::string FFormFile;
    std::string FArmed;
    vcl::TComponent* FSelected = nullptr;
    QComboBox* FComponents = nullptr;
    QTableWidget* FProperties = nullptr;
    QLabel* FStatus = nullptr;
    bool FRefreshing = false;
};

// Shows the windows and runs until the user closes the designer; returns the exit status.
int RunDesignerWindow(TEnvironment& Environment, TDesignForm& Form, const std::string& FormFile);

}  // namespace designer
