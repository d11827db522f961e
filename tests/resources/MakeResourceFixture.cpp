// Build-time helper: compresses a fixture with the library, as an application would before
// carrying the result as a resource.
//
//   make_resource_fixture METHOD INPUT OUTPUT      (METHOD: NON, RLE, LZH or LH5)
#include <cstdio>
#include <string>

#include "core/Brevix.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_resource_fixture METHOD INPUT OUTPUT\n");
        return 2;
    }
    try {
        brevix::TBrevix component;
        const brevix::TCodingMethod method = component.Recognize(argv[1]);
        vcl::TFileStream source(argv[2], vcl::fmOpenRead | vcl::fmShareDenyNone);
        vcl::TFileStream dest(argv[3], vcl::fmCreate);
        component.Compress(dest, source, method);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_resource_fixture: %s\n", error.what());
        return 1;
    }
    return 0;
}
