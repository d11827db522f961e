// brevix-bitmap DRAWING OUTPUT
//
// Reads a drawing and writes it as a 4-bit uncompressed bitmap without file header (the
// form of BITMAP resources), with the standard 16-colour table. A drawing is text:
//
//   # comments and blank lines are ignored
//   legend
//   . silver      one character, one of the 16 colour names, any note after it
//   k black
//   picture
//   ..kk..        one line per pixel row, top row first, one character per pixel
//
// Every row must be as wide as the first; every character must be in the legend.
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QImage>

#include "vcl/Streams.h"
#include "vclui/BitmapFormat.h"

namespace {

struct TNamedColour {
    const char* Name;
    unsigned char Red, Green, Blue;
};

// The 16 colours in the order of the standard table; the index is the stored value.
constexpr std::array<TNamedColour, 16> kColours{{
    {"black", 0x00, 0x00, 0x00},
    {"maroon", 0x80, 0x00, 0x00},
    {"green", 0x00, 0x80, 0x00},
    {"olive", 0x80, 0x80, 0x00},
    {"navy", 0x00, 0x00, 0x80},
    {"purple", 0x80, 0x00, 0x80},
    {"teal", 0x00, 0x80, 0x80},
    {"gray", 0x80, 0x80, 0x80},
    {"silver", 0xC0, 0xC0, 0xC0},
    {"red", 0xFF, 0x00, 0x00},
    {"lime", 0x00, 0xFF, 0x00},
    {"yellow", 0xFF, 0xFF, 0x00},
    {"blue", 0x00, 0x00, 0xFF},
    {"fuchsia", 0xFF, 0x00, 0xFF},
    {"aqua", 0x00, 0xFF, 0xFF},
    {"white", 0xFF, 0xFF, 0xFF},
}};

int ColourIndex(const std::string& name) {
    for (size_t i = 0; i < kColours.size(); ++i)
        if (name == kColours[i].Name) return static_cast<int>(i);
    return -1;
}

struct TDrawing {
    std::map<char, int> Legend;
    std::vector<std::string> Rows;
};

TDrawing ReadDrawing(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    TDrawing drawing;
    enum { kNone, kLegend, kPicture } section = kNone;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (section != kPicture && (line.empty() || line[0] == '#')) continue;
        if (line == "legend" || line == "picture") {
            section = line == "legend" ? kLegend : kPicture;
            continue;
        }
        if (section == kLegend) {
            std::istringstream words(line);
            std::string symbol, name;
            words >> symbol >> name;
            if (symbol.size() != 1) throw std::runtime_error(where + "a legend line starts with one character");
            const int index = ColourIndex(name);
            if (index < 0) throw std::runtime_error(where + "unknown colour '" + name + "'");
            if (!drawing.Legend.emplace(symbol[0], index).second)
                throw std::runtime_error(where + "'" + symbol + "' is in the legend twice");
        } else if (section == kPicture) {
            if (line.empty()) continue;
            for (char c : line)
                if (drawing.Legend.find(c) == drawing.Legend.end())
                    throw std::runtime_error(where + "'" + std::string(1, c) + "' is not in the legend");
            if (!drawing.Rows.empty() && line.size() != drawing.Rows.front().size())
                throw std::runtime_error(where + "the row is not as wide as the first");
            drawing.Rows.push_back(line);
        } else {
            throw std::runtime_error(where + "expected 'legend' or 'picture'");
        }
    }
    if (drawing.Rows.empty()) throw std::runtime_error(path + ": no picture");
    return drawing;
}

void WriteBitmap(const TDrawing& drawing, const std::string& path) {
    const int width = static_cast<int>(drawing.Rows.front().size());
    const int height = static_cast<int>(drawing.Rows.size());
    vcl::TDibData dib;
    dib.PixelFormat = vcl::pf4bit;
    dib.Pixels = QImage(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const TNamedColour& c : kColours) {
        dib.Colors.push_back(vcl::TPaletteEntry{c.Red, c.Green, c.Blue, 0});
        table.push_back(qRgb(c.Red, c.Green, c.Blue));
    }
    dib.Pixels.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.Pixels.setPixel(x, y, static_cast<uint>(drawing.Legend.at(drawing.Rows[y][x])));
    vcl::TMemoryStream stream;
    vcl::WriteDib(stream, dib, false);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(stream.Memory()), static_cast<std::streamsize>(stream.Size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brevix-bitmap DRAWING OUTPUT\n");
        return 2;
    }
    try {
        WriteBitmap(ReadDrawing(argv[1]), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brevix-bitmap: %s\n", error.what());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
