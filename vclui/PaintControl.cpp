/*
 * Lets a control have its text drawn into a canvas by a Qt editor that stays off screen. Handle
 * builds the editor on demand, copying the owner's look once, so a later change of font or
 * wrapping shows only after DestroyHandle and another Handle. The window procedure object then
 * turns messages into calls on the editor: text goes in with WM_SETTEXT, after which WM_ERASEBKGND
 * and WM_PAINT draw it at the canvas origin. The paint control owns both the editor and the
 * procedure.
 */
#include "vclui/PaintControl.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

#include "vcl/FileRoutines.h"
#include "vclui/Canvas.h"
#include "vclui/Controls.h"
#include "vclui/Memo.h"
#include "vclui/QtConvert_p.h"
#include "vclui/WindowCalls.h"

namespace vcl {

// The window procedure of the hidden editor.
class TEditWindowProcedure : public TWindowProcedure {
public:
    TEditWindowProcedure(QPlainTextEdit* Editor, TColor Color) : FEditor(Editor), FColor(Color) {}

    LRESULT WindowProc(UINT Msg, WPARAM WParam, LPARAM LParam) override {
        switch (Msg) {
            case WM_SETTEXT: {
                const char* text = LParam != 0 ? reinterpret_cast<const char*>(LParam) : "";
                std::string lf;
                // CR LF and a lone CR each become one LF, so "a\r\nb\rc" is stored as "a\nb\nc".
                // Reading p[1] stays inside the string, since at worst it is the terminating zero.
                for (const char* p = text; *p != '\0'; ++p) {
                    if (*p == '\r') {
                        lf.push_back('\n');
                        if (p[1] == '\n') ++p;
                    } else {
                        lf.push_back(*p);
                    }
                }
                FEditor->setPlainText(QString::fromStdString(lf));
                return 1;
            }
            // Counts UTF-8 bytes, not characters: "é" has length 2.
            case WM_GETTEXTLENGTH: return static_cast<LRESULT>(FEditor->toPlainText().toStdString().size());
            case WM_ERASEBKGND: {
                HDC dc = WParamToDC(WParam);
                if (dc == nullptr) return 0;
                dc->Painter().fillRect(QRect(0, 0, FEditor->width(), FEditor->height()), ToQColor(FColor));
                return 1;
            }
            case WM_PAINT: {
                HDC dc = WParamToDC(WParam);
                if (dc == nullptr) return 0;
                // The empty region stands for the whole editor.
                FEditor->render(&dc->Painter(), QPoint(0, 0), QRegion(), QWidget::DrawChildren);
                return 0;
            }
            default: return 0;
        }
    }

private:
    QPlainTextEdit* FEditor;
    TColor FColor;
};

// Makes no window and does not check the class name; both wait for Handle.
TPaintControl::TPaintControl(TWinControl* AOwner, const std::string& ClassName)
    : FOwner(AOwner), FClassName(ClassName) {}

TPaintControl::~TPaintControl() { DestroyHandle(); }

HWND TPaintControl::Handle() {
    if (FHandle != nullptr) return FHandle;
    if (CompareText(FClassName, "EDIT") != 0) throw EInvalidOperation("Cannot create a window of class " + FClassName);
    auto* editor = new QPlainTextEdit(FOwner->Handle());
    editor->setAttribute(Qt::WA_DontShowOnScreen);
    // An explicitly hidden child stays hidden when its parent is shown.
    editor->hide();
    // Without frame or scroll bars the text area gets the full client width for wrapping.
    editor->setFrameStyle(QFrame::NoFrame);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setFocusPolicy(Qt::NoFocus);
    editor->setFont(ToQFont(*FOwner->Font()));
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, ToQColor(FOwner->Color()));
    palette.setColor(QPalette::Text, ToQColor(FOwner->Font()->Color()));
    editor->setPalette(palette);
    // Copies look like the owner: the same wrapping and alignment when it is a memo.
    if (auto* memo = dynamic_cast<TCustomMemo*>(FOwner)) {
        editor->setLineWrapMode(memo->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        QTextOption option = editor->document()->defaultTextOption();
        option.setAlignment(memo->Alignment() == taCenter         ? Qt::AlignHCenter
                            : memo->Alignment() == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignLeft);
        editor->document()->setDefaultTextOption(option);
    }
    const TRect client = FOwner->ClientRect();
    // A collapsed owner still gives a usable editor: a client area of 0 by 20 becomes 1 by 20.
    editor->setGeometry(0, 0, std::max(1, client.Width()), std::max(1, client.Height()));
    FHandle = editor;
    FProcedure = std::make_unique<TEditWindowProcedure>(editor, FOwner->Color());
    SetWindowProcedure(editor, FProcedure.get());
    // The editor is a Qt child of the owner's window and dies with it. Clearing the handle then
    // keeps DestroyHandle from deleting it twice and lets Handle build a new one.
    QObject::connect(editor, &QObject::destroyed, [this] { FHandle = nullptr; });
    return editor;
}

void TPaintControl::DestroyHandle() {
    if (FHandle == nullptr) return;
    QPlainTextEdit* editor = FHandle;
    QObject::disconnect(editor, &QObject::destroyed, nullptr, nullptr);
    // The procedure is detached before the editor goes and freed last, so no message can reach a
    // freed object.
    SetWindowProcedure(editor, nullptr);
    FHandle = nullptr;
    delete editor;
    FProcedure.reset();
}

}  // namespace vcl
