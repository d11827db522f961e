// Message boxes, the exception handler's default, and the locale.
#include <stdexcept>

#include "ControlTestSupport.h"

using namespace vcl;

namespace {

TEST(Dialogs, ShowMessageAndUnhandledExceptionsGoToTheBoxHook) {
    vcltest::Recorder record;
    record.Install(/*catchExceptions=*/false);
    ShowMessage("Can't find field: Notes");
    TObject sender;
    try {
        throw Exception("Stream read error");
    } catch (...) {
        Application->HandleException(&sender);
    }
    try {
        throw std::runtime_error("not ours.");
    } catch (...) {
        Application->HandleException(&sender);
    }
    vcltest::Recorder::Remove();
    const std::vector<std::pair<TMessageKind, std::string>> expected = {
        {mkInformation, "Can't find field: Notes"},
        {mkError, "Stream read error."},  // the box ends the sentence
        {mkError, "not ours."},
    };
    EXPECT_EQ(record.Boxes, expected);
}

TEST(Dialogs, OnExceptionReceivesTheExceptionAndItsSender) {
    vcltest::Recorder record;
    record.Install(/*catchExceptions=*/true);
    TObject sender;
    try {
        throw EInvalidOperation("refused");
    } catch (...) {
        Application->HandleException(&sender);
    }
    vcltest::Recorder::Remove();
    EXPECT_TRUE(record.Boxes.empty());
    ASSERT_EQ(record.Exceptions.size(), 1u);
    EXPECT_EQ(record.Exceptions[0].first, &sender);
    EXPECT_EQ(record.Exceptions[0].second, "refused");
}

TEST(Dialogs, TheLocaleTellsFarEastLanguages) {
    const std::string saved = SysLocale().Language;
    for (const auto& [name, language, farEast] : {std::tuple{"ja_JP.UTF-8", "ja", true}, std::tuple{"zh_CN", "zh", true},
                                                 std::tuple{"ko", "ko", true}, std::tuple{"de_DE.UTF-8", "de", false},
                                                 std::tuple{"en_US", "en", false}}) {
        SCOPED_TRACE(name);
        SetSysLocale(name);
        EXPECT_EQ(SysLocale().Language, language);
        EXPECT_EQ(SysLocale().FarEast, farEast);
    }
    SetSysLocale(saved);
}

}  // namespace
