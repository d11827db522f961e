// brevix-rc: turns files into the resource table source that a module is built with.
//
//   brevix-rc OUTPUT.cpp ITEM...
//
// Each ITEM is a resource type (a word without '='), "name=file" for a resource of the
// type named last, or "@list" for a file holding further ITEMs, one a line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Resource {
    std::string Type;
    std::string Name;
    std::string Path;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

bool IsPrintable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return !text.empty();
}

void AddItem(const std::string& item, std::string& type, std::vector<Resource>& resources);

void AddList(const std::string& path, std::string& type, std::vector<Resource>& resources) {
    std::istringstream lines(ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) AddItem(line, type, resources);
    }
}

void AddItem(const std::string& item, std::string& type, std::vector<Resource>& resources) {
    if (item[0] == '@') return AddList(item.substr(1), type, resources);
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
        if (!IsPrintable(item)) throw std::runtime_error("bad resource type \"" + item + "\"");
        type = item;
        return;
    }
    Resource resource{type, item.substr(0, equals), item.substr(equals + 1)};
    if (type.empty()) throw std::runtime_error("resource " + resource.Name + " comes before any type");
    if (!IsPrintable(resource.Name)) throw std::runtime_error("bad resource name in \"" + item + "\"");
    if (resource.Path.empty()) throw std::runtime_error("no file for resource " + resource.Name);
    resources.push_back(resource);
}

// A C string literal that holds exactly the given bytes.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ' ' ||
            c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string TableSource(const std::vector<Resource>& resources) {
    std::ostringstream out;
    out << "// Written by brevix-rc: the resources this module carries. Do not edit.\n"
           "extern \"C\" {\n"
           "struct BrevixResourceEntry {\n"
           "    const char* Type;\n"
           "    const char* Name;\n"
           "    const unsigned char* Data;\n"
           "    unsigned long long Size;\n"
           "};\n"
           "struct BrevixResourceTable {\n"
           "    unsigned int Magic;\n"
           "    unsigned int Count;\n"
           "    const BrevixResourceEntry* Entries;\n"
           "};\n"
           "}\n\n"
           "namespace {\n\n";
    std::vector<size_t> sizes;
    for (size_t i = 0; i < resources.size(); ++i) {
        const std::string bytes = ReadFile(resources[i].Path);
        sizes.push_back(bytes.size());
        out << "// " << resources[i].Type << " " << resources[i].Name << ": " << bytes.size() << " bytes\n";
        // An empty resource still needs one byte of storage to have an address.
        out << "alignas(16) const unsigned char kData" << i << "[" << (bytes.empty() ? 1 : bytes.size()) << "] = {";
        for (size_t b = 0; b < bytes.size(); ++b) {
            out << (b % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(static_cast<unsigned char>(bytes[b])) << ",";
        }
        out << (bytes.empty() ? "0};\n\n" : "\n};\n\n");
    }
    out << "const BrevixResourceEntry kEntries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        out << "    {" << Literal(resources[i].Type) << ", " << Literal(resources[i].Name) << ", kData" << i << ", "
            << sizes[i] << "ULL},\n";
    }
    out << "};\n\n"
           "}  // namespace\n\n"
           // Every module's table has this one name, so the table is exported protected: it
           // stays visible to a lookup in this module, while the module's own references
           // (and the sanitizer's record of it) keep to this table instead of binding to a
           // same-named one of the program or of another library.
           "extern \"C\" __attribute__((visibility(\"protected\"), used)) const BrevixResourceTable\n"
           "    brevix_resource_table = {0x31585242u, "
        << resources.size() << "u, kEntries};\n";
    return out.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: brevix-rc OUTPUT.cpp TYPE name=file... [@listfile]\n");
        return 2;
    }
    try {
        std::string type;
        std::vector<Resource> resources;
        for (int i = 2; i < argc; ++i) {
            if (argv[i][0] != '\0') AddItem(argv[i], type, resources);
        }
        if (resources.empty()) throw std::runtime_error("no resources given");
        // Lookups ignore letter case, so two names that differ only in case would clash.
        std::set<std::string> seen;
        for (const Resource& resource : resources) {
            if (!seen.insert(UpperAscii(resource.Type) + '\n' + UpperAscii(resource.Name)).second)
                throw std::runtime_error("resource " + resource.Type + " " + resource.Name + " given twice");
        }
        WriteFile(argv[1], TableSource(resources));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brevix-rc: %s\n", error.what());
        return 1;
    }
    return 0;
}
