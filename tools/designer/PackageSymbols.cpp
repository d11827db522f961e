/*
 * Reads the dynamic symbol table straight from the bytes of an ELF file, so that a library can be
 * examined without running its code. The file is read whole into memory, its header is checked,
 * and each dynamic symbol section is walked together with the string table it links to. Every
 * offset taken from the image is checked before it is followed, and whatever does not fit is
 * skipped or ends in an empty list.
 */
#include "PackageSymbols.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace designer {

namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
// Ordinary libraries do not carry EM_NONE, so on other machines they yield an empty list.
constexpr Elf64_Half kMachine = EM_NONE;
#endif

// A library is not read past this size.
constexpr std::size_t kMaxImage = std::size_t{1} << 30;

// Whether [Offset, Offset + Size) lies inside an image of Length bytes.
bool Inside(std::uint64_t Offset, std::uint64_t Size, std::size_t Length) {
    // Subtracting instead of adding Offset and Size keeps huge values from wrapping round. With
    // Length 100, Offset 90 and Size 20, the test is 20 <= 10 and fails.
    return Offset <= Length && Size <= Length - Offset;
}

// Copies the bytes out because a structure in the image need not be aligned for its type. The
// caller must have checked that Offset leaves room for a whole T.
template <class T>
T At(std::string_view Image, std::uint64_t Offset) {
    T value;
    std::memcpy(&value, Image.data() + Offset, sizeof value);
    return value;
}

// Defined by every module, or by every package and every module with resources.
bool Common(std::string_view Name) {
    static constexpr std::string_view kCommon[] = {
        "_init", "_fini", "_edata", "_end", "__bss_start", "vcl_package_info", "brevix_resource_table"};
    return std::find(std::begin(kCommon), std::end(kCommon), Name) != std::end(kCommon) ||
           Name.starts_with("__odr_asan");
}

}  // namespace

std::vector<std::string> ExportedDefinitions(std::string_view Image) {
    std::vector<std::string> names;
    if (Image.size() < sizeof(Elf64_Ehdr)) return names;
    const auto header = At<Elf64_Ehdr>(Image, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != kMachine ||
        header.e_shentsize != sizeof(Elf64_Shdr) ||
        !Inside(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr), Image.size()))
        return names;
    for (Elf64_Half s = 0; s < header.e_shnum; ++s) {
        const auto section = At<Elf64_Shdr>(Image, header.e_shoff + std::uint64_t{s} * sizeof(Elf64_Shdr));
        // sh_link is the index of the section that holds the names, so it must be in range before
        // that header is read.
        if (section.sh_type != SHT_DYNSYM || section.sh_entsize != sizeof(Elf64_Sym) ||
            !Inside(section.sh_offset, section.sh_size, Image.size()) || section.sh_link >= header.e_shnum)
            continue;
        const auto strings =
            At<Elf64_Shdr>(Image, header.e_shoff + std::uint64_t{section.sh_link} * sizeof(Elf64_Shdr));
        if (strings.sh_type != SHT_STRTAB || !Inside(strings.sh_offset, strings.sh_size, Image.size())) continue;
        const std::string_view table = Image.substr(strings.sh_offset, strings.sh_size);
        // The division ignores an incomplete entry at the end of the section.
        for (std::uint64_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
            const auto symbol = At<Elf64_Sym>(Image, section.sh_offset + i * sizeof(Elf64_Sym));
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) != STB_GLOBAL ||
                (type != STT_FUNC && type != STT_OBJECT) ||
                (visibility != STV_DEFAULT && visibility != STV_PROTECTED) || symbol.st_name >= table.size())
                continue;
            const std::string_view rest = table.substr(symbol.st_name);
            const std::size_t end = rest.find('\0');
            // A name that runs off its table is damage, not a name.
            if (end == std::string_view::npos || end == 0 || Common(rest.substr(0, end))) continue;
            // Stored as a string of its own, since the image that rest points into is gone once
            // ExportedDefinitionsOfFile returns.
            names.emplace_back(rest.substr(0, end));
        }
    }
    // Callers intersect these lists, which needs sorted input; unique removes only neighbours, so
    // it has to follow the sort.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> ExportedDefinitionsOfFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // A failed tellg gives -1 and is caught here together with the empty file, before the length
    // is used as a size.
    if (length <= 0 || static_cast<std::uint64_t>(length) > kMaxImage) return {};
    std::string image(static_cast<std::size_t>(length), '\0');
    in.seekg(0);
    if (!in.read(image.data(), length)) return {};
    return ExportedDefinitions(image);
}

}  // namespace designer
