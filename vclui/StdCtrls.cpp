/*
 * Implements a button, a line edit, a label and a panel on top of the window handling of
 * TWinControl. The base creates the window in steps, and these classes fill in the class name, the
 * Qt widget and its first contents. FText holds the text whether or not a window exists; button,
 * edit and label copy it to their widget when the window is set up and again on CM_TEXTCHANGED,
 * while the panel paints it itself. For typing in the edit the path runs the other way, from the
 * widget to FText and then into the same message. The class descriptions at the end publish the
 * properties and are registered when the program starts.
 */
#include "vclui/StdCtrls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"
#include "vclui/Canvas.h"
#include "vclui/Forms.h"

namespace vcl {

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = "BUTTON";
}

QWidget* TButton::CreateWindowHandle(const TCreateParams& Params) {
    // Mouse clicks reach Click through the messages; the button's own signal is not used.
    return new QPushButton(Params.WndParent);
}

void TButton::InitializeWindow() {
    // Must run first: the base turns the background fill on in ApplyFontAndColor, and the next
    // step turns it off again.
    TWinControl::InitializeWindow();
    // The button draws itself as the desktop style does, not on a filled background.
    Handle()->setAutoFillBackground(false);
    static_cast<QPushButton*>(Handle())->setText(QString::fromStdString(FText));
}

void TButton::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // A caption set before the window exists waits in FText until InitializeWindow copies it.
    if (HandleAllocated()) static_cast<QPushButton*>(Handle())->setText(QString::fromStdString(FText));
}

// The base runs OnKeyPress first, so a handler that changes the key to 0 also prevents the click.
void TButton::KeyPress(TKeyChar& Key) {
    TWinControl::KeyPress(Key);
    if (Key == ' ' || Key == '\r') {
        // Zero marks the key as used up: WMChar then skips the default handling.
        Key = 0;
        Click();
    }
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 121, 25);
}

void TEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = "EDIT";
}

QWidget* TEdit::CreateWindowHandle(const TCreateParams& Params) {
    // The signal textEdited comes only from the user's typing, not from setText, so text set by
    // the program does not come back through this handler.
    auto* edit = new QLineEdit(Params.WndParent);
    // The control keeps the text: typing updates it, and it tells of the change.
    QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& text) {
        FText = text.toStdString();
        try {
            // CMTextChanged finds the widget already showing this text, leaves it alone and goes
            // on to Change.
            Perform(CM_TEXTCHANGED, 0, 0);
        } catch (...) {
            // An exception must not pass through Qt's signal code, so it ends here.
            HandleCurrentException(this);
        }
    });
    return edit;
}

void TEdit::InitializeWindow() {
    TWinControl::InitializeWindow();
    auto* edit = static_cast<QLineEdit*>(Handle());
    edit->setText(QString::fromStdString(FText));
    edit->setPlaceholderText(QString::fromStdString(FPlaceholder));
}

void TEdit::SetPlaceholderText(const std::string& Value) {
    FPlaceholder = Value;
    if (HandleAllocated()) static_cast<QLineEdit*>(Handle())->setPlaceholderText(QString::fromStdString(Value));
}

void TEdit::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    if (HandleAllocated()) {
        auto* edit = static_cast<QLineEdit*>(Handle());
        const QString text = QString::fromStdString(FText);
        // QLineEdit::setText moves the caret to the end and clears the undo history, so it is
        // called only for a real difference. Without the test, each typed character would throw
        // the caret to the end.
        if (edit->text() != text) edit->setText(text);
    }
    // Outside the window test, so OnChange also follows a change made before the window exists.
    Change();
}

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
}

void TLabel::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = "STATIC";
}

QWidget* TLabel::CreateWindowHandle(const TCreateParams& Params) { return new QLabel(Params.WndParent); }

void TLabel::InitializeWindow() {
    TWinControl::InitializeWindow();
    ApplyText();
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    if (HandleAllocated()) ApplyText();
}

void TLabel::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    if (HandleAllocated()) ApplyText();
}

// Needs an existing window, since Handle() would create one; the callers other than
// InitializeWindow therefore test HandleAllocated first.
void TLabel::ApplyText() {
    auto* label = static_cast<QLabel*>(Handle());
    const Qt::Alignment horizontal = FAlignment == taCenter         ? Qt::AlignHCenter
                                     : FAlignment == taRightJustify ? Qt::AlignRight
                                                                    : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignVCenter);
    // By default QLabel guesses the format, and a caption such as <b>x</b> would be shown as bold
    // text instead of as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(FText));
}

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

void TPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WinClassName = "TPanel";
}

void TPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    Invalidate();
}

void TPanel::CMTextChanged(TMessage& Message) {
    TCustomControl::CMTextChanged(Message);
    Invalidate();
}

// Paints from back to front: background, bevel, caption. The order matters because the fill covers
// the whole client area.
void TPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    if (FBevelOuter != bvNone) {
        // A raised edge is light at the top left and dark at the bottom right; a lowered one swaps
        // the two colours.
        const TColor topLeft = FBevelOuter == bvRaised ? clBtnHighlight : clBtnShadow;
        const TColor bottomRight = FBevelOuter == bvRaised ? clBtnShadow : clBtnHighlight;
        canvas->Pen()->SetColor(topLeft);
        // Right and Bottom lie one past the last pixel. In an area of 185 by 41 the lines run
        // along columns 0 and 184 and rows 0 and 40. The second colour carries on from the top
        // right corner, where the first stroke ended.
        canvas->MoveTo(r.Left, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Top);
        canvas->Pen()->SetColor(bottomRight);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Bottom - 1);
    }
    const std::string caption = FText;
    if (caption.empty()) return;
    const TSize extent = canvas->TextExtent(caption);
    const int inner = 6;
    int x = r.Left + inner;
    // With a width of 185 and a caption 60 wide, x is 62 when centred, 119 at the right and 6 at
    // the left. A centred caption wider than the panel gets a negative x.
    if (FAlignment == taCenter) x = (r.Left + r.Right - extent.cx) / 2;
    else if (FAlignment == taRightJustify) x = r.Right - inner - extent.cx;
    const int y = (r.Top + r.Bottom - extent.cy) / 2;
    canvas->Brush()->SetStyle(bsClear);
    // The rectangle is two pixels smaller on each side, which keeps the bevel line outside it.
    canvas->TextRect(Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), x, y, caption);
}

namespace {

// EnumProperty gets no numbers beside the names, so a name's place in the list ties it to its
// value: bvRaised is 2 in TBevelCut and stands at index 2 below.
const std::vector<std::string> kAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};
const std::vector<std::string> kBevelNames = {"bvNone", "bvLowered", "bvRaised"};

}  // namespace

// The description is built on the first call, and asking for the parent's description here makes
// sure that one exists before it.
const TClassInfo& TButton::StaticClassInfo() {
    static const TClassInfo info("TButton", &TWinControl::StaticClassInfo(),
                                 {
                                     StringProperty<TButton>("Caption", &TButton::Caption, &TButton::SetCaption),
                                 },
                                 ComponentFactory<TButton>);
    return info;
}

const TClassInfo& TEdit::StaticClassInfo() {
    static const TClassInfo info(
        "TEdit", &TWinControl::StaticClassInfo(),
        {
            StringProperty<TEdit>("Text", &TEdit::Text, &TEdit::SetText),
            StringProperty<TEdit>("PlaceholderText", &TEdit::PlaceholderText, &TEdit::SetPlaceholderText),
            EventProperty<TEdit>("OnChange", &TEdit::OnChange),
        },
        ComponentFactory<TEdit>);
    return info;
}

// The default given for Alignment repeats the initial value of FAlignment in the class, so the two
// must change together. The same holds for both enumerated properties of TPanel.
const TClassInfo& TLabel::StaticClassInfo() {
    static const TClassInfo info("TLabel", &TWinControl::StaticClassInfo(),
                                 {
                                     StringProperty<TLabel>("Caption", &TLabel::Caption, &TLabel::SetCaption),
                                     EnumProperty<TLabel>("Alignment", &TLabel::Alignment, &TLabel::SetAlignment,
                                                          kAlignmentNames, taLeftJustify),
                                 },
                                 ComponentFactory<TLabel>);
    return info;
}

const TClassInfo& TPanel::StaticClassInfo() {
    static const TClassInfo info(
        "TPanel", &TCustomControl::StaticClassInfo(),
        {
            StringProperty<TPanel>("Caption", &TPanel::Caption, &TPanel::SetCaption),
            EnumProperty<TPanel>("Alignment", &TPanel::Alignment, &TPanel::SetAlignment, kAlignmentNames, taCenter),
            EnumProperty<TPanel>("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, kBevelNames, bvRaised),
        },
        ComponentFactory<TPanel>);
    return info;
}

namespace {

// These calls build the descriptions during program start. The name lists must stay above this
// object, because objects at namespace level in one file are initialised in the order they are
// written.
const TClassRegistration registration{&TButton::StaticClassInfo(), &TEdit::StaticClassInfo(),
                                      &TLabel::StaticClassInfo(), &TPanel::StaticClassInfo()};

}  // namespace

}  // namespace vcl
