// Message boxes, the exception handler's default, and the locale.
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>
#include <stdexcept>

#include "ControlTestSupport.h"

using namespace vcl;

namespace {

// Checks where messages and exceptions end up, using a Recorder's hooks, and how the locale is
// worked out from a name or from the environment. Hooks, locale and environment variables belong
// to the whole process and outlast a test, so the tests remove or reset them at their end.
TEST(Dialogs, ShowMessageAndUnhandledExceptionsGoToTheBoxHook) {
    vcltest::Recorder record;
    // With false the recorder installs no OnException, so the exceptions below take the default
    // way into the box hook.
    record.Install(/*catchExceptions=*/false);
    ShowMessage("Can't find field: Notes");
    TObject sender;
    try {
        throw Exception("Stream read error");
    } catch (...) {
        // Only the sender is passed, so the call has to stand inside the catch block, where the
        // exception is still the current one.
        Application->HandleException(&sender);
    }
    try {
        throw std::runtime_error("not ours.");
    } catch (...) {
        Application->HandleException(&sender);
    }
    // The hooks hold a pointer to this local recorder and must be gone before it is.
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
    // The language is the part before the underscore, or the whole name when there is none, as
    // with "ko".
    for (const auto& [name, language, farEast] :
         {std::tuple{"ja_JP.UTF-8", "ja", true}, std::tuple{"zh_CN", "zh", true}, std::tuple{"ko", "ko", true},
          std::tuple{"de_DE.UTF-8", "de", false}, std::tuple{"en_US", "en", false}}) {
        SCOPED_TRACE(name);
        SetSysLocale(name);
        EXPECT_EQ(SysLocale().Language, language);
        EXPECT_EQ(SysLocale().FarEast, farEast);
    }
    SetSysLocale(saved);
}

TEST(Dialogs, TheLocaleNameComesFromLcAllThenLcCtypeThenLang) {
    const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // The optional keeps a variable that was unset apart from one set to an empty string, so the
    // loop at the end can restore either.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : variables) {
        const char* value = std::getenv(v);
        saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_CTYPE", "ja_JP.UTF-8", 1);
    setenv("LC_ALL", "", 1);  // empty counts as unset
    EXPECT_EQ(LocaleNameFromEnvironment(), "ja_JP.UTF-8");
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(LocaleNameFromEnvironment(), "ko_KR.UTF-8");
    // With both stronger variables gone, the LANG set at the start finally counts.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    EXPECT_EQ(LocaleNameFromEnvironment(), "de_DE.UTF-8");
    unsetenv("LANG");
    EXPECT_EQ(LocaleNameFromEnvironment(), "");
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

}  // namespace
