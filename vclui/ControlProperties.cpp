// The published properties of the controls, forms and the grid, for form files; and the
// registration of the classes a form file may name.
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"
#include "vclui/ControlGrid.h"
#include "vclui/Controls.h"
#include "vclui/Forms.h"
#include "vclui/Memo.h"
#include "vclui/RichEdit.h"
#include "vclui/ValueNames.h"

namespace vcl {

namespace {

// Describes the published properties of the control classes, so that form files can store and read
// them by name. Each StaticClassInfo function builds one TClassInfo from the class name, the info
// of its base class and a list of only those properties the class itself adds; the rest is reached
// through the base link. An entry pairs a name with the accessors and, where it applies, a default
// and a test for whether the value is stored. The registration object at the end hands over the
// four classes that have a ComponentFactory. Its start-up initialization already runs these
// functions, so the name lists must stay above it.
const std::vector<std::string> kAlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// The names stand in the order of TDragMode, dmManual being 0 and dmAutomatic 1. A value inserted
// into the enum needs its name at the same position here.
const std::vector<std::string> kDragModeNames = {"dmManual", "dmAutomatic"};
const std::vector<std::string> kBorderStyleNames = {"bsNone", "bsSingle"};
const std::vector<std::string> kAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};
// Twelve names in the order of TImeMode: imDontCare has the value 3 and is the fourth name.
// Leaving one out would shift the meaning of those after it.
const std::vector<std::string> kImeModeNames = {"imDisable", "imClose",   "imOpen",     "imDontCare",
                                                "imSAlpha",  "imAlpha",   "imHira",     "imSKata",
                                                "imKata",    "imChinese", "imSHanguel", "imHanguel"};
const std::vector<std::string> kScrollStyleNames = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};

}  // namespace

// The defaults given to the entries match the initial values of the members in Controls.h, such as
// alNone for FAlign, crDrag for FDragCursor and true for FParentFont. The two must change
// together, because a property that a form file leaves out keeps whatever the constructor gave it.
const TClassInfo& TControl::StaticClassInfo() {
    // The base class's info is an argument, so it is built before this one, and the function-local
    // static is built once and keeps its address until the program ends. Color, Ctl3D and ShowHint
    // are each stored only while the matching Parent flag is off. Reading one back calls a setter
    // that clears that flag, so the stored value also stops the control from following its parent.
    // With the flag on, ParentChanged fetches the value again when the control gets its parent.
    static const TClassInfo info(
        "TControl", &TComponent::StaticClassInfo(),
        {
            IntegerProperty<TControl>("Left", &TControl::Left, &TControl::SetLeft).NoDefault(),
            IntegerProperty<TControl>("Top", &TControl::Top, &TControl::SetTop).NoDefault(),
            IntegerProperty<TControl>("Width", &TControl::Width, &TControl::SetWidth).NoDefault(),
            IntegerProperty<TControl>("Height", &TControl::Height, &TControl::SetHeight).NoDefault(),
            EnumProperty<TControl>("Align", &TControl::Align, &TControl::SetAlign, kAlignNames, alNone),
            SetProperty<TControl>("Anchors", &TControl::Anchors, &TControl::SetAnchors,
                                  {"akLeft", "akTop", "akRight", "akBottom"}, kDefaultAnchors),
            BooleanProperty<TControl>("Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
            // Colour, font look and hints are stored only where they do not come from the parent.
            IntegerProperty<TControl>("Color", &TControl::Color, &TControl::SetColor)
                .NamedValues(ColorNames())
                .NoDefault()
                .StoredWhen([](TPersistent& c) { return !static_cast<TControl&>(c).ParentColor(); }),
            BooleanProperty<TControl>("ParentColor", &TControl::ParentColor, &TControl::SetParentColor),
            // A control's own font is stored; one taken from the parent is not.
            ObjectProperty<TControl>("Font", &TControl::Font).StoredWhen([](TPersistent& c) {
                // The test works because FontChanged clears FParentFont as soon as the font is
                // edited on the control itself. The entry has a getter and no setter: Font returns
                // the control's own font object, which is filled in place, and that in turn
                // reports the change to FontChanged.
                return !static_cast<TControl&>(c).ParentFont();
            }),
            BooleanProperty<TControl>("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
            BooleanProperty<TControl>("Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D, true)
                .StoredWhen([](TPersistent& c) { return !static_cast<TControl&>(c).ParentCtl3D(); }),
            BooleanProperty<TControl>("ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D, true),
            StringProperty<TControl>("Hint", &TControl::Hint, &TControl::SetHint),
            BooleanProperty<TControl>("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
                .StoredWhen([](TPersistent& c) { return !static_cast<TControl&>(c).ParentShowHint(); }),
            BooleanProperty<TControl>("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true),
            ComponentProperty<TControl>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),
            EnumProperty<TControl>("DragMode", &TControl::DragMode, &TControl::SetDragMode, kDragModeNames, dmManual),
            IntegerProperty<TControl>("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag)
                .NamedValues(CursorNames()),
            IntegerProperty<TControl>("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
                .NamedValues(CursorNames()),
            // Last, so a form file shows a control once its place and look are set.
            BooleanProperty<TControl>("Visible", &TControl::Visible, &TControl::SetVisible, true),
            EventProperty<TControl>("OnClick", &TControl::OnClick),
            EventProperty<TControl>("OnDblClick", &TControl::OnDblClick),
            EventProperty<TControl>("OnMouseDown", &TControl::OnMouseDown),
            EventProperty<TControl>("OnMouseMove", &TControl::OnMouseMove),
            EventProperty<TControl>("OnMouseUp", &TControl::OnMouseUp),
            EventProperty<TControl>("OnDragDrop", &TControl::OnDragDrop),
            EventProperty<TControl>("OnDragOver", &TControl::OnDragOver),
            EventProperty<TControl>("OnEndDrag", &TControl::OnEndDrag),
            EventProperty<TControl>("OnStartDrag", &TControl::OnStartDrag),
        });
    return info;
}

// Adds what needs a window or the keyboard: input method, tab stops, focus and key events. Place,
// look and mouse events come from TControl through the base link.
const TClassInfo& TWinControl::StaticClassInfo() {
    // TabOrder is a position among the parent's tab stops, so it is stored only for a control that
    // has a parent; a top-level form leaves it out. It has no default because no single position
    // is the usual one.
    static const TClassInfo info(
        "TWinControl", &TControl::StaticClassInfo(),
        {
            EnumProperty<TWinControl>("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode, kImeModeNames,
                                      imDontCare),
            StringProperty<TWinControl>("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName),
            BooleanProperty<TWinControl>("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop),
            IntegerProperty<TWinControl>("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
                .NoDefault()
                .StoredWhen([](TPersistent& c) { return static_cast<TWinControl&>(c).Parent() != nullptr; }),
            EventProperty<TWinControl>("OnEnter", &TWinControl::OnEnter),
            EventProperty<TWinControl>("OnExit", &TWinControl::OnExit),
            EventProperty<TWinControl>("OnKeyDown", &TWinControl::OnKeyDown),
            EventProperty<TWinControl>("OnKeyPress", &TWinControl::OnKeyPress),
            EventProperty<TWinControl>("OnKeyUp", &TWinControl::OnKeyUp),
        });
    return info;
}

const TClassInfo& TCustomControl::StaticClassInfo() {
    // Nothing is added, but the class still needs its own info so that the chain of infos follows
    // the C++ bases: TControlGrid names this one as its base.
    static const TClassInfo info("TCustomControl", &TWinControl::StaticClassInfo(), {});
    return info;
}

// Holds what the plain memo and the rich editor share, since TCustomRichEdit builds on this info
// too. An entry added here therefore appears in both. No ComponentFactory is passed, as for the
// other classes that are not registered below.
const TClassInfo& TCustomMemo::StaticClassInfo() {
    static const TClassInfo info(
        "TCustomMemo", &TWinControl::StaticClassInfo(),
        {
            EnumProperty<TCustomMemo>("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, kAlignmentNames,
                                      taLeftJustify),
            EnumProperty<TCustomMemo>("BorderStyle", &TCustomMemo::BorderStyle, &TCustomMemo::SetBorderStyle,
                                      kBorderStyleNames, bsSingle),
            BooleanProperty<TCustomMemo>("HideSelection", &TCustomMemo::HideSelection, &TCustomMemo::SetHideSelection,
                                         true),
            IntegerProperty<TCustomMemo>("MaxLength", &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength),
            EnumProperty<TCustomMemo>("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
                                      kScrollStyleNames, ssNone),
            BooleanProperty<TCustomMemo>("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true),
            BooleanProperty<TCustomMemo>("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs),
            BooleanProperty<TCustomMemo>("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true),
            EventProperty<TCustomMemo>("OnChange", &TCustomMemo::OnChange),
        });
    return info;
}

// Lines is published through its getter alone, so its contents are changed through the object it
// returns and the object itself is not replaced.
const TClassInfo& TMemo::StaticClassInfo() {
    // The text and the read-only switch belong to the plain memo: a memo that shows a
    // database column gets its text from there and has a read-only switch of its own.
    static const TClassInfo info("TMemo", &TCustomMemo::StaticClassInfo(),
                                 {
                                     ObjectProperty<TMemo>("Lines", &TMemo::Lines),
                                     BooleanProperty<TMemo>("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly),
                                 },
                                 ComponentFactory<TMemo>);
    return info;
}

// Extends the memo's entries with those of the rich editor, so WordWrap, ScrollBars and OnChange
// need no second declaration here. HideScrollBars defaults to true, while PlainText is given no
// explicit default.
const TClassInfo& TCustomRichEdit::StaticClassInfo() {
    static const TClassInfo info(
        "TCustomRichEdit", &TCustomMemo::StaticClassInfo(),
        {
            BooleanProperty<TCustomRichEdit>("HideScrollBars", &TCustomRichEdit::HideScrollBars,
                                             &TCustomRichEdit::SetHideScrollBars, true),
            BooleanProperty<TCustomRichEdit>("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText),
            EventProperty<TCustomRichEdit>("OnProtectChange", &TCustomRichEdit::OnProtectChange),
            EventProperty<TCustomRichEdit>("OnResizeRequest", &TCustomRichEdit::OnResizeRequest),
            EventProperty<TCustomRichEdit>("OnSaveClipboard", &TCustomRichEdit::OnSaveClipboard),
            EventProperty<TCustomRichEdit>("OnSelectionChange", &TCustomRichEdit::OnSelectionChange),
        });
    return info;
}

// The base is TCustomRichEdit and not TMemo, so Lines and ReadOnly are not inherited and have to
// be declared again with this class's own accessors.
const TClassInfo& TRichEdit::StaticClassInfo() {
    // As for the memo: the text and the read-only switch belong to the plain control.
    static const TClassInfo info(
        "TRichEdit", &TCustomRichEdit::StaticClassInfo(),
        {
            ObjectProperty<TRichEdit>("Lines", &TRichEdit::Lines),
            BooleanProperty<TRichEdit>("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly),
        },
        ComponentFactory<TRichEdit>);
    return info;
}

// TControl publishes no text property, so the form adds Caption with accessors of its own.
// ActiveControl refers to another component instead of holding a plain value, as PopupMenu does in
// TControl.
const TClassInfo& TCustomForm::StaticClassInfo() {
    static const TClassInfo info(
        "TCustomForm", &TWinControl::StaticClassInfo(),
        {
            StringProperty<TCustomForm>("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption),
            ComponentProperty<TCustomForm>("ActiveControl", &TCustomForm::ActiveControl,
                                           &TCustomForm::SetActiveControl),
        });
    return info;
}

// The form's properties all come from TCustomForm and its bases; what this info adds is the
// factory that lets a TForm be created by its class name.
const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info("TForm", &TCustomForm::StaticClassInfo(), {}, ComponentFactory<TForm>);
    return info;
}

// Has neither a factory nor a place in the registration below, so the panel is described here but
// not offered there as a class to be created by name.
const TClassInfo& TControlGridPanel::StaticClassInfo() {
    static const TClassInfo info("TControlGridPanel", &TWinControl::StaticClassInfo(), {});
    return info;
}

// The base is TCustomControl, whose empty info leads on to the window and control properties. The
// defaults 72 for PanelHeight and 3 for RowCount have to agree with what a newly made grid starts
// with, for the same reason as in TControl.
const TClassInfo& TControlGrid::StaticClassInfo() {
    static const TClassInfo info(
        "TControlGrid", &TCustomControl::StaticClassInfo(),
        {
            IntegerProperty<TControlGrid>("PanelHeight", &TControlGrid::PanelHeight, &TControlGrid::SetPanelHeight, 72),
            IntegerProperty<TControlGrid>("RowCount", &TControlGrid::RowCount, &TControlGrid::SetRowCount, 3),
            EventProperty<TControlGrid>("OnSetActiveRecord", &TControlGrid::OnSetActiveRecord),
            EventProperty<TControlGrid>("OnChangeRecord", &TControlGrid::OnChangeRecord),
        },
        ComponentFactory<TControlGrid>);
    return info;
}

namespace {

// Built during static initialization, before main runs in an ordinary program, which makes the
// classes known without a call from elsewhere. Objects in one source file are initialized from top
// to bottom, so the name lists are ready when TForm's info pulls in TControl's and reads
// kAlignNames. A new class that form files should name needs a ComponentFactory in its info and an
// entry in this list.
const TClassRegistration registration{&TForm::StaticClassInfo(), &TMemo::StaticClassInfo(),
                                      &TRichEdit::StaticClassInfo(), &TControlGrid::StaticClassInfo()};

}  // namespace

}  // namespace vcl
