// Form-file reader over hostile text: every input either reads or ends in the reader's
// own error with nothing of the read left behind; a file that reads is written, and that
// text reads back and writes the same again.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "tests/support/FormFixtures.h"
#include "vcl/FormFiles.h"

using namespace brevix::test;

namespace {

void RegisterHandlers(TTestForm& form) {
    form.RegisterHandler<TChangeEvent>("Change", [](int& v) { ++v; });
    form.RegisterHandler<std::function<void()>>("Other", [] {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterFormFixtures(), true);
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TTestForm form;
    RegisterHandlers(form);
    try {
        vcl::FormFromText(text, form);
    } catch (const vcl::EFilerError&) {
        brevix::fuzz::Check(form.ComponentCount() == 0, "a failed read left components behind");
        brevix::fuzz::Check(!form.HasState(vcl::csLoading), "a failed read left the root loading");
        return 0;
    }
    const std::string once = vcl::FormToText(form);
    TTestForm again;
    RegisterHandlers(again);
    try {
        vcl::FormFromText(once, again);
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "%s\n--- written text:\n%s\n", e.what(), once.c_str());
        brevix::fuzz::Fail("a written form does not read back");
    }
    brevix::fuzz::Check(vcl::FormToText(again) == once, "a written form reads back different");
    return 0;
}
