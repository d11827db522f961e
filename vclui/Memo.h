// The multi-line text editor: TCustomMemo over QPlainTextEdit, and its Lines.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "vcl/Strings.h"
#include "vclui/Controls.h"
#include "vclui/Export.h"

class QPlainTextEdit;
class QContextMenuEvent;

namespace vcl {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo;
class TTextEditor;

// An editor's text as a list of lines: what the memo's and the rich editor's lines share.
// Whole texts go to the control in one piece (one change, one refusal when too large).
class VCLUI_API TEditorLines : public TStrings {
public:
    explicit TEditorLines(TCustomMemo& Control) : FControl(Control) {}

    void Clear() override;
    void SetText(const std::string& Value) override;
    void Assign(const TPersistent& Source) override;

protected:
    // Raises EInvalidOperation unless 0 <= Index <= Limit.
    void CheckIndex(int Index, int Limit) const;

private:
    TCustomMemo& FControl;
};

// The memo's text as a list of lines, read from and written to the editor (whose window is
// created when the lines are first used).
class VCLUI_API TMemoLines : public TEditorLines {
public:
    explicit TMemoLines(TCustomMemo& Memo) : TEditorLines(Memo), FMemo(Memo) {}

    int Count() const override;
    std::string Get(int Index) const override;
    void Put(int Index, std::string Value) override;
    void Insert(int Index, std::string S) override;
    void Delete(int Index) override;

private:
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& Lines);
    TCustomMemo& FMemo;
};

class VCLUI_API TCustomMemo : public TWinControl {
public:
    VCL_CLASS_INFO
    // What the editor holds at most, in characters: a larger text is refused.
    static constexpr size_t kDefaultCapacity = 16 * 1024 * 1024;

    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TMemoLines* Lines() { return &FLines; }
    void SetLines(const TStrings& Value) { FLines.Assign(Value); }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // The most characters the user may type or paste; 0 for no limit. Text set by the
    // program is not limited by it.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool WantTabs() const override { return FWantTabs; }
    void SetWantTabs(bool Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    size_t Capacity() const { return FCapacity; }
    void SetCapacity(size_t Value) { FCapacity = Value; }

    bool Modified() const;
    void SetModified(bool Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    std::string SelText() const;
    void SelectAll();
    void Clear() { SetText(std::string()); }
    void ClearSelection() { Perform(WM_CLEAR, 0, 0); }
    void CutToClipboard() { Perform(WM_CUT, 0, 0); }
    void CopyToClipboard() { Perform(WM_COPY, 0, 0); }
    void PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

    // The editor widget (created with the window).
    QPlainTextEdit* Editor() const;
    // The same editor through the calls every text editor widget offers.
    TTextEditor* TextEditor() const;

    TNotifyEvent OnChange;

protected:
    // The text changed, by the user or by the program.
    virtual void Change();
    // The editor widget this control's window is; the memo's is a plain-text editor.
    virtual std::unique_ptr<TTextEditor> CreateEditor(QWidget* Parent);
    // Whether scroll bars the control has show only while there is something to scroll.
    virtual bool ScrollBarsAsNeeded() const { return false; }
    // Pastes the clipboard at the caret within MaxLength (the window's WM_PASTE).
    virtual void PasteText();
    // Inserts text at the caret, cut to the room MaxLength leaves (with a beep).
    void InsertLimited(const std::string& Text);
    // Characters the user may still add, or SIZE_MAX without a limit.
    size_t Room() const;
    // Whether Count more characters (a line break counting two) fit the capacity once the
    // selection they replace is gone. When they do not, the user is told (a beep and a
    // message) and nothing may be inserted: text past the capacity could be stored but
    // never shown again.
    bool FitsCapacity(size_t Count);
    // The window's own commands chosen from its context menu go through the messages
    // (WM_CUT, WM_PASTE, ...), so a handler that refuses them refuses them there too.
    bool WindowContextMenu(QContextMenuEvent* Event) override;
    // Runs Action (which changes the editor's text) without a change notice per edit.
    void WithoutChangeNotices(const std::function<void()>& Action);

    void CreateParams(TCreateParams& Params) override;
    QWidget* CreateWindowHandle(const TCreateParams& Params) override;
    void InitializeWindow() override;
    void ApplyFontAndColor() override;
    void DefaultHandler(TMessage& Message) override;
    bool DefaultWindowProc(TMessage& Message) override;
    QWidget* ClientWidget() const override;
    bool WindowKey(QKeyEvent* Event) override;
    void CMTextChanged(TMessage& Message) override;
    void TextRefused() override;

    void ApplyLayout();

private:
    void ApplyReadOnly();
    void ApplyHideSelection();
    // Characters of the text that stay when the selection is replaced.
    size_t KeptLength() const;

    TMemoLines FLines;
    std::unique_ptr<TTextEditor> FEditor;
    bool FReadOnly = false;
    int FMaxLength = 0;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    TAlignment FAlignment = taLeftJustify;
    bool FWantTabs = false;
    bool FWantReturns = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FHideSelection = true;
    size_t FCapacity = kDefaultCapacity;
    bool FSettingText = false;
};

class VCLUI_API TMemo : public TCustomMemo {
public:
    VCL_CLASS_INFO
    using TCustomMemo::TCustomMemo;
};

// Line breaks made uniform: every CR, LF or CR LF becomes CR LF.
VCLUI_API std::string AdjustLineBreaks(const std::string& S);

}  // namespace vcl
