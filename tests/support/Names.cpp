/*
 * Copies string lists into vectors, keeping order and duplicates; Names first has the component
 * scan an archive into such a list.
 */
#include "support/Names.h"

#include "core/Brevix.h"

namespace brevix::test {

std::vector<std::string> Strings(const vcl::TStringList& list) {
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
    return v;
}

std::vector<std::string> Names(TBrevix& component, const std::string& archive) {
    vcl::TStringList list;
    component.ScanCompressedFile(archive, list);
    return Strings(list);
}

}  // namespace brevix::test
