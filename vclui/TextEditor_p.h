// What the memo and the rich edit need of their editor widget. QPlainTextEdit and
// QTextEdit offer the same calls without a common base that has them, so the memo
// talks to either through this interface and never names the widget class.
#pragma once

#include <QAbstractScrollArea>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include "vclui/Export.h"

namespace vcl {

class VCLUI_API TTextEditor {
public:
    virtual ~TTextEditor() = default;

    virtual QAbstractScrollArea* Widget() const = 0;
    virtual QTextDocument* Document() const = 0;
    virtual QTextCursor TextCursor() const = 0;
    virtual void SetTextCursor(const QTextCursor& Cursor) = 0;
    virtual void SetWordWrap(bool Value) = 0;
    virtual void SetReadOnly(bool Value) = 0;
    virtual void SetTextInteractionFlags(Qt::TextInteractionFlags Flags) = 0;
    virtual void SetTabChangesFocus(bool Value) = 0;
    virtual void SetPlainText(const QString& Text) = 0;
    virtual QString PlainText() const = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    // The window's own paste: whatever the clipboard holds, in the editor's richest form.
    virtual void Paste() = 0;
    virtual void Undo() = 0;
    virtual void SelectAll() = 0;
    // A menu of the editor's own commands (undo, cut, copy, paste, ...), for the caller to show.
    virtual QMenu* CreateStandardContextMenu(const QPoint& Position) = 0;
    virtual void OnTextChanged(std::function<void()> Handler) = 0;
    virtual void OnSelectionChanged(std::function<void()> Handler) = 0;
};

// The interface over one of Qt's text editors (QPlainTextEdit or QTextEdit).
template <class Edit>
class TTextEditorOf final : public TTextEditor {
public:
    explicit TTextEditorOf(Edit* Widget) : FEdit(Widget) {}

    QAbstractScrollArea* Widget() const override { return FEdit; }
    QTextDocument* Document() const override { return FEdit->document(); }
    QTextCursor TextCursor() const override { return FEdit->textCursor(); }
    void SetTextCursor(const QTextCursor& Cursor) override { FEdit->setTextCursor(Cursor); }
    void SetWordWrap(bool Value) override { FEdit->setLineWrapMode(Value ? Edit::WidgetWidth : Edit::NoWrap); }
    void SetReadOnly(bool Value) override { FEdit->setReadOnly(Value); }
    void SetTextInteractionFlags(Qt::TextInteractionFlags Flags) override { FEdit->setTextInteractionFlags(Flags); }
    void SetTabChangesFocus(bool Value) override { FEdit->setTabChangesFocus(Value); }
    void SetPlainText(const QString& Text) override { FEdit->setPlainText(Text); }
    // The document's characters with its paragraph and line separators as line feeds. Not
    // toPlainText(): that also turns no-break spaces into spaces, which would change
    // the stored bytes of text nobody edited.
    QString PlainText() const override {
        QString text = FEdit->document()->toRawText();
        for (QChar& c : text) {
            const char16_t u = c.unicode();
            if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1) c = u'\n';
        }
        return text;
    }
    void Cut() override { FEdit->cut(); }
    void Copy() override { FEdit->copy(); }
    void Paste() override { FEdit->paste(); }
    void Undo() override { FEdit->undo(); }
    void SelectAll() override { FEdit->selectAll(); }
    QMenu* CreateStandardContextMenu(const QPoint& Position) override {
        return FEdit->createStandardContextMenu(Position);
    }
    void OnTextChanged(std::function<void()> Handler) override {
        QObject::connect(FEdit, &Edit::textChanged, FEdit, std::move(Handler));
    }
    void OnSelectionChanged(std::function<void()> Handler) override {
        // A moved caret is a new selection of length 0.
        QObject::connect(FEdit, &Edit::selectionChanged, FEdit, Handler);
        QObject::connect(FEdit, &Edit::cursorPositionChanged, FEdit, std::move(Handler));
    }

private:
    Edit* FEdit;
};

}  // namespace vcl
