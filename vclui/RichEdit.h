// The rich-text editor: TCustomRichEdit over QTextEdit, on the memo's base, and its Lines.
//
// Lines read and write the editor's paragraphs as plain lines; as a stream they carry
// the whole document: rich text (RTF, 7-bit, code page 1252 named in the header), or
// plain UTF-8 text with CR LF line breaks when PlainText is set. That stream form is
// what a database column of rich text holds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>

#include "vcl/Strings.h"
#include "vclui/Export.h"
#include "vclui/Memo.h"

class QMimeData;
class QTextEdit;

namespace vcl {

class TCustomRichEdit;

// The rich editor's paragraphs as plain lines; SetText takes plain text.
class VCLUI_API TRichEditStrings : public TEditorLines {
public:
    explicit TRichEditStrings(TCustomRichEdit& Edit);

    int Count() const override;
    std::string Get(int Index) const override;
    void Put(int Index, std::string Value) override;
    void Insert(int Index, std::string S) override;
    void Delete(int Index) override;

    // The whole document, as rich or plain text by the editor's PlainText.
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) const override;

private:
    TCustomRichEdit& FEdit;
};

// Asked before the user changes protected text (StartPos to EndPos); the change is
// made only when the handler sets AllowChange.
using TRichEditProtectChange = std::function<void(TObject* Sender, int StartPos, int EndPos, bool& AllowChange)>;
// The height of the contents changed: Rect is the client area the whole text needs.
using TRichEditResizeEvent = std::function<void(TObject* Sender, TRect Rect)>;
// The editor goes while the clipboard holds what it cut or copied; clearing
// SaveClipboard empties the clipboard.
using TRichEditSaveClipboard = std::function<void(TObject* Sender, int NumObjects, int NumChars, bool& SaveClipboard)>;

class VCLUI_API TCustomRichEdit : public TCustomMemo {
public:
    VCL_CLASS_INFO
    explicit TCustomRichEdit(TComponent* AOwner);
    ~TCustomRichEdit() override;

    TRichEditStrings* Lines() { return &FRichLines; }
    void SetLines(const TStrings& Value) { FRichLines.Assign(Value); }

    // How Lines store the document: plain text instead of rich text. Takes effect at the
    // next load or save.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }
    // Scroll bars the control has show only while there is something to scroll.
    bool HideScrollBars() const { return FHideScrollBars; }
    void SetHideScrollBars(bool Value);

    // Whether the selected text (or the text around the caret) is protected, and
    // protecting or freeing it.
    bool SelProtected() const;
    void SetSelProtected(bool Value);

    // Replaces the document with stored bytes (see the file comment). A document the
    // editor cannot take raises EOutOfResources and leaves the editor as it was. When the
    // new text is the text already shown, the caret and selection stay where they were.
    void LoadDocument(std::string_view Bytes);
    // The document as stored bytes.
    std::string SaveDocument() const;

    QTextEdit* Editor() const;

    TNotifyEvent OnSelectionChange;
    TRichEditProtectChange OnProtectChange;
    TRichEditResizeEvent OnResizeRequest;
    TRichEditSaveClipboard OnSaveClipboard;

protected:
    virtual void SelectionChange();
    // True when the change of protected text from StartPos to EndPos may go ahead.
    virtual bool ProtectChange(int StartPos, int EndPos);
    virtual void RequestSize(const TRect& Rect);
    // True when what this editor put on the clipboard stays there after it is gone.
    virtual bool SaveClipboard(int NumObjects, int NumChars);

    void CreateParams(TCreateParams& Params) override;
    std::unique_ptr<TTextEditor> CreateEditor(QWidget* Parent) override;
    void InitializeWindow() override;
    bool ScrollBarsAsNeeded() const override { return FHideScrollBars; }
    void PasteText() override;
    bool WindowKey(QKeyEvent* Event) override;
    bool DefaultWindowProc(TMessage& Message) override;
    void TextRefused() override;

private:
    // Whether changing [Start, End) (or inserting at Start when they are equal) touches
    // protected text, and if so whether the handler allows it.
    bool MayChange(int Start, int End);
    bool IsProtected(int Position) const;
    void SelectionMoved();
    void ContentsResized();
    void AskToKeepClipboard();

    TRichEditStrings FRichLines;
    bool FPlainText = false;
    bool FHideScrollBars = true;
    int FLastSelStart = -1;
    int FLastSelLength = -1;
    int FLastRequestedHeight = -1;
    QPointer<const QMimeData> FClipboardData;  // what this editor last cut or copied
};

class VCLUI_API TRichEdit : public TCustomRichEdit {
public:
    VCL_CLASS_INFO
    using TCustomRichEdit::TCustomRichEdit;
};

}  // namespace vcl
