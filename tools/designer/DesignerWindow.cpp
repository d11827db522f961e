/*
 * Runs the designer's main window, with palette, component box and property lists, and takes over
 * the mouse and keyboard of the separate form window. A filter on the whole application catches
 * input meant for the form and turns it into placing, selecting or dragging. Edits in the lists
 * are queued and reach the form through Apply. Placing, selecting and editing all end in Select,
 * which brings icons, handles, component box and lists in line with the form again; a drag updates
 * only the bounds on its way.
 */
#include "DesignerWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DataColumns.h"
#include "PalettePicture.h"
#include "PropertyText.h"
#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"
#include "vclui/Controls.h"
#include "vclui/Dialogs.h"

namespace designer {

// FSurface keeps references to Form and Environment, so both must outlive this window.
TDesignerWindow::TDesignerWindow(TEnvironment& Environment, TDesignForm& Form, std::string FormFile)
    : FEnvironment(Environment), FForm(Form), FFormFile(std::move(FormFile)), FSurface(Form, Environment) {
    setWindowTitle(QString::fromStdString("Brevix designer - " + FFormFile));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    std::unique_ptr<QWidget> palette =
        CreatePaletteWidget(FEnvironment, FEnvironment.Palette(), [this](const TPaletteEntry& e) { Pick(e); });
    // From here the parent owns the palette. The unique_ptr has to be released below, or it would
    // delete the widget when the constructor ends.
    palette->setParent(central);
    layout->addWidget(palette.release());
    FComponents = new QComboBox(central);
    FComponents->setObjectName("components");
    layout->addWidget(FComponents);
    // Properties and events on two pages, as the handler names are a list of their own.
    auto* pages = new QTabWidget(central);
    pages->setObjectName("inspector");
    const auto makeList = [pages](const char* Name, const QString& Title, const QString& What) {
        auto* list = new QTableWidget(0, 2, pages);
        list->setObjectName(Name);
        list->setHorizontalHeaderLabels({What, "Value"});
        list->horizontalHeader()->setStretchLastSection(true);
        list->verticalHeader()->hide();
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 10);
        pages->addTab(list, Title);
        return list;
    };
    FProperties = makeList("properties", "Properties", "Property");
    FEvents = makeList("events", "Events", "Event");
    layout->addWidget(pages, 1);
    setCentralWidget(central);
    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);

    QMenu* file = menuBar()->addMenu("&File");
    QAction* save = file->addAction("&Save", [this] { Save(); });
    save->setShortcut(QKeySequence::Save);
    // Also while the form being designed is the active window.
    save->setShortcutContext(Qt::ApplicationShortcut);
    file->addAction("&Quit", [this] { close(); });
    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction("&Delete component", [this] {
        // Delete refuses the form with an exception, which nothing here would catch.
        if (FSelected == nullptr || FSelected == &FForm.Form()) return;
        // This frees the component FSelected points to, so Select must follow at once to point it
        // at the form.
        FForm.Delete(FSelected->Name());
        Select(&FForm.Form());
    });

    // The activated signal comes only from a choice by the user, so RefreshComponents can refill
    // the box without calling Select again.
    QObject::connect(FComponents, &QComboBox::activated, [this](int index) {
        const std::string name = FComponents->itemData(index).toString().toStdString();
        Select(&FForm.Find(name));
    });
    for (QTableWidget* list : {FProperties, FEvents})
        QObject::connect(list, &QTableWidget::cellChanged, [this, list](int row, int column) {
            // Filling the lists changes cells too. Without the flag each value shown would be
            // applied back to the component.
            if (FRefreshing || column != 1) return;
            const std::string property = list->item(row, 0)->text().toStdString();
            const std::string value = list->item(row, 1)->text().toStdString();
            // Applied once the editor is closed: applying rebuilds the list.
            vcl::TComponent* target = FSelected;
            // The target was taken when the edit was made, since the selection may be another by
            // the time this runs. Apply checks that it is still on the form.
            QMetaObject::invokeMethod(
                this, [this, target, property, value] { Apply(target, property, value); }, Qt::QueuedConnection);
        });
    // On the application, the filter also sees events of the form's child widgets, those made
    // later included, and of a form window that does not exist yet.
    qApp->installEventFilter(this);
    resize(420, 640);
    Select(&FForm.Form());
}

// The filter goes before the members do, because deleting the widgets of FSurface makes Qt send
// events that would come back to eventFilter.
TDesignerWindow::~TDesignerWindow() { qApp->removeEventFilter(this); }

// A control needs a spot, so its class is only remembered in FArmed and the next left press on the
// form places it. Any other component is placed at once, on the first free icon place.
void TDesignerWindow::Pick(const TPaletteEntry& Entry) {
    if (Entry.Class->InheritsFrom(vcl::TControl::StaticClassInfo())) {
        FArmed = Entry.Class->ClassName();
        FStatus->setText(QString::fromStdString("Click on the form to place " + FArmed));
        return;
    }
    try {
        Select(&FForm.Place(Entry.Class->ClassName(), ""));
    } catch (const vcl::Exception& error) {
        vcl::ShowMessageBox(vcl::mkError, error.Message());
    }
}

void TDesignerWindow::PlaceAt(int X, int Y) {
    // FArmed is cleared before the attempt, so one pick places at most one control, and a failed
    // placement is not tried again on the next click.
    const std::string armed = FArmed;
    FArmed.clear();
    FStatus->clear();
    try {
        Select(&FForm.Place(armed, "", QPoint(X, Y)));
    } catch (const vcl::Exception& error) {
        vcl::ShowMessageBox(vcl::mkError, error.Message());
    }
}

// True for the form's window and the widgets inside it, which include the icons and handles. The
// filter also gets objects that are no widgets, and the cast gives null for those.
bool TDesignerWindow::OnForm(QObject* Object) const {
    auto* widget = qobject_cast<QWidget*>(Object);
    QWidget* form = FForm.Form().HandleAllocated() ? FForm.Form().Handle() : nullptr;
    return widget != nullptr && form != nullptr && (widget == form || form->isAncestorOf(widget));
}

// A press on a grab handle starts a resize of the selected control; on a control or an
// icon it selects the component and starts moving it.
void TDesignerWindow::Press(QWidget* Widget, QPoint Global) {
    // Handles are asked for first, because ComponentAt would take one for the container it lies
    // on.
    const TGrabHandle handle = FSurface.HandleAt(Widget);
    if (handle != ghNone && FSelected != nullptr) {
        FDrag = TDrag{FSelected, handle, Global, TDesignSurface::Bounds(*FSelected)};
        return;
    }
    vcl::TComponent* component = FSurface.ComponentAt(Widget);
    Select(component);
    if (component != &FForm.Form()) FDrag = TDrag{component, ghNone, Global, TDesignSurface::Bounds(*component)};
}

void TDesignerWindow::Drag(QPoint Global) {
    // The component may have been freed since the press, so its address is looked up on the form
    // before it is used.
    if (!FDrag || !OnFormNow(FDrag->Target)) {
        FDrag.reset();
        return;
    }
    // The whole distance since the press is applied to the bounds at the press, so steps do not
    // add up errors. A control at 100, 50 pressed at 300, 200 and now dragged to 310, 205 goes to
    // 110, 55.
    const QPoint by = Global - FDrag->Start;
    QRect r = FDrag->Bounds;
    // Without a handle the rectangle moves as a whole. The set functions of QRect move one edge or
    // corner and leave the opposite one in place, which changes the size.
    switch (FDrag->Handle) {
        case ghNone: r.translate(by); break;
        case ghTopLeft: r.setTopLeft(r.topLeft() + by); break;
        case ghTop: r.setTop(r.top() + by.y()); break;
        case ghTopRight: r.setTopRight(r.topRight() + by); break;
        case ghRight: r.setRight(r.right() + by.x()); break;
        case ghBottomRight: r.setBottomRight(r.bottomRight() + by); break;
        case ghBottom: r.setBottom(r.bottom() + by.y()); break;
        case ghBottomLeft: r.setBottomLeft(r.bottomLeft() + by); break;
        case ghLeft: r.setLeft(r.left() + by.x()); break;
    }
    // A handle dragged past the opposite edge leaves the control one pixel wide or high.
    if (r.width() < 1) {
        // The dragged edge is put back on the fixed one. A control from 100 to 179 whose left edge
        // is dragged by 100 would have left 200 and width -20; it gets left 179 and width 1.
        if (FDrag->Handle == ghTopLeft || FDrag->Handle == ghBottomLeft || FDrag->Handle == ghLeft)
            r.setLeft(r.right());
        else r.setRight(r.left());
    }
    if (r.height() < 1) {
        if (FDrag->Handle == ghTopLeft || FDrag->Handle == ghTopRight || FDrag->Handle == ghTop) r.setTop(r.bottom());
        else r.setBottom(r.top());
    }
    // The button's release comes here too, often at the point of the last move, and then there is
    // nothing to do.
    if (r == TDesignSurface::Bounds(*FDrag->Target)) return;
    FSurface.SetBounds(*FDrag->Target, r);
    // The handles do not follow the control by themselves and would stay behind.
    FSurface.Mark(FSelected);
    ShowBounds();
}

// Writes the numbers into the existing rows, as rebuilding both lists through Select at each mouse
// move would be wasteful.
void TDesignerWindow::ShowBounds() {
    if (FSelected == nullptr) return;
    const QRect r = TDesignSurface::Bounds(*FSelected);
    // A component that is not a control has no Width and Height rows.
    const std::pair<QString, int> values[] = {
        {"Left", r.left()}, {"Top", r.top()}, {"Width", r.width()}, {"Height", r.height()}};
    FRefreshing = true;
    for (int row = 0; row < FProperties->rowCount(); ++row)
        for (const auto& [name, value] : values)
            if (FProperties->item(row, 0)->text() == name) FProperties->item(row, 1)->setText(QString::number(value));
    FRefreshing = false;
}

// The form is in design state: mouse presses on it place, select or start a drag, and
// neither they nor keys reach its controls.
bool TDesignerWindow::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    // The icons and handles go on the form's window, which may be made after this window.
    if (type == QEvent::Show && FForm.Form().HandleAllocated() && Watched == FForm.Form().Handle()) {
        // Sync first, so that the selected component has an icon on the new window for Mark to
        // frame.
        FSurface.Sync();
        FSurface.Mark(FSelected);
    }
    if ((!mouse && !key) || !OnForm(Watched)) return QMainWindow::eventFilter(Watched, Event);
    // Keys end here. Qt looks for shortcuts before it sends a key press, so Save still works while
    // the form is active.
    if (!mouse) return true;
    const auto* event = static_cast<QMouseEvent*>(Event);
    // Global coordinates stay valid while the widget under the mouse is itself being moved by the
    // drag.
    const QPoint global = event->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
        if (!FArmed.empty()) {
            // Place makes the form the parent even when the click falls on a panel, so the point
            // is taken relative to the form.
            const QPoint at = FForm.Form().Handle()->mapFromGlobal(global);
            PlaceAt(at.x(), at.y());
        } else {
            Press(static_cast<QWidget*>(Watched), global);
        }
    } else if (type == QEvent::MouseMove && FDrag) {
        Drag(global);
    } else if (type == QEvent::MouseButtonRelease && FDrag) {
        // Qt sends moves and the release to the widget that was pressed, even outside the form, so
        // a drag that leaves the form still ends here.
        Drag(global);
        FDrag.reset();
    }
    // Presses of other buttons and double clicks are swallowed as well, so the form's controls
    // never react to them.
    return true;
}

// FSelected is set first because both refresh methods read it, and Sync runs before Mark so that a
// component just placed already has its icon. Component must be on the form or null.
void TDesignerWindow::Select(vcl::TComponent* Component) {
    FSelected = Component;
    FSurface.Sync();
    FSurface.Mark(Component);
    RefreshComponents();
    RefreshProperties();
}

void TDesignerWindow::RefreshComponents() {
    FComponents->clear();
    vcl::TForm& form = FForm.Form();
    auto add = [this](vcl::TComponent* c) {
        FComponents->addItem(QString::fromStdString(c->Name() + ": " + c->ClassName()),
                             QString::fromStdString(c->Name()));
        if (c == FSelected) FComponents->setCurrentIndex(FComponents->count() - 1);
    };
    // The first item added becomes the current one, so the box shows the form when the selected
    // component has no name and is not listed.
    add(&form);
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (!form.Components(i)->Name().empty()) add(form.Components(i));
}

// Dropping the rows deletes the choice boxes in them, so this must not run inside a signal of such
// a box; edits are queued for that reason.
void TDesignerWindow::RefreshProperties() {
    FRefreshing = true;
    FProperties->setRowCount(0);
    FEvents->setRowCount(0);
    if (FSelected != nullptr) {
        FillList(FProperties, EditableProperties(*FSelected));
        FillList(FEvents, EventProperties(*FSelected));
    }
    FRefreshing = false;
}

// What a value may be chosen from, and whether other text may be typed too.
QStringList TDesignerWindow::Choices(const TPropertyRow& Row, bool& Typed) const {
    // An empty list tells FillList to leave a plain text cell.
    QStringList choices;
    Typed = false;
    switch (Row.Info->Kind) {
        case vcl::pkBoolean: choices = {"False", "True"}; break;
        case vcl::pkEnumeration:
            for (const std::string& n : Row.Info->Names) choices << QString::fromStdString(n);
            break;
        case vcl::pkInteger:
            // Colours and cursors by name, or any number.
            if (Row.Info->ValueNames != nullptr) {
                for (const vcl::TIntegerName& n : *Row.Info->ValueNames) choices << QString::fromStdString(n.Name);
                Typed = true;
            }
            break;
        case vcl::pkString:
            // A column of the linked table, when it can be read; any text otherwise.
            if (Row.Object == FSelected && vcl::CompareText(Row.Name, "DataField") == 0) {
                // The columns are read anew each time the list is filled, so a changed link or
                // table shows at the next Select.
                if (const auto columns = LinkedColumns(*FSelected)) {
                    // The empty choice clears the field, and CheckDataField lets it pass.
                    choices << "";
                    for (const std::string& c : *columns) choices << QString::fromStdString(c);
                }
            }
            break;
        case vcl::pkComponent: {
            choices << "";
            vcl::TForm& form = FForm.Form();
            const vcl::TClassInfo& wanted = Row.Info->ComponentClass();
            if (form.ClassInfo().InheritsFrom(wanted)) choices << QString::fromStdString(form.Name());
            for (int i = 0; i < form.ComponentCount(); ++i) {
                vcl::TComponent* c = form.Components(i);
                // Components without a name are left out, as the value is set by name. The
                // selected component is not offered to itself.
                if (c != FSelected && !c->Name().empty() && c->ClassInfo().InheritsFrom(wanted))
                    choices << QString::fromStdString(c->Name());
            }
            break;
        }
        default: break;
    }
    return choices;
}

// Callers hold FRefreshing while this runs, since setting items raises cellChanged.
void TDesignerWindow::FillList(QTableWidget* List, const std::vector<TPropertyRow>& Rows) {
    List->setRowCount(static_cast<int>(Rows.size()));
    for (int r = 0; r < static_cast<int>(Rows.size()); ++r) {
        const TPropertyRow& row = Rows[static_cast<size_t>(r)];
        auto* name = new QTableWidgetItem(QString::fromStdString(row.Name));
        // Without the editable flag the name cannot be changed, which matters because the edit
        // handler reads the property's name from this cell.
        name->setFlags(Qt::ItemIsEnabled);
        List->setItem(r, 0, name);
        const std::string value = PropertyText(row);
        List->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(value)));
        bool typed = false;
        const QStringList choices = Choices(row, typed);
        if (choices.isEmpty()) continue;
        auto* choice = new QComboBox;
        choice->setObjectName(QString::fromStdString("choice-" + row.Name));
        choice->setEditable(typed);
        if (typed) choice->setInsertPolicy(QComboBox::NoInsert);
        choice->addItems(choices);
        // A value outside the choices, such as a column the table no longer has, is added.
        // Otherwise a box without typing would ignore setCurrentText and show its first choice as
        // if it were the value.
        if (!choices.contains(QString::fromStdString(value))) choice->addItem(QString::fromStdString(value));
        choice->setCurrentText(QString::fromStdString(value));
        const std::string property = row.Name;
        vcl::TComponent* target = FSelected;
        // The textActivated signal comes only from the user, so setCurrentText above applies
        // nothing. Target and property are copied, as they are needed after this loop has ended.
        QObject::connect(choice, &QComboBox::textActivated, [this, target, property](const QString& text) {
            // Applied after the signal returns: applying rebuilds the list and this box.
            QMetaObject::invokeMethod(
                this, [this, target, property, text] { Apply(target, property, text.toStdString()); },
                Qt::QueuedConnection);
        });
        // The list owns the box from here and deletes it with its row.
        List->setCellWidget(r, 1, choice);
    }
    List->resizeColumnToContents(0);
}

// Compares addresses and never looks into Component, so it can be asked about one that has already
// been freed.
bool TDesignerWindow::OnFormNow(vcl::TComponent* Component) const {
    vcl::TForm& form = FForm.Form();
    if (Component == &form) return true;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (form.Components(i) == Component) return true;
    return false;
}

void TDesignerWindow::Apply(vcl::TComponent* Target, const std::string& Property, const std::string& Value) {
    // The edit was made on a component that may have gone since (deleted, or a field
    // freed by a binding that changed).
    if (Target != nullptr && OnFormNow(Target)) {
        try {
            // When the value is refused, the message is shown and the Select below puts the actual
            // value back into the list.
            FForm.Set(*Target, Property, Value);
        } catch (const vcl::Exception& error) {
            vcl::ShowMessageBox(vcl::mkError, error.Message());
        }
    }
    // A property may change others (a cleared DataField), add components (a field) or
    // free one.
    Select(OnFormNow(FSelected) ? FSelected : &FForm.Form());
}

void TDesignerWindow::Save() {
    try {
        FForm.Save(FFormFile);
        // Reached only when the write did not throw, so the line never reports a failed save.
        FStatus->setText(QString::fromStdString("Saved " + FFormFile));
    } catch (const vcl::Exception& error) {
        vcl::ShowMessageBox(vcl::mkError, error.Message());
    }
}

int RunDesignerWindow(TEnvironment& Environment, TDesignForm& Form, const std::string& FormFile) {
    // Made before the form is shown, so that its filter gets the form's Show event and puts the
    // icons on the form's window.
    TDesignerWindow window(Environment, Form, FormFile);
    window.show();
    Form.Form().ShowForm();
    window.raise();
    QObject::connect(qApp, &QApplication::lastWindowClosed, qApp, &QApplication::quit);
    return QApplication::exec();
}

}  // namespace designer
