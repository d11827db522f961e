#include "DesignForm.h"

#include <algorithm>
#include <cstdlib>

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
    FActiveControl.clear();
}

void TDesignForm::Open(const std::string& FileName) {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetDesigning(true);
    vcl::ReadFormFile(FileName, *form);
    FForm = std::move(form);
    FActiveControl = FForm->ActiveControl() != nullptr ? FForm->ActiveControl()->Name() : std::string();
}

void TDesignForm::RestoreActiveControl() {
    auto* chosen =
        FActiveControl.empty() ? nullptr : dynamic_cast<vcl::TWinControl*>(FForm->FindComponent(FActiveControl));
    if (FForm->ActiveControl() != chosen) FForm->SetActiveControl(chosen);
}

void TDesignForm::Save(const std::string& FileName) {
    RestoreActiveControl();
    vcl::WriteFormFile(FileName, *FForm);
}

void TDesignForm::SavePicture(const std::string& FileName) {
    QWidget* window = FForm->Handle();
    window->show();
    // The components that are no controls show as their icons, as in the designer window.
    TDesignSurface surface(*this, FEnvironment);
    surface.Sync();
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    RestoreActiveControl();
    if (!picture.save(QString::fromStdString(FileName), "PNG"))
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
    const int columns = std::max(1, (FForm->ClientWidth() - margin) / across);
    for (int i = 0;; ++i) {
        const QPoint place(margin + (i % columns) * across, margin + (i / columns) * down);
        bool taken = false;
        for (int c = 0; c < FForm->ComponentCount() && !taken; ++c) {
            const vcl::TComponent& other = *FForm->Components(c);
            const vcl::TDesignPosition at = other.DesignPosition();
            taken = dynamic_cast<const vcl::TControl*>(&other) == nullptr && std::abs(at.Left - place.x()) < across &&
                    std::abs(at.Top - place.y()) < down;
        }
        if (!taken) return place;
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
    // A renamed active control stays the active one.
    const bool wasActive = !FActiveControl.empty() && vcl::CompareText(Component.Name(), FActiveControl) == 0;
    SetPropertyText(Component, *FForm, Property, Value);
    if (renamed) control->SetText(Component.Name());
    if (&Component == FForm.get() && vcl::CompareText(Property, "ActiveControl") == 0)
        FActiveControl = FForm->ActiveControl() != nullptr ? FForm->ActiveControl()->Name() : std::string();
    else if (wasActive && vcl::CompareText(Property, "Name") == 0) FActiveControl = Component.Name();
}

void TDesignForm::Delete(const std::string& Name) {
    vcl::TComponent& c = Find(Name);
    if (&c == FForm.get()) throw vcl::EComponentError("The form itself cannot be deleted");
    delete &c;
}

}  // namespace designer
