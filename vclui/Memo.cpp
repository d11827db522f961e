/*
 * Implements a multi-line text control over a Qt editor widget, and a list view of its text by
 * line. Text enters and leaves as bytes with CR LF breaks, while the editor holds paragraphs;
 * ToEditorText and FromEditorText convert between the two. Keys, context menu and public methods
 * send cut, copy and paste as messages, which DefaultWindowProc carries out on the editor. The
 * editor exists only while there is a window, so the setters store their values and the Apply
 * methods pass them on once it is there. Capacity limits program and user alike, whereas MaxLength
 * limits only what the user adds.
 */
#include "vclui/Memo.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "vclui/Dialogs.h"
#include "vclui/Forms.h"
#include "vclui/KeptBytes_p.h"
#include "vclui/TextEditor_p.h"

namespace vcl {

namespace {

// These edit-control style bits only go into Params.Style. CreateWindowHandle reads nothing but
// the border bits, and the editor gets wrapping, alignment and read-only from the fields through
// the Apply methods.
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_CENTER = 0x0001;
constexpr uint32_t ES_RIGHT = 0x0002;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_READONLY = 0x0800;
constexpr uint32_t ES_WANTRETURN = 0x1000;

// Characters in a UTF-8 text, counting a line break as the two characters CR LF.
size_t CharacterCount(const char* text) {
    size_t count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // UTF-8 continuation bytes are skipped, so each character counts once at its first byte.
        // The bytes C3 A9 0A (an accented letter and a bare LF) give 1 + 2 = 3.
        if ((c & 0xC0) == 0x80) continue;
        if (c == '\n' && (p == text || p[-1] != '\r')) ++count;  // a bare LF counts as CR LF
        else if (c == '\r' && p[1] != '\n') ++count;             // a bare CR counts as CR LF
        ++count;
    }
    return count;
}

// Each CR LF, lone CR or LF becomes one LF, so "a\r\nb\rc" turns into "a\nb\nc". Working on the
// bytes before decoding is sound because CR and LF never occur inside a multi-byte UTF-8 sequence.
QString ToEditorText(const std::string& text) {
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lf.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lf.push_back(text[i]);
        }
    }
    return BytesToEditorString(lf);
}

// Expects breaks as single LFs, which is what ToEditorText produces; a CR already standing before
// an LF would come out doubled. The reserve is only an estimate of one break per 16 bytes.
std::string FromEditorText(const QString& text) {
    const std::string utf8 = EditorStringToBytes(text);
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Text that already has CR LF breaks comes back unchanged, so applying it twice does no harm. LF
// followed by CR is two breaks: "a\n\rb" becomes "a\r\n\r\nb".
std::string AdjustLineBreaks(const std::string& S) {
    std::string out;
    out.reserve(S.size() + S.size() / 16);
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// TMemoLines

std::vector<std::string> TMemoLines::Lines() const {
    // The editor's paragraphs; the empty one after a final line break is no line.
    const QTextDocument* doc = FMemo.TextEditor()->Document();
    std::vector<std::string> lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    // Only one empty paragraph is dropped: "a\r\n\r\n" has the paragraphs "a", "" and "", which
    // leaves two lines. An empty text has a single empty paragraph and so gives no lines.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The last line gets a break too, matching Lines(), which drops the empty paragraph after it. A
// line that itself contains a break reads back as several lines.
void TMemoLines::SetLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    FMemo.SetText(text);
}

// Each call rebuilds the list from the whole text, and so does Get. A loop over a long text using
// both does that work for every line.
int TMemoLines::Count() const { return static_cast<int>(Lines().size()); }

std::string TMemoLines::Get(int Index) const {
    const std::vector<std::string> lines = Lines();
    CheckIndex(Index, static_cast<int>(lines.size()) - 1);
    return lines[static_cast<size_t>(Index)];
}

void TMemoLines::Put(int Index, std::string Value) {
    std::vector<std::string> lines = Lines();
    // With no lines the limit is -1, so every index is refused. The check comes before SetLines,
    // so a bad index leaves the text untouched.
    CheckIndex(Index, static_cast<int>(lines.size()) - 1);
    lines[static_cast<size_t>(Index)] = std::move(Value);
    SetLines(lines);
}

void TMemoLines::Insert(int Index, std::string S) {
    std::vector<std::string> lines = Lines();
    // The limit is the count itself here, so Index == Count() appends.
    CheckIndex(Index, static_cast<int>(lines.size()));
    lines.insert(lines.begin() + Index, std::move(S));
    SetLines(lines);
}

void TMemoLines::Delete(int Index) {
    std::vector<std::string> lines = Lines();
    CheckIndex(Index, static_cast<int>(lines.size()) - 1);
    lines.erase(lines.begin() + Index);
    SetLines(lines);
}

// ---------------------------------------------------------------------------------------
// TEditorLines

void TEditorLines::CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index > Limit) throw EInvalidOperation("List index out of bounds (" + std::to_string(Index) + ")");
}

void TEditorLines::Clear() { FControl.SetText(std::string()); }

void TEditorLines::SetText(const std::string& Value) { FControl.SetText(Value); }

void TEditorLines::Assign(const TPersistent& Source) {
    // Another string list is taken over as one text, giving a single change; any other source is
    // left to the base class.
    if (const auto* other = dynamic_cast<const TStrings*>(&Source)) {
        SetText(other->Text());
        return;
    }
    TStrings::Assign(Source);
}

// ---------------------------------------------------------------------------------------
// TCustomMemo

TCustomMemo::TCustomMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(*this) {
    SetBounds(0, 0, 185, 89);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

// Members are still alive while this body runs, so FEditor can be used. Disconnecting also removes
// the destroyed handler, which would otherwise reset FEditor.
TCustomMemo::~TCustomMemo() {
    // The editor's signals must not reach a memo that is half gone.
    if (FEditor != nullptr) QObject::disconnect(FEditor->Widget(), nullptr, nullptr, nullptr);
}

// Null when a derived class's CreateEditor supplied a widget that is not a QPlainTextEdit; code
// that must work with either goes through TextEditor().
QPlainTextEdit* TCustomMemo::Editor() const { return qobject_cast<QPlainTextEdit*>(TextEditor()->Widget()); }

// Creates the window on first use, even from a const method. Callers such as SetSelStart rely on
// this and use FEditor directly afterwards.
TTextEditor* TCustomMemo::TextEditor() const {
    const_cast<TCustomMemo*>(this)->HandleNeeded();
    return FEditor.get();
}

std::unique_ptr<TTextEditor> TCustomMemo::CreateEditor(QWidget* Parent) {
    return std::make_unique<TTextEditorOf<QPlainTextEdit>>(new QPlainTextEdit(Parent));
}

void TCustomMemo::WithoutChangeNotices(const std::function<void()>& Action) {
    // The earlier value is kept and put back, so a nested call does not switch notices on while
    // the outer one is still running. The guard restores it when Action throws as well.
    const bool outer = std::exchange(FSettingText, true);
    struct Reset {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{FSettingText, outer};
    Action();
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = "EDIT";
    Params.Style |= ES_MULTILINE;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
    if (FAlignment == taCenter) Params.Style |= ES_CENTER;
    if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    if (FBorderStyle == bsSingle) {
        if (NewStyleControls() && Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
}

// The frame is chosen from Params, not from FBorderStyle, so a derived class that changes the
// border bits in CreateParams changes the frame too.
QWidget* TCustomMemo::CreateWindowHandle(const TCreateParams& Params) {
    FEditor = CreateEditor(Params.WndParent);
    QAbstractScrollArea* editor = FEditor->Widget();
    if (Params.ExStyle & WS_EX_CLIENTEDGE) editor->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else if (Params.Style & WS_BORDER) editor->setFrameStyle(QFrame::Box | QFrame::Plain);
    else editor->setFrameStyle(QFrame::NoFrame);
    FEditor->SetTabChangesFocus(!FWantTabs);
    FEditor->OnTextChanged([this] {
        // Text set through WM_SETTEXT is reported by CMTextChanged, so reporting it here as well
        // would call OnChange twice.
        if (FSettingText) return;
        // An exception from an OnChange handler must not pass through Qt's signal dispatch, so it
        // is dealt with here.
        try {
            Change();
        } catch (...) {
            HandleCurrentException(this);
        }
    });
    // Clearing FEditor along with the widget lets the null tests in the other methods stand for
    // "no window".
    QObject::connect(editor, &QObject::destroyed, [this] { FEditor.reset(); });
    return editor;
}

void TCustomMemo::InitializeWindow() {
    // A scroll area paints and takes mouse input on its viewport, a separate child widget, so that
    // one has to be bridged besides the editor. The Apply calls after it bring in property values
    // set before the window existed.
    BridgeChildWidget(FEditor->Widget()->viewport());
    ApplyLayout();
    ApplyReadOnly();
    ApplyHideSelection();
    TWinControl::InitializeWindow();
}

void TCustomMemo::ApplyFontAndColor() {
    TWinControl::ApplyFontAndColor();
    if (FEditor != nullptr) {
        FEditor->Widget()->viewport()->setAutoFillBackground(true);
        // The inactive selection colours are derived from the active ones, so they are worked out
        // again after the base class has applied its colours.
        ApplyHideSelection();
    }
}

void TCustomMemo::ApplyHideSelection() {
    if (FEditor == nullptr) return;
    // Without the focus the selection is shown only when HideSelection is off.
    QWidget* editor = FEditor->Widget();
    QPalette palette = editor->palette();
    const QPalette active = palette;
    // Hiding works by colour: without the focus, selected text is drawn in the normal text and
    // background colours. The selection itself stays in place.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     FHideSelection ? active.color(QPalette::Active, QPalette::Base)
                                    : active.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     FHideSelection ? active.color(QPalette::Active, QPalette::Text)
                                    : active.color(QPalette::Active, QPalette::HighlightedText));
    editor->setPalette(palette);
}

void TCustomMemo::SetHideSelection(bool Value) {
    if (Value == FHideSelection) return;
    FHideSelection = Value;
    ApplyHideSelection();
}

void TCustomMemo::ApplyLayout() {
    if (FEditor == nullptr) return;
    FEditor->SetWordWrap(FWordWrap);
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const Qt::ScrollBarPolicy shown = ScrollBarsAsNeeded() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    FEditor->Widget()->setVerticalScrollBarPolicy(vertical ? shown : Qt::ScrollBarAlwaysOff);
    FEditor->Widget()->setHorizontalScrollBarPolicy(horizontal ? shown : Qt::ScrollBarAlwaysOff);
    // The option is read, changed and written back so that its other settings survive.
    QTextOption option = FEditor->Document()->defaultTextOption();
    option.setAlignment(FAlignment == taCenter         ? Qt::AlignHCenter
                        : FAlignment == taRightJustify ? Qt::AlignRight
                                                       : Qt::AlignLeft);
    FEditor->Document()->setDefaultTextOption(option);
}

void TCustomMemo::ApplyReadOnly() {
    if (FEditor == nullptr) return;
    // This has to come first: Qt's editor resets its interaction flags when its read-only state
    // changes, which would undo the flags set below.
    FEditor->SetReadOnly(FReadOnly);
    // A read-only editor still shows a caret and lets the user select with the keys.
    if (FReadOnly) FEditor->SetTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The editor turns the input method on and off with its read-only state.
    if (ImeMode() == imDisable) FEditor->Widget()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TCustomMemo::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    ApplyReadOnly();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    ApplyLayout();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    ApplyLayout();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    ApplyLayout();
}

void TCustomMemo::SetWantTabs(bool Value) {
    FWantTabs = Value;
    if (FEditor != nullptr) FEditor->SetTabChangesFocus(!Value);
}

void TCustomMemo::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The frame is only chosen while the window is being created, so a new border needs a new
    // window.
    RecreateWnd();
}

bool TCustomMemo::Modified() const { return FEditor != nullptr && FEditor->Document()->isModified(); }

// Without an editor the value is dropped, not remembered for later.
void TCustomMemo::SetModified(bool Value) {
    if (FEditor != nullptr) FEditor->Document()->setModified(Value);
}

// Positions are the editor's, where a paragraph break counts as one: in "ab\r\ncd" the "c" is at
// 3, although it is at offset 4 in the text. SelLength counts the same way.
int TCustomMemo::SelStart() const { return FEditor != nullptr ? FEditor->TextCursor().selectionStart() : 0; }

void TCustomMemo::SetSelStart(int Value) {
    QTextCursor cursor = TextEditor()->TextCursor();
    // characterCount includes the final paragraph end, so the last valid position is one less; an
    // empty document has count 1 and allows only 0. Moving the caret this way drops any selection,
    // so SelLength has to be set after SelStart.
    cursor.setPosition(std::clamp(Value, 0, FEditor->Document()->characterCount() - 1));
    FEditor->SetTextCursor(cursor);
}

int TCustomMemo::SelLength() const {
    if (FEditor == nullptr) return 0;
    const QTextCursor cursor = FEditor->TextCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TCustomMemo::SetSelLength(int Value) {
    QTextCursor cursor = TextEditor()->TextCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    // The anchor stays at the old start and the caret moves to the end, cut at the end of the
    // text: in "abcd" with start 2, a length of 10 stops at position 4 and selects two characters.
    cursor.setPosition(std::clamp(start + Value, 0, FEditor->Document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    FEditor->SetTextCursor(cursor);
}

std::string TCustomMemo::SelText() const {
    if (FEditor == nullptr) return std::string();
    // Qt separates paragraphs in selected text with U+2029, which FromEditorText would not turn
    // into CR LF.
    return FromEditorText(FEditor->TextCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'));
}

void TCustomMemo::SelectAll() { TextEditor()->SelectAll(); }

void TCustomMemo::Change() {
    if (OnChange) OnChange(this);
}

void TCustomMemo::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // Text set by the program is a change like any typed one.
    Change();
}

// Refused text raises an exception here, whereas input turned away by FitsCapacity is reported
// with a beep and a message.
void TCustomMemo::TextRefused() { throw EInvalidOperation("Text exceeds memo capacity"); }

QWidget* TCustomMemo::ClientWidget() const { return FEditor != nullptr ? FEditor->Widget()->viewport() : nullptr; }

// Needs an existing editor; both callers test for it first. For the paragraphs "ab" and "cd"
// characterCount is 6 and blockCount 2, so the length is 6 - 1 + 2 - 1 = 6, the size of
// "ab\r\ncd".
size_t TCustomMemo::KeptLength() const {
    const QTextDocument* doc = FEditor->Document();
    // Line breaks count as two characters, as they do in the text.
    const size_t length = static_cast<size_t>(doc->characterCount() - 1 + doc->blockCount() - 1);
    const QTextCursor cursor = FEditor->TextCursor();
    const size_t selected = static_cast<size_t>(cursor.selectionEnd() - cursor.selectionStart());
    return length - std::min(length, selected);
}

size_t TCustomMemo::Room() const {
    if (FMaxLength <= 0 || FEditor == nullptr) return SIZE_MAX;
    const size_t used = KeptLength();
    // The program may have set a text longer than MaxLength; with a limit of 10 and 12 characters
    // kept the room is 0, where a plain unsigned subtraction would wrap to a huge number.
    return static_cast<size_t>(FMaxLength) > used ? static_cast<size_t>(FMaxLength) - used : 0;
}

bool TCustomMemo::FitsCapacity(size_t Count) {
    if (FEditor == nullptr) return true;
    const size_t used = KeptLength();
    // Comparing with the difference avoids overflow in used + Count, and testing used first keeps
    // the difference from wrapping.
    if (used <= FCapacity && Count <= FCapacity - used) return true;
    MessageBeep(MB_OK);
    ShowMessage("Text exceeds memo capacity: the editor holds at most " + std::to_string(FCapacity) +
                " characters, so this text was not inserted");
    return false;
}

void TCustomMemo::InsertLimited(const std::string& Text) {
    // WM_PASTE reaches this point without a read-only test of its own, so the test has to be here.
    if (FEditor == nullptr || FReadOnly) return;
    QString text = ToEditorText(Text);
    // Each break is added a second time to count as CR LF: "a\nb" is 3 + 1 = 4. Text over the
    // capacity is refused whole, while text over MaxLength is cut below.
    if (!FitsCapacity(static_cast<size_t>(text.size() + text.count(u'\n')))) return;
    const size_t room = Room();
    if (room != SIZE_MAX) {
        // Cut at the room left, a line break taking two.
        size_t used = 0;
        qsizetype keep = 0;
        while (keep < text.size()) {
            const size_t need = text[keep] == '\n' ? 2 : 1;
            // A break that does not fit completely is left out: with room 2, "a\nb" keeps only
            // "a", because 1 + 2 exceeds 2.
            if (used + need > room) break;
            used += need;
            ++keep;
        }
        if (keep < text.size()) MessageBeep(MB_OK);
        text.truncate(keep);
    }
    FEditor->TextCursor().insertText(text);
}

void TCustomMemo::PasteText() { InsertLimited(QGuiApplication::clipboard()->text().toStdString()); }

// True means the key has been used up here; false leaves it to the editor widget. The clipboard
// keys become messages, so handlers for those messages see them as well.
bool TCustomMemo::WindowKey(QKeyEvent* Event) {
    if (Event->matches(QKeySequence::Paste)) {
        Perform(WM_PASTE, 0, 0);
        return true;
    }
    if (Event->matches(QKeySequence::Cut)) {
        Perform(WM_CUT, 0, 0);
        return true;
    }
    if (Event->matches(QKeySequence::Copy)) {
        Perform(WM_COPY, 0, 0);
        return true;
    }
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Without WantReturns a plain Enter is swallowed, but Ctrl+Enter still goes on to make a line
    // break.
    if (enter && !FWantReturns && !(Event->modifiers() & Qt::ControlModifier)) return true;
    // This comes after the clipboard keys so that copying still works in a read-only memo; cut and
    // paste check the state where they are carried out.
    if (FReadOnly || FEditor == nullptr) return false;
    if (enter && !(Event->modifiers() & Qt::ShiftModifier)) {
        // The line break is made here: the editor widget ignores Ctrl+Enter, and on an
        // empty formatted paragraph it drops the formatting instead of breaking the line.
        if (!FitsCapacity(2)) return true;
        if (Room() < 2) {
            MessageBeep(MB_OK);
            return true;
        }
        QTextCursor cursor = FEditor->TextCursor();
        cursor.insertBlock();
        FEditor->SetTextCursor(cursor);
        return true;
    }
    const QString text = enter ? QString("\n") : Event->text();
    // Keys that add no printable text, such as the arrows or Backspace, skip the limits, so the
    // user can still move and delete in a full memo. Tab is not printable to Qt but does add a
    // character.
    if (text.isEmpty() || (!enter && !text[0].isPrint() && text[0] != '\t')) return false;
    const size_t need = enter ? 2 : static_cast<size_t>(text.size());  // Shift+Enter: a line break
    if (!FitsCapacity(need)) return true;
    if (need > Room()) {
        MessageBeep(MB_OK);
        return true;
    }
    // The limits allow the key, and the widget does the inserting itself.
    return false;
}

bool TCustomMemo::WindowContextMenu(QContextMenuEvent* Event) {
    if (FEditor == nullptr) return false;
    QWidget* viewport = FEditor->Widget()->viewport();
    QMenu* menu = FEditor->CreateStandardContextMenu(viewport->mapFrom(FEditor->Widget(), Event->pos()));
    if (menu == nullptr) return false;
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The editor's own actions call its slots directly; these go through the messages.
    const struct {
        const char* name;
        UINT msg;
    } routed[] = {{"edit-cut", WM_CUT},
                  {"edit-copy", WM_COPY},
                  {"edit-paste", WM_PASTE},
                  {"edit-delete", WM_CLEAR},
                  {"edit-undo", WM_UNDO}};
    for (QAction* action : menu->actions()) {
        for (const auto& r : routed) {
            if (action->objectName() != QLatin1String(r.name)) continue;
            // The action's own connection has to go first, or the editor would carry out the
            // command a second time.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            const UINT msg = r.msg;
            // With the menu as context object the connection ends when the menu is deleted.
            QObject::connect(action, &QAction::triggered, menu, [this, msg] {
                try {
                    Perform(msg, 0, 0);
                } catch (...) {
                    HandleCurrentException(this);
                }
            });
        }
    }
    menu->popup(Event->globalPos());
    return true;
}

void TCustomMemo::DefaultHandler(TMessage& Message) {
    // The capacity holds whether or not the window exists yet.
    if (Message.Msg == WM_SETTEXT && Message.LParam != 0 &&
        CharacterCount(reinterpret_cast<const char*>(Message.LParam)) > FCapacity) {
        // Returning without calling the base class keeps the old text, and 0 reports the refusal.
        // A null LParam means empty text and passes.
        Message.Result = 0;
        return;
    }
    TWinControl::DefaultHandler(Message);
}

bool TCustomMemo::DefaultWindowProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETTEXT: {
            const char* text = Message.LParam != 0 ? reinterpret_cast<const char*>(Message.LParam) : "";
            // Keeps the editor's change signal quiet while the text is replaced; the guard clears
            // the flag even if the conversion throws.
            FSettingText = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{FSettingText};
            FEditor->SetPlainText(ToEditorText(text));
            Message.Result = 1;
            return true;
        }
        // The length is in bytes with breaks as CR LF and without the terminator: the editor text
        // "a\n" gives 3, so a buffer for WM_GETTEXT needs 4.
        case WM_GETTEXTLENGTH:
            Message.Result = static_cast<LRESULT>(FromEditorText(FEditor->PlainText()).size());
            return true;
        case WM_GETTEXT: {
            // WParam is the buffer size including the terminator, so 0 has to be turned away
            // before 1 is subtracted. With size 4, "abcdef" is copied as "abc" plus the terminator
            // and the result is 3.
            if (Message.WParam == 0 || Message.LParam == 0) return true;
            const std::string text = FromEditorText(FEditor->PlainText());
            const size_t n = std::min<size_t>(text.size(), Message.WParam - 1);
            char* out = reinterpret_cast<char*>(Message.LParam);
            std::copy_n(text.data(), n, out);
            out[n] = '\0';
            Message.Result = static_cast<LRESULT>(n);
            return true;
        }
        case WM_CUT:
            // Cut, clear and undo do nothing in a read-only memo but still count as handled; copy
            // needs no such test since it leaves the text alone.
            if (!FReadOnly) FEditor->Cut();
            return true;
        case WM_COPY: FEditor->Copy(); return true;
        case WM_PASTE: PasteText(); return true;
        case WM_CLEAR:
            if (!FReadOnly) FEditor->TextCursor().removeSelectedText();
            return true;
        case WM_UNDO:
            if (!FReadOnly) FEditor->Undo();
            return true;
        default: return TWinControl::DefaultWindowProc(Message);
    }
}

}  // namespace vcl
