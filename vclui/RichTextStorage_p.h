// A rich-text editor's whole document as stored bytes: rich text, or plain text in a
// code page when the editor is in plain-text mode. This is what the editor's lines
// save and load.
#pragma once

#include <string>
#include <string_view>

#include "vcl/CodePages.h"
#include "vclui/Export.h"
#include "vclui/RtfReader_p.h"

class QTextDocument;

namespace vcl {

// Replaces the document with stored bytes: rich text when they begin as rich text
// and plainText is false; otherwise plain text in the code page (65001: UTF-8) with
// CR LF, LF or CR line breaks, where a break at the end closes the last line. Raises
// EOutOfResources past the limits, leaving the document unchanged.
VCLUI_API void LoadDocumentText(QTextDocument& document, std::string_view bytes, bool plainText,
                                int codePage = kDefaultCodePage, const TRtfLimits& limits = {});

// The document as stored bytes: rich text (WriteRtf), or, when plainText, each
// paragraph and line in the code page followed by CR LF. A character the code page
// cannot hold raises EConvertError naming it; nothing is replaced silently.
VCLUI_API std::string SaveDocumentText(const QTextDocument& document, bool plainText, int codePage = kDefaultCodePage);

}  // namespace vcl
