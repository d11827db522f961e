/*
 * Keeps child widgets on the window of the form being designed: an icon for each component that
 * shows as one, and eight small squares around the selected control. Sync matches the icons to the
 * form's component list, and Mark then frames the selected icon or puts the squares in place, so
 * Sync has to come first. The widgets are held in QPointers because Qt deletes them together with
 * the form's window. ComponentAt and HandleAt lead back from a widget under the mouse to the
 * component or square it stands for.
 */
#include "DesignSurface.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "PalettePicture.h"
#include "vclui/Controls.h"

namespace designer {

namespace {

// Four pixels less than the distance between icon columns in TDesignForm::FreeIconPlace, so names
// in neighbouring columns do not touch.
constexpr int kCaptionWidth = 76;

// A component that is not a control, as the designer shows it: a raised box with its
// palette bitmap (or its class name's first letters) and its name under the box.
class TComponentIcon : public QWidget {
public:
    TComponentIcon(QWidget* Parent, vcl::TComponent& Component, QImage Bitmap)
        : QWidget(Parent), FComponent(Component), FBitmap(std::move(Bitmap)) {}

    vcl::TComponent& Component() const { return FComponent; }
    void SetSelected(bool Value) {
        // Mark calls this on all icons, so only those whose state changes are repainted.
        if (FSelected == Value) return;
        FSelected = Value;
        update();
    }
    // Follows the component's name and design position.
    void Follow() {
        const QString name = QString::fromStdString(FComponent.Name());
        if (name != FName) {
            FName = name;
            setObjectName("icon-" + name);
            setToolTip(name + ": " + QString::fromStdString(FComponent.ClassName()));
            update();
        }
        // A name measuring 20 pixels gives the box's width of 28, one of 50 gives 52, and one of
        // 120 is held at 76.
        const QFontMetrics metrics(font());
        // A long name is cut short under the icon; the tool tip has it whole.
        const int width = std::clamp(metrics.horizontalAdvance(FName) + 2, TDesignSurface::kIconSize, kCaptionWidth);
        const vcl::TDesignPosition at = FComponent.DesignPosition();
        setGeometry(at.Left, at.Top, width, TDesignSurface::kIconSize + metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box(0, 0, TDesignSurface::kIconSize, TDesignSurface::kIconSize);
        painter.fillRect(box, palette().button());
        painter.setPen(palette().light().color());
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(palette().dark().color());
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
        if (!FBitmap.isNull()) {
            // For a bitmap 24 pixels wide, the box's centre is 13 and the offset 11, so it covers
            // pixels 2 to 25 and leaves two free on either side.
            painter.drawImage(box.center() - QPoint(FBitmap.width() / 2 - 1, FBitmap.height() / 2 - 1), FBitmap);
        } else {
            // No bitmap: the capitals of the class name without its T (DS for TDataSource).
            QString letters;
            // At most three capitals are taken: TAbcDefGhiJkl would show ADG.
            const QString className = QString::fromStdString(FComponent.ClassName()).mid(1);
            for (const QChar c : className)
                if (c.isUpper() && letters.size() < 3) letters += c;
            painter.setPen(palette().buttonText().color());
            painter.drawText(box, Qt::AlignCenter, letters);
        }
        if (FSelected) {
            painter.setPen(QPen(palette().highlight().color(), 2));
            // Drawn one pixel in, because a pen two pixels wide straddles the outline and would be
            // cut off at the widget's edge.
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
        painter.setPen(palette().windowText().color());
        const QString caption = painter.fontMetrics().elidedText(FName, Qt::ElideRight, width());
        painter.drawText(QRect(0, box.bottom() + 1, width(), height() - box.height()), Qt::AlignLeft | Qt::AlignTop,
                         caption);
    }

private:
    vcl::TComponent& FComponent;
    QImage FBitmap;
    QString FName;
    bool FSelected = false;
};

}  // namespace

// Makes no widgets, so the form need not have a window yet.
TDesignSurface::TDesignSurface(TDesignForm& Form, const TEnvironment& Environment)
    : FForm(Form), FEnvironment(Environment) {}

// The form's window can outlive this object, as in TDesignForm::SavePicture, so the widgets are
// deleted here. Those that already went with the window read as null, and deleting null does
// nothing.
TDesignSurface::~TDesignSurface() {
    for (auto& [component, icon] : FIcons) delete icon.data();
    ClearHandles();
}

QWidget* TDesignSurface::FormWidget() const {
    vcl::TForm& form = FForm.Form();
    return form.HandleAllocated() ? form.Handle() : nullptr;
}

void TDesignSurface::Sync() {
    QWidget* surface = FormWidget();
    // FSurface turns null when its window is destroyed, so a new window is noticed even if it has
    // the old one's address.
    if (surface != FSurface) {
        // Another form: the old icons went with its window or go now.
        for (auto& [component, icon] : FIcons) delete icon.data();
        FIcons.clear();
        ClearHandles();
        FSurface = surface;
    }
    if (surface == nullptr) return;
    vcl::TForm& form = FForm.Form();
    // Icons still wanted move from FIcons to this map and keep their widgets. SetBounds syncs at
    // each step of a drag, and a new widget under the mouse would lose Qt's mouse grab.
    std::map<const vcl::TComponent*, QPointer<QWidget>> kept;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        vcl::TComponent& component = *form.Components(i);
        if (!FForm.ShownAsIcon(component)) continue;
        auto found = FIcons.find(&component);
        QPointer<QWidget> icon;
        if (found != FIcons.end() && found->second != nullptr) {
            icon = found->second;
            FIcons.erase(found);
        } else {
            // A class that is not on the palette gets a null image, and its icon then draws
            // letters.
            const TPaletteEntry* entry = FEnvironment.FindEntry(component.ClassName());
            icon = new TComponentIcon(surface, component,
                                      entry != nullptr ? PaletteIcon(FEnvironment.PaletteBitmap(*entry)) : QImage());
        }
        static_cast<TComponentIcon*>(icon.data())->Follow();
        // A child made after its parent was shown stays hidden until it is shown itself. Raising
        // keeps the icon above controls added later.
        icon->show();
        icon->raise();
        kept.emplace(&component, icon);
    }
    // What is left belonged to components that are gone.
    for (auto& [component, icon] : FIcons) delete icon.data();
    FIcons = std::move(kept);
}

void TDesignSurface::ClearHandles() {
    for (QPointer<QWidget>& handle : FHandles) {
        delete handle.data();
        handle = nullptr;
    }
}

void TDesignSurface::Mark(vcl::TComponent* Component) {
    for (auto& [component, icon] : FIcons)
        if (icon != nullptr) static_cast<TComponentIcon*>(icon.data())->SetSelected(component == Component);
    // Only a control with a window of its own gets handles. A null Component fails the cast and
    // clears them.
    auto* control = dynamic_cast<vcl::TWinControl*>(Component);
    if (control == nullptr || control == &FForm.Form() || !control->HandleAllocated() ||
        control->Handle()->parentWidget() == nullptr) {
        ClearHandles();
        return;
    }
    QWidget* parent = control->Handle()->parentWidget();
    // The geometry is relative to the parent, and the handles become siblings of the control, so
    // its edges do not clip them.
    const QRect r = control->Handle()->geometry();
    const int size = 7;
    // The order here and in the cursor shapes below must be that of TGrabHandle, as HandleAt turns
    // the index into that type.
    const QPoint centres[ghNone] = {
        r.topLeft(),     {r.center().x(), r.top()},    r.topRight(),   {r.right(), r.center().y()},
        r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
    for (int i = 0; i < ghNone; ++i) {
        QPointer<QWidget>& handle = FHandles[i];
        // Handles are reused under the same parent, so the one being dragged is not deleted under
        // the mouse.
        if (handle == nullptr || handle->parentWidget() != parent) {
            delete handle.data();
            handle = new QWidget(parent);
            handle->setObjectName(QString("handle-%1").arg(i));
            handle->setAutoFillBackground(true);
            QPalette colours = handle->palette();
            colours.setColor(QPalette::Window, Qt::black);
            handle->setPalette(colours);
            static const Qt::CursorShape shapes[ghNone] = {
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            handle->setCursor(shapes[i]);
        }
        // With size 7, a centre at 100 covers pixels 97 to 103.
        handle->setGeometry(centres[i].x() - size / 2, centres[i].y() - size / 2, size, size);
        handle->show();
        handle->raise();
    }
}

// Icons are tried first: they lie directly on the form's window, so the walk up through the
// parents would give the form.
vcl::TComponent* TDesignSurface::ComponentAt(QWidget* Widget) const {
    vcl::TForm& form = FForm.Form();
    for (const auto& [component, icon] : FIcons)
        if (icon != nullptr && (icon == Widget || icon->isAncestorOf(Widget)))
            return const_cast<vcl::TComponent*>(component);
    // The innermost control: the nearest window up from the widget that is a control's.
    for (QWidget* w = Widget; w != nullptr && w != FSurface; w = w->parentWidget())
        for (int i = 0; i < form.ComponentCount(); ++i) {
            auto* control = dynamic_cast<vcl::TWinControl*>(form.Components(i));
            if (control != nullptr && control->HandleAllocated() && control->Handle() == w) return control;
        }
    return &form;
}

TGrabHandle TDesignSurface::HandleAt(QWidget* Widget) const {
    // Cleared slots are skipped, so a null Widget gives ghNone and not the first empty handle.
    for (int i = 0; i < ghNone; ++i)
        if (FHandles[i] != nullptr && FHandles[i] == Widget) return static_cast<TGrabHandle>(i);
    return ghNone;
}

QWidget* TDesignSurface::Icon(const vcl::TComponent* Component) const {
    auto found = FIcons.find(Component);
    return found != FIcons.end() ? found->second.data() : nullptr;
}

QWidget* TDesignSurface::Handle(TGrabHandle Which) const { return Which < ghNone ? FHandles[Which].data() : nullptr; }

// A control's rectangle is relative to its parent. An icon's covers the box only, without the name
// below it.
QRect TDesignSurface::Bounds(vcl::TComponent& Component) {
    if (auto* control = dynamic_cast<vcl::TControl*>(&Component))
        return QRect(control->Left(), control->Top(), control->Width(), control->Height());
    const vcl::TDesignPosition at = Component.DesignPosition();
    return QRect(at.Left, at.Top, kIconSize, kIconSize);
}

void TDesignSurface::SetBounds(vcl::TComponent& Component, const QRect& Bounds) {
    if (auto* control = dynamic_cast<vcl::TControl*>(&Component)) {
        control->SetBounds(Bounds.left(), Bounds.top(), Bounds.width(), Bounds.height());
    } else {
        // Width and height are ignored here. Sync then moves the icon to the new position; handles
        // around a control move only when the caller calls Mark.
        Component.SetDesignPosition({Bounds.left(), Bounds.top()});
        Sync();
    }
}

}  // namespace designer
