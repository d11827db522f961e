/*
 * Sends messages and beeps to an installed hook or, without one, to Qt, and caches the traits of
 * the user's language. ShowMessage goes through ShowMessageBox, so one hook catches both.
 * SysLocale fills the cache on first use; a SetSysLocale call before that takes the place of the
 * environment lookup.
 */
#include "vclui/Dialogs.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <cstdlib>
#include <optional>

namespace vcl {

namespace {

TMessageBoxHook gMessageBoxHook;
TBeepHook gBeepHook;
std::optional<TSysLocale> gSysLocale;

// Language is the part of the name before the underscore, "ja" from "ja_JP". A language in neither
// list leaves both flags false.
TSysLocale LocaleFrom(const QLocale& locale) {
    TSysLocale result;
    const QString name = locale.name();  // "ja_JP"
    result.Language = name.section('_', 0, 0).toStdString();
    switch (locale.language()) {
        case QLocale::Chinese:
        case QLocale::Japanese:
        case QLocale::Korean: result.FarEast = true; break;
        case QLocale::Arabic:
        case QLocale::Hebrew:
        case QLocale::Persian:
        case QLocale::Urdu: result.MiddleEast = true; break;
        default: break;
    }
    return result;
}

}  // namespace

void ShowMessage(const std::string& Text) { ShowMessageBox(mkInformation, Text); }

void ShowMessageBox(TMessageKind Kind, const std::string& Text) {
    // The hook comes before any call into Qt, so a hooked program needs no QApplication here.
    if (gMessageBoxHook) {
        gMessageBoxHook(Kind, Text);
        return;
    }
    const QString title = QApplication::applicationName();
    const QString text = QString::fromStdString(Text);
    if (Kind == mkError) QMessageBox::critical(QApplication::activeWindow(), title, text);
    else QMessageBox::information(QApplication::activeWindow(), title, text);
}

void SetMessageBoxHook(TMessageBoxHook Hook) { gMessageBoxHook = std::move(Hook); }

bool MessageBeep(UINT Type) {
    if (gBeepHook) gBeepHook(Type);
    else QApplication::beep();
    return true;
}

void SetBeepHook(TBeepHook Hook) { gBeepHook = std::move(Hook); }

std::string LocaleNameFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return std::string();
}

// The reference points into gSysLocale, so a later SetSysLocale changes what its holder reads.
const TSysLocale& SysLocale() {
    if (!gSysLocale) {
        const std::string name = LocaleNameFromEnvironment();
        if (!name.empty()) SetSysLocale(name);
        else gSysLocale = LocaleFrom(QLocale::system());
    }
    return *gSysLocale;
}

void SetSysLocale(const std::string& LocaleName) {
    // "ja_JP.UTF-8@modifier": the language and territory only.
    const std::string name = LocaleName.substr(0, LocaleName.find_first_of(".@"));
    gSysLocale = LocaleFrom(QLocale(QString::fromStdString(name)));
}

}  // namespace vcl
