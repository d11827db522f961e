// Compressing and expanding byte strings through two memory streams.
#include "core/Brevix.h"

namespace brevix {

std::string TBrevix::ProcessString(const std::string& text, TCodingMethod method, TCProcessMode mode) {
    vcl::TMemoryStream output;
    vcl::TMemoryStream input;
    input.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    // Writing leaves the position after the last byte, so rewind for coding to start at the first.
    input.SetPosition(0);
    if (mode == cmCompress) Compress(output, input, method);
    else Expand(output, input);
    const auto* bytes = static_cast<const char*>(output.Memory());
    // The explicit length keeps zero bytes inside the data; a null buffer gives an empty string.
    return bytes != nullptr ? std::string(bytes, static_cast<size_t>(output.Size())) : std::string();
}

std::string TBrevix::CompressString(const std::string& text, TCodingMethod method) {
    return ProcessString(text, method, cmCompress);
}

// coNone only fills the parameter: the expanding branch does not use it.
std::string TBrevix::ExpandString(const std::string& text) { return ProcessString(text, coNone, cmExpand); }

}  // namespace brevix
