// Buttons, labels and panels: the plain controls a form puts around its editors.
#pragma once

#include <cstdint>
#include <string>

#include "vclui/Controls.h"
#include "vclui/Export.h"
#include "vclui/Memo.h"

namespace vcl {

// A push button; its window is a Qt push button. A left click, or Space or Enter while
// it has the focus, calls Click (OnClick).
class VCLUI_API TButton : public TWinControl {
public:
    VCL_CLASS_INFO
    explicit TButton(TComponent* AOwner);

    std::string Caption() { return Text(); }
    void SetCaption(const std::string& Value) { SetText(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    QWidget* CreateWindowHandle(const TCreateParams& Params) override;
    void InitializeWindow() override;
    void CMTextChanged(TMessage& Message) override;
    void KeyPress(TKeyChar& Key) override;
};

// A one-line text box; its window is a Qt line edit. OnChange follows every change of
// its text, typed or set.
class VCLUI_API TEdit : public TWinControl {
public:
    VCL_CLASS_INFO
    explicit TEdit(TComponent* AOwner);

    // Grey text shown while the box is empty.
    const std::string& PlaceholderText() const { return FPlaceholder; }
    void SetPlaceholderText(const std::string& Value);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    QWidget* CreateWindowHandle(const TCreateParams& Params) override;
    void InitializeWindow() override;
    void CMTextChanged(TMessage& Message) override;
    virtual void Change();

private:
    std::string FPlaceholder;
};

// One line of text on its parent's background.
class VCLUI_API TLabel : public TWinControl {
public:
    VCL_CLASS_INFO
    explicit TLabel(TComponent* AOwner);

    std::string Caption() { return Text(); }
    void SetCaption(const std::string& Value) { SetText(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    QWidget* CreateWindowHandle(const TCreateParams& Params) override;
    void InitializeWindow() override;
    void CMTextChanged(TMessage& Message) override;

private:
    void ApplyText();
    TAlignment FAlignment = taLeftJustify;
};

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };

// A container with a bevelled edge and a caption: a tool bar, a status line.
class VCLUI_API TPanel : public TCustomControl {
public:
    VCL_CLASS_INFO
    explicit TPanel(TComponent* AOwner);

    std::string Caption() { return Text(); }
    void SetCaption(const std::string& Value) { SetText(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;

private:
    TAlignment FAlignment = taCenter;
    TBevelCut FBevelOuter = bvRaised;
};

}  // namespace vcl
