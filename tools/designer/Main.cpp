// brevix-designer: the design environment harness.
//
//   brevix-designer palette [--png FILE] PACKAGE...
//   brevix-designer [--package PACKAGE]... new FORMFILE [--script COMMANDS]
//   brevix-designer [--package PACKAGE]... edit FORMFILE [--script COMMANDS]
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include "Commands.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return designer::Run(args);
}
