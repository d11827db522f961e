/*
 * Puts a rich edit control on top of a QTextEdit and its document. The line list edits paragraphs
 * directly through text cursors and passes whole streams to LoadDocument and SaveDocument, which
 * read and write the document as formatted or plain text. Protection is a property in the
 * character format; keys, cut, clear and paste ask MayChange about it before they reach the
 * inherited handling. Editor signals become selection and size events, sent only when the value
 * differs from the last one reported, and InitializeWindow resets those remembered values for a
 * new window.
 */
#include "vclui/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <algorithm>
#include <climits>
#include <cmath>

#include "vcl/Streams.h"
#include "vclui/Forms.h"
#include "vclui/RichTextStorage_p.h"
#include "vclui/RtfWriter_p.h"
#include "vclui/TextEditor_p.h"

namespace vcl {

namespace {

constexpr int kUtf8 = 65001;

// Lines are the document's paragraphs; the empty one after a final break is no line.
int LineCount(const QTextDocument& doc) {
    // A block's length includes its separator, so an empty block has length 1. "a\nb" and "a\nb\n"
    // both count 2 lines, and an empty document counts 0.
    const int blocks = doc.blockCount();
    return doc.lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TRichEditStrings

TRichEditStrings::TRichEditStrings(TCustomRichEdit& Edit) : TEditorLines(Edit), FEdit(Edit) {}

int TRichEditStrings::Count() const { return LineCount(*FEdit.TextEditor()->Document()); }

std::string TRichEditStrings::Get(int Index) const {
    const QTextDocument& doc = *FEdit.TextEditor()->Document();
    // The bound is the highest valid index; for an empty text it is -1, so no index fits.
    CheckIndex(Index, LineCount(doc) - 1);
    return doc.findBlockByNumber(Index).text().toStdString();
}

void TRichEditStrings::Put(int Index, std::string Value) {
    QTextDocument& doc = *FEdit.TextEditor()->Document();
    CheckIndex(Index, LineCount(doc) - 1);
    // The new text takes the formatting of the line's start.
    const QTextBlock block = doc.findBlockByNumber(Index);
    QTextCursor cursor(block);
    // The selection stops before the paragraph separator, so the next line stays separate. A line
    // break inside Value splits the line in two.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(Value));
}

void TRichEditStrings::Insert(int Index, std::string S) {
    QTextDocument& doc = *FEdit.TextEditor()->Document();
    const int count = LineCount(doc);
    CheckIndex(Index, count);
    const QString text = QString::fromStdString(S);
    if (Index < count) {
        // The text lands at the start of the old line and the new break pushes that line down: "x"
        // inserted at 1 into "a\nb" gives "a\nx\nb".
        QTextCursor cursor(doc.findBlockByNumber(Index));
        cursor.insertText(text);
        cursor.insertBlock();
    } else if (count < doc.blockCount()) {
        // The empty paragraph after the last line takes the line and a new one follows.
        QTextCursor cursor(doc.lastBlock());
        // Keeps the final break: "b" added to "a\n" gives "a\nb\n". An empty document also comes
        // this way, so its first line is stored as "x\n".
        cursor.insertText(text);
        cursor.insertBlock();
    } else {
        // The last line has no break after it, so the break goes in front of the new text: "a" and
        // "b" give "a\nb".
        QTextCursor cursor(&doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(text);
    }
}

void TRichEditStrings::Delete(int Index) {
    QTextDocument& doc = *FEdit.TextEditor()->Document();
    CheckIndex(Index, LineCount(doc) - 1);
    const QTextBlock block = doc.findBlockByNumber(Index);
    QTextCursor cursor(block);
    if (block.next().isValid()) {
        // Selects the line with its own separator, up to the start of the next paragraph.
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else if (block.previous().isValid()) {
        // The last paragraph has no following separator to remove, so the one before it goes. For
        // "b" in "a\nb" the selection runs from 0 + 2 - 1 = 1 to 2 + 2 - 1 = 3, which leaves "a".
        cursor.setPosition(block.previous().position() + block.previous().length() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else {
        // A document keeps at least one paragraph, so the only line is just emptied.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TRichEditStrings::LoadFromStream(TStream& Stream) {
    const int64_t left = Stream.Size() - Stream.Position();
    // A position past the end counts as nothing left; LoadDocument still runs with empty input.
    std::string bytes(static_cast<size_t>(std::max<int64_t>(left, 0)), '\0');
    if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    FEdit.LoadDocument(bytes);
}

void TRichEditStrings::SaveToStream(TStream& Stream) const {
    const std::string bytes = FEdit.SaveDocument();
    if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---------------------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomMemo(AOwner), FRichLines(*this) {}

TCustomRichEdit::~TCustomRichEdit() {
    // An exception from the OnSaveClipboard handler must not leave a destructor, as that would end
    // the program.
    try {
        AskToKeepClipboard();
    } catch (...) {
        HandleCurrentException(this);
    }
}

QTextEdit* TCustomRichEdit::Editor() const { return qobject_cast<QTextEdit*>(TextEditor()->Widget()); }

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
    TCustomMemo::CreateParams(Params);
    Params.WinClassName = "RICHEDIT";
}

std::unique_ptr<TTextEditor> TCustomRichEdit::CreateEditor(QWidget* Parent) {
    auto* editor = new QTextEdit(Parent);
    editor->setAcceptRichText(true);
    return std::make_unique<TTextEditorOf<QTextEdit>>(editor);
}

void TCustomRichEdit::InitializeWindow() {
    TCustomMemo::InitializeWindow();
    // No real position or height is -1, so the first values of a new window are reported.
    FLastSelStart = FLastSelLength = FLastRequestedHeight = -1;
    TTextEditor* editor = TextEditor();
    editor->OnSelectionChanged([this] {
        // Exceptions are caught here because they must not travel through Qt's signal delivery.
        try {
            SelectionMoved();
        } catch (...) {
            HandleCurrentException(this);
        }
    });
    // The layout works in steps and reports partial sizes; the full height is asked for
    // once an edit or a re-wrap is over (asking inside an edit disturbs the editor).
    const auto resized = [this] {
        try {
            ContentsResized();
        } catch (...) {
            HandleCurrentException(this);
        }
    };
    QTextDocument* doc = editor->Document();
    // The widget is the context of the connection, so calls still queued when it is destroyed are
    // dropped.
    QObject::connect(doc, &QTextDocument::contentsChanged, editor->Widget(), resized, Qt::QueuedConnection);
    QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, editor->Widget(),
                     resized, Qt::QueuedConnection);
}

void TCustomRichEdit::SetHideScrollBars(bool Value) {
    if (Value == FHideScrollBars) return;
    FHideScrollBars = Value;
    ApplyLayout();
}

void TCustomRichEdit::LoadDocument(std::string_view Bytes) {
    TTextEditor* editor = TextEditor();
    QTextDocument& doc = *editor->Document();
    const QString before = doc.toRawText();
    const QTextCursor cursor = editor->TextCursor();
    // Anchor and position are kept separately, so a selection made backwards can be restored that
    // way.
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    QAbstractScrollArea* area = editor->Widget();
    const int vertical = area->verticalScrollBar()->value();
    const int horizontal = area->horizontalScrollBar()->value();

    TRtfLimits limits;
    // The limit is an int, so a larger capacity is cut to INT_MAX.
    limits.MaxCharacters = static_cast<int>(std::min<size_t>(Capacity(), INT_MAX));
    // The load is wrapped so that the one Change call at the end speaks for all of it. That call
    // is made even when the text came out the same.
    WithoutChangeNotices([&] { LoadDocumentText(doc, Bytes, FPlainText, kUtf8, limits); });
    doc.setModified(false);
    // Only characters are compared; new formatting on the same text still counts as the same.
    if (doc.toRawText() == before) {
        // The same text again: the user keeps the caret, the selection and the view.
        QTextCursor kept(&doc);
        // characterCount includes the final paragraph separator, so the last caret position is one
        // less: 3 for "abc".
        const int last = doc.characterCount() - 1;
        kept.setPosition(std::clamp(anchor, 0, last));
        kept.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
        editor->SetTextCursor(kept);
        // The scroll bars are set after the cursor, because placing the cursor may scroll the
        // view.
        area->verticalScrollBar()->setValue(vertical);
        area->horizontalScrollBar()->setValue(horizontal);
    }
    Change();
}

std::string TCustomRichEdit::SaveDocument() const {
    const QTextDocument& doc = *TextEditor()->Document();
    return FPlainText ? SaveDocumentText(doc, true, kUtf8) : WriteRtf(doc, kDefaultCodePage);
}

bool TCustomRichEdit::IsProtected(int Position) const {
    // The format of the character at Position is the one a cursor after it reports.
    const QTextDocument& doc = *TextEditor()->Document();
    // The final separator is not a character of the text: for "abc" the valid positions are 0 to
    // 2. Positions outside give false, which lets MayChange ask about -1 at the start of the text.
    if (Position < 0 || Position >= doc.characterCount() - 1) return false;
    // A cursor needs a non-const document; this one only reads.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(Position + 1);
    return cursor.charFormat().boolProperty(kProtectedTextProperty);
}

// With a selection, true only if its characters are all protected; with a bare caret, it tells
// whether text typed there would be.
bool TCustomRichEdit::SelProtected() const {
    const QTextCursor cursor = TextEditor()->TextCursor();
    if (!cursor.hasSelection()) return cursor.charFormat().boolProperty(kProtectedTextProperty);
    for (int i = cursor.selectionStart(); i < cursor.selectionEnd(); ++i)
        if (!IsProtected(i)) return false;
    return true;
}

void TCustomRichEdit::SetSelProtected(bool Value) {
    TTextEditor* editor = TextEditor();
    QTextCharFormat format;
    format.setProperty(kProtectedTextProperty, Value);
    QTextCursor cursor = editor->TextCursor();
    // Merging changes this one property and leaves fonts and colours as they are.
    if (cursor.hasSelection()) cursor.mergeCharFormat(format);
    else {
        // What is typed next.
        QTextCharFormat next = cursor.charFormat();
        next.setProperty(kProtectedTextProperty, Value);
        cursor.setCharFormat(next);
        // The cursor is a copy, so the format takes effect only once it is set back in the editor.
        editor->SetTextCursor(cursor);
    }
}

// Decides whether the range from Start up to, but not including, End may be edited. One protected
// character in it is enough to ask ProtectChange; a range without any passes without an event.
bool TCustomRichEdit::MayChange(int Start, int End) {
    bool touches = false;
    // An insertion point is protected only between two protected characters. With 2 to 4
    // protected, inserting at 3 asks, while inserting at 2 or 5 does not.
    if (Start == End) touches = IsProtected(Start - 1) && IsProtected(Start);
    else
        for (int i = Start; i < End && !touches; ++i) touches = IsProtected(i);
    return !touches || ProtectChange(Start, End);
}

bool TCustomRichEdit::ProtectChange(int StartPos, int EndPos) {
    // Without a handler, or if the handler leaves the flag alone, the change is refused.
    bool allow = false;
    if (OnProtectChange) OnProtectChange(this, StartPos, EndPos, allow);
    return allow;
}

bool TCustomRichEdit::WindowKey(QKeyEvent* Event) {
    // Copying changes nothing, and cut and paste are checked in DefaultWindowProc; checking them
    // here too could raise the event twice.
    if (!ReadOnly() && !Event->matches(QKeySequence::Copy) && !Event->matches(QKeySequence::Cut) &&
        !Event->matches(QKeySequence::Paste)) {
        const QTextCursor cursor = TextEditor()->TextCursor();
        int start = cursor.selectionStart();
        int end = cursor.selectionEnd();
        const int key = Event->key();
        // Only keys that alter text are checked, so moving the caret through protected text raises
        // no event.
        const bool edits = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Return ||
                           key == Qt::Key_Enter || key == Qt::Key_Tab ||
                           (!Event->text().isEmpty() && Event->text()[0].isPrint());
        if (edits) {
            // A bare caret is widened to the character the key removes: at 5, Backspace checks 4
            // to 5 and Delete checks 5 to 6. At either end of the text the range stays empty.
            if (start == end && key == Qt::Key_Backspace) start = std::max(0, start - 1);
            if (start == end && key == Qt::Key_Delete)
                end = std::min(start + 1, TextEditor()->Document()->characterCount() - 1);
            // Returning true marks the key as handled, so the editor never sees it.
            if (!MayChange(start, end)) return true;
        }
    }
    return TCustomMemo::WindowKey(Event);
}

bool TCustomRichEdit::DefaultWindowProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_CUT:
        case WM_CLEAR:
        case WM_PASTE: {
            // The message counts as handled although nothing was done.
            if (ReadOnly()) return true;
            const QTextCursor cursor = TextEditor()->TextCursor();
            if (!MayChange(cursor.selectionStart(), cursor.selectionEnd())) return true;
            break;
        }
        default: break;
    }
    const bool handled = TCustomMemo::DefaultWindowProc(Message);
    if (Message.Msg == WM_CUT || Message.Msg == WM_COPY) {
        // This runs after the action: a cut has already removed its selection, so only a copy can
        // be tested for one. The data object is remembered for AskToKeepClipboard.
        if (TextEditor()->TextCursor().hasSelection() || Message.Msg == WM_CUT)
            FClipboardData = QGuiApplication::clipboard()->mimeData();
    }
    return handled;
}

void TCustomRichEdit::PasteText() {
    if (ReadOnly()) return;
    // Formatted text keeps its formatting when it fits; past MaxLength it is cut as plain text.
    const size_t room = Room();
    const QString text = QGuiApplication::clipboard()->text();
    // A line break counts as two characters here: "a\nb" needs 3 + 1 = 4.
    if (!FitsCapacity(static_cast<size_t>(text.size() + text.count(u'\n')))) return;
    if (room == SIZE_MAX || static_cast<size_t>(text.size() + text.count(u'\n')) <= room) TextEditor()->Paste();
    else InsertLimited(text.toStdString());
}

void TCustomRichEdit::TextRefused() { throw EOutOfResources("The text is too large for the rich edit"); }

void TCustomRichEdit::SelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}

void TCustomRichEdit::SelectionMoved() {
    const int start = SelStart();
    const int length = SelLength();
    // The signal can come without a real move, for instance when only the direction of the
    // selection changes.
    if (start == FLastSelStart && length == FLastSelLength) return;
    // Stored before the event, so a signal raised from inside the handler for the same selection
    // is not reported again.
    FLastSelStart = start;
    FLastSelLength = length;
    SelectionChange();
}

void TCustomRichEdit::RequestSize(const TRect& Rect) {
    if (OnResizeRequest) OnResizeRequest(this, Rect);
}

void TCustomRichEdit::ContentsResized() {
    // The call was queued, so the window may be gone by now.
    if (!HandleAllocated()) return;
    // Rounded up so that the last line is not clipped: 40.2 asks for 41.
    const int height = static_cast<int>(std::ceil(TextEditor()->Document()->size().height()));
    if (height == FLastRequestedHeight) return;
    // Stored before the request: a handler that resizes the control can cause another layout, and
    // the same height must not be requested again.
    FLastRequestedHeight = height;
    RequestSize(Rect(0, 0, ClientWidth(), height));
}

bool TCustomRichEdit::SaveClipboard(int NumObjects, int NumChars) {
    // Without a handler the clipboard is kept.
    bool save = true;
    if (OnSaveClipboard) OnSaveClipboard(this, NumObjects, NumChars, save);
    return save;
}

void TCustomRichEdit::AskToKeepClipboard() {
    if (FClipboardData.isNull()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    // A different object means that something else has been copied since; that content is not this
    // control's to clear.
    if (data != FClipboardData.data()) return;
    const QString text = data->text();
    // Embedded objects appear in the text as replacement characters, so two letters and one
    // picture give 2 characters and 1 object.
    const int chars = static_cast<int>(text.size() - text.count(QChar::ObjectReplacementCharacter));
    const int objects = static_cast<int>(text.count(QChar::ObjectReplacementCharacter));
    if (!SaveClipboard(objects, chars)) clipboard->clear();
}

}  // namespace vcl
