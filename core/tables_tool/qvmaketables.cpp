// qvmaketables.cpp — makes the empty tables of an installation: every table
// file missing from the data folder given on the command line is made with
// its columns; a table already there is never touched.
#include "core/table_schema.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvmaketables <db folder>\n");
        return 2;
    }
    try {
        for (const auto& name : CreateInstallationTables(argv[1])) std::printf("made %s\n", name.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvmaketables: %s\n", e.what());
        return 1;
    }
}
