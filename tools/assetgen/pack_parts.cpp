// pack_parts FILE: writes the listing of which pack files the browser site sends in which part
// (see pack_parts.h) into FILE, as JSON.
#include "tools/assetgen/pack_parts.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pack_parts FILE\n"
                     "  writes which pack files the browser site sends in which part\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << assetgen::packPartsJson(assetgen::packParts());
    out.close();
    if (!out) {
        std::cerr << "pack_parts: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
