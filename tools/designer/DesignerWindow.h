// The designer window: the palette, the component list and the property list of the
// form being designed, which shows in a window of its own as the form will look.
//
// Dropping: pick a component on the palette; a control is placed where the form is then
// clicked, any other component at once as an icon on the form. Clicking a control or an
// icon selects it; dragging it moves it, and dragging a grab handle of the selected
// control resizes it, the property list following.
// Properties are edited in place: text for strings and numbers, a choice for booleans,
// enumerations and references to components of the form, a choice or typed text for
// colours, cursors and a data-aware control's column. Events list their handler names.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <QMainWindow>

#include "DesignForm.h"
#include "DesignSurface.h"
#include "Environment.h"
#include "PropertyText.h"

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
    // The events of the selected component with their handler names.
    QTableWidget* EventList() const { return FEvents; }
    const TDesignSurface& Surface() const { return FSurface; }
    void Save();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Pick(const TPaletteEntry& Entry);
    void PlaceAt(int X, int Y);
    void RefreshComponents();
    void RefreshProperties();
    void FillList(QTableWidget* List, const std::vector<TPropertyRow>& Rows);
    QStringList Choices(const TPropertyRow& Row, bool& Typed) const;
    void Apply(vcl::TComponent* Target, const std::string& Property, const std::string& Value);
    bool OnForm(QObject* Object) const;
    bool OnFormNow(vcl::TComponent* Component) const;
    void Press(QWidget* Widget, QPoint Global);
    void Drag(QPoint Global);
    // Shows the selected component's bounds in the property list while a drag changes them.
    void ShowBounds();

    TEnvironment& FEnvironment;
    TDesignForm& FForm;
    std::string FFormFile;
    std::string FArmed;
    vcl::TComponent* FSelected = nullptr;
    QComboBox* FComponents = nullptr;
    QTableWidget* FProperties = nullptr;
    QTableWidget* FEvents = nullptr;
    QLabel* FStatus = nullptr;
    bool FRefreshing = false;
    TDesignSurface FSurface;
    // A move (Handle ghNone) or a resize under way: where it started and from what bounds.
    struct TDrag {
        vcl::TComponent* Target;
        TGrabHandle Handle;
        QPoint Start;
        QRect Bounds;
    };
    std::optional<TDrag> FDrag;
};

// Shows the windows and runs until the user closes the designer; returns the exit status.
int RunDesignerWindow(TEnvironment& Environment, TDesignForm& Form, const std::string& FormFile);

}  // namespace designer
