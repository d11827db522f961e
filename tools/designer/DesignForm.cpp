#include "DesignForm.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "DataColumns.h"
#include "DesignSurface.h"
#include "PropertyText.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FileRoutines.h"
#include "vcl/FormFiles.h"
#include "vcl/Packages.h"
#include "vclui/Controls.h"

namespace designer {

TDesignForm::TDesignForm(const TEnvironment& Environment) : FEnvironment(Environment) { New("Form1"); }

TDesignForm::~TDesignForm() = default;

void TDesignForm::New(const std::string& Name) {
    FForm.reset();
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetDesigning(true);
    form->SetName(Name);
    form->SetCaption(Name);
    form->SetBounds(0, 0, 480, 360);
    FForm = std::move(form);
}

void TDesignForm::Open(const std::string& FileName) {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetDesigning(true);
    vcl::ReadFormFile(FileName, *form);
    FForm = std::move(form);
    // Components that are no controls and were never placed (a form written by hand) get
    // places of their own, or their icons would all lie on one another at the corner.
    std::vector<vcl::TComponent*> unplaced;
    for (int i = 0; i < FForm->ComponentCount(); ++i) {
        vcl::TComponent* c = FForm->Components(i);
        const vcl::TDesignPosition at = c->DesignPosition();
        if (ShownAsIcon(*c) && at.Left == 0 && at.Top == 0) unplaced.push_back(c);
    }
    // Out of the way while the free places are found, one after the other.
    for (vcl::TComponent* c : unplaced) c->SetDesignPosition({-1000, -1000});
    for (vcl::TComponent* c : unplaced) {
        const QPoint place = FreeIconPlace();
        c->SetDesignPosition({place.x(), place.y()});
    }
}

bool TDesignForm::ShownAsIcon(vcl::TComponent& Component) const {
    if (dynamic_cast<vcl::TControl*>(&Component) != nullptr || Component.Name().empty()) return false;
    vcl::TComponent* parent = Component.GetParentComponent();
    return parent == nullptr || parent == FForm.get();
}

void TDesignForm::Save(const std::string& FileName) { vcl::WriteFormFile(FileName, *FForm); }

void TDesignForm::SavePicture(const std::string& FileName) {
    QWidget* window = FForm->Handle();
    window->show();
    // The components that are no controls show as their icons, as in the designer window.
    TDesignSurface surface(*this, FEnvironment);
    surface.Sync();
    QApplication::processEvents();
    if (!window->grab().save(QString::fromStdString(FileName), "PNG"))
        throw vcl::EComponentError("Cannot write the picture " + FileName);
}

std::string TDesignForm::UniqueName(const vcl::TClassInfo& Class) const {
    std::string base = Class.ClassName();
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
    for (int i = 1;; ++i) {
        const std::string name = base + std::to_string(i);
        if (FForm->FindComponent(name) == nullptr && vcl::CompareText(name, FForm->Name()) != 0) return name;
    }
}

vcl::TComponent& TDesignForm::Place(const std::string& ClassName, const std::string& Name, std::optional<QPoint> At) {
    const TPaletteEntry* entry = FEnvironment.FindEntry(ClassName);
    if (entry == nullptr) throw vcl::EComponentError(ClassName + " is not on the palette");
    // Asked before the new component is on the form.
    const QPoint at =
        At.value_or(entry->Class->InheritsFrom(vcl::TControl::StaticClassInfo()) ? QPoint(8, 8) : FreeIconPlace());
    std::unique_ptr<vcl::TComponent> component(entry->Class->CreateComponent(FForm.get()));
    component->SetName(Name.empty() ? UniqueName(*entry->Class) : Name);
    if (auto* control = dynamic_cast<vcl::TControl*>(component.get())) {
        // A control dropped in the designer shows its name, as the platform gives it on
        // naming at design time.
        if ((control->ControlStyle() & vcl::csSetCaption) != 0 && control->Text().empty())
            control->SetText(control->Name());
        control->SetParent(FForm.get());
        control->SetBounds(at.x(), at.y(), control->Width(), control->Height());
    } else {
        component->SetDesignPosition({at.x(), at.y()});
    }
    return *component.release();
}

QPoint TDesignForm::FreeIconPlace() const {
    // Far enough apart for an icon and the start of its name.
    constexpr int across = 80, down = 56, margin = 8;
    // Where an icon with its name would hide a control that shows something (a container
    // such as a panel shows its controls, which count for it).
    std::vector<QRect> shown;
    for (int c = 0; c < FForm->ComponentCount(); ++c) {
        auto* control = dynamic_cast<const vcl::TControl*>(FForm->Components(c));
        if (control == nullptr || (control->ControlStyle() & vcl::csAcceptsControls) != 0) continue;
        QPoint at(control->Left(), control->Top());
        for (const vcl::TWinControl* p = control->Parent(); p != nullptr && p != FForm.get(); p = p->Parent())
            at += QPoint(p->Left(), p->Top());
        shown.emplace_back(at, QSize(control->Width(), control->Height()));
    }
    const int columns = std::max(1, (FForm->ClientWidth() - margin) / across);
    const int rows = std::max(1, (FForm->ClientHeight() - margin) / down);
    std::optional<QPoint> overControls;
    for (int i = 0;; ++i) {
        const QPoint place(margin + (i % columns) * across, margin + (i / columns) * down);
        bool taken = false;
        for (int c = 0; c < FForm->ComponentCount() && !taken; ++c) {
            vcl::TComponent& other = *FForm->Components(c);
            const vcl::TDesignPosition at = other.DesignPosition();
            taken = ShownAsIcon(other) && std::abs(at.Left - place.x()) < across && std::abs(at.Top - place.y()) < down;
        }
        if (taken) continue;
        const QRect footprint(place, QSize(across - 4, down - 12));
        if (std::none_of(shown.begin(), shown.end(), [&](const QRect& r) { return r.intersects(footprint); }))
            return place;
        // A form full of controls: the first place free of icons, over the controls.
        if (!overControls) overControls = place;
        if (i >= columns * rows) return *overControls;
    }
}

vcl::TComponent& TDesignForm::Find(const std::string& Name) const {
    if (vcl::CompareText(Name, FForm->Name()) == 0) return *FForm;
    vcl::TComponent* c = FForm->FindComponent(Name);
    if (c == nullptr) throw vcl::EComponentError("There is no component named " + Name + " on the form");
    return *c;
}

void TDesignForm::Set(const std::string& Component, const std::string& Property, const std::string& Value) {
    Set(Find(Component), Property, Value);
}

void TDesignForm::Set(vcl::TComponent& Component, const std::string& Property, const std::string& Value) {
    auto* control = dynamic_cast<vcl::TControl*>(&Component);
    const bool renamed = vcl::CompareText(Property, "Name") == 0 && control != nullptr &&
                         (control->ControlStyle() & vcl::csSetCaption) != 0 && control->Text() == Component.Name();
    // A data-aware control would take an unknown column, say so in a box and forget it;
    // the designer refuses it first and leaves the form as it was.
    if (vcl::CompareText(Property, "DataField") == 0) CheckDataField(Component, Value);
    SetPropertyText(Component, *FForm, Property, Value);
    if (renamed) control->SetText(Component.Name());
}

void TDesignForm::Delete(const std::string& Name) {
    vcl::TComponent& c = Find(Name);
    if (&c == FForm.get()) throw vcl::EComponentError("The form itself cannot be deleted");
    delete &c;
}

}  // namespace designer
