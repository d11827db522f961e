// What the designer puts on the form being designed besides the form's own controls: an
// icon for every component that is not a control, at its design position, and the grab
// handles around the selected control. It tells which component a widget of the form
// stands for, so that clicks and drags reach the component.
#pragma once

#include <map>
#include <string>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "DesignForm.h"
#include "Environment.h"

namespace designer {

// The eight grab handles, clockwise from the top-left corner.
enum TGrabHandle { ghTopLeft, ghTop, ghTopRight, ghRight, ghBottomRight, ghBottom, ghBottomLeft, ghLeft, ghNone };

class TDesignSurface {
public:
    TDesignSurface(TDesignForm& Form, const TEnvironment& Environment);
    ~TDesignSurface();
    TDesignSurface(const TDesignSurface&) = delete;
    TDesignSurface& operator=(const TDesignSurface&) = delete;

    // Brings the icons in line with the form: one per component that is not a control
    // (and is not kept inside another component, as a dataset keeps its fields), placed at
    // its design position and showing its name.
    void Sync();
    // Marks the selected component: handles around a control, a frame around an icon;
    // nothing for the form itself.
    void Mark(vcl::TComponent* Component);

    // The component a widget of the form shows: an icon's component, the innermost control
    // the widget belongs to, or the form.
    vcl::TComponent* ComponentAt(QWidget* Widget) const;
    // The grab handle the widget is (ghNone for any other widget).
    TGrabHandle HandleAt(QWidget* Widget) const;

    // The icon of a component (nullptr for controls and unknown components).
    QWidget* Icon(const vcl::TComponent* Component) const;
    QWidget* Handle(TGrabHandle Which) const;

    // The bounds of a component on the form as a drag changes them: a control's bounds, or
    // the icon's box at the design position.
    static QRect Bounds(vcl::TComponent& Component);
    // Gives the component new bounds (a component that is not a control only moves).
    void SetBounds(vcl::TComponent& Component, const QRect& Bounds);

    // The size of the box an icon draws.
    static constexpr int kIconSize = 28;

private:
    QWidget* FormWidget() const;
    void ClearHandles();

    TDesignForm& FForm;
    const TEnvironment& FEnvironment;
    QPointer<QWidget> FSurface;  // the form window the icons were made on
    std::map<const vcl::TComponent*, QPointer<QWidget>> FIcons;
    QPointer<QWidget> FHandles[ghNone];
};

}  // namespace designer
