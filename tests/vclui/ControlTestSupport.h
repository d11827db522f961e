// Driving controls as a user does: a shown, active form, real key and mouse events sent
// through the window system to whatever has the focus, and PNG grabs of forms.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vclui/Dialogs.h"
#include "vclui/Forms.h"

namespace vcltest {

// What the message boxes, beeps and the exception handler were given during a test.
struct Recorder {
    std::vector<std::pair<vcl::TMessageKind, std::string>> Boxes;
    std::vector<unsigned> Beeps;
    std::vector<std::pair<vcl::TObject*, std::string>> Exceptions;

    void Install(bool catchExceptions) {
        vcl::SetMessageBoxHook(
            [this](vcl::TMessageKind kind, const std::string& text) { Boxes.emplace_back(kind, text); });
        vcl::SetBeepHook([this](vcl::UINT type) { Beeps.push_back(type); });
        if (catchExceptions)
            vcl::Application->OnException = [this](vcl::TObject* sender, const vcl::Exception& e) {
                Exceptions.emplace_back(sender, e.Message());
            };
    }
    static void Remove() {
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetBeepHook(nullptr);
        vcl::Application->OnException = nullptr;
    }
};

// A form, shown and active for the length of a test; the recorder catches boxes, beeps
// and exceptions.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record.Install(true);
        Form = std::make_unique<vcl::TForm>(nullptr);
        Form->SetName("Form1");
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        Form.reset();
        Recorder::Remove();
        QApplication::processEvents();
    }

    // Shows the form and waits until it is the active window.
    void ShowForm() {
        Form->ShowForm();
        QWidget* window = Form->Handle();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "the form never became active";
        QApplication::processEvents();
    }

    QWindow* Window() { return Form->Handle()->windowHandle(); }

    // One key pressed and released, delivered to the focus widget as typing is.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window(), key, modifiers);
        QApplication::processEvents();
    }
    void Type(const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            const char c = *p;
            Qt::Key key = Qt::Key_unknown;
            Qt::KeyboardModifiers mods = Qt::NoModifier;
            if (c >= 'a' && c <= 'z') key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
            else if (c >= 'A' && c <= 'Z') {
                key = static_cast<Qt::Key>(Qt::Key_A + (c - 'A'));
                mods = Qt::ShiftModifier;
            } else if (c >= '0' && c <= '9') key = static_cast<Qt::Key>(Qt::Key_0 + (c - '0'));
            else if (c == ' ') key = Qt::Key_Space;
            else if (c == '\n') key = Qt::Key_Return;
            else key = static_cast<Qt::Key>(c);
            QTest::sendKeyEvent(QTest::Click, Window(), key, QString(QChar(c == '\n' ? '\r' : c)), mods);
        }
        QApplication::processEvents();
    }
    // A mouse click at (x, y) of the control's window.
    void Click(vcl::TWinControl* control, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Window(), button, Qt::NoModifier, WindowPoint(control, x, y));
        QApplication::processEvents();
    }
    void DoubleClick(vcl::TWinControl* control, int x, int y) {
        const QPoint at = WindowPoint(control, x, y);
        QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    QPoint WindowPoint(vcl::TWinControl* control, int x, int y) {
        return control->Handle()->mapTo(Form->Handle(), QPoint(x, y));
    }

    // Saves the form as build/tests/vclui/png/<name>.png and returns the image.
    QImage SavePng(const std::string& name) {
        QApplication::processEvents();
        const QImage image = Form->Handle()->grab().toImage();
        QDir().mkpath(BREVIX_PNG_DIR);
        image.save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/" + name + ".png"));
        return image;
    }

    Recorder Record;
    std::unique_ptr<vcl::TForm> Form;
};

}  // namespace vcltest
