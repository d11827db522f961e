// Rich-text reader over hostile bytes: every input either loads or ends in
// EOutOfResources; a document that loads is written as 7-bit rich text, and that reads
// back to the same text and formatting.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "tests/vclui/RichTextDescription.h"
#include "vclui/Controls.h"
#include "vclui/RtfReader_p.h"
#include "vclui/RtfWriter_p.h"

using namespace brevix::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the whole run: documents need the application's fonts.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    QTextDocument doc;
    try {
        vcl::ReadRtf(input, doc);
    } catch (const vcl::EOutOfResources&) {
        return 0;
    }
    const std::string rtf = vcl::WriteRtf(doc);
    for (const unsigned char c : rtf) Check(c < 0x80, "written rich text is not 7-bit");
    QTextDocument back;
    try {
        vcl::ReadRtf(rtf, back);
    } catch (const vcl::EOutOfResources&) {
        Fail("our own rich text is refused");
    }
    const std::string before = brevix::test::Describe(doc);
    const std::string after = brevix::test::Describe(back);
    if (after != before) {
        std::fprintf(stderr, "read:\n%s\nwritten:\n%s\nread back:\n%s\n", before.c_str(), rtf.c_str(), after.c_str());
        Fail("a written document reads back changed");
    }
    return 0;
}
