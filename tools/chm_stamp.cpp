// chm_stamp <file.chm> <unix time>
// Gives a help file made by chmcmd the build time of the given Unix time (the
// build's SOURCE_DATE_EPOCH) in place of the time of day it was made.
#include "chm_time.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: chm_stamp <file.chm> <unix time>\n");
        return 2;
    }
    try {
        std::vector<std::uint8_t> chm;
        {
            std::ifstream in(argv[1], std::ios::binary);
            if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
            chm.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        chmtool::setBuildTime(chm, chmtool::millisecondOfDay(std::stoull(argv[2])));
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(chm.data()), static_cast<std::streamsize>(chm.size()));
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chm_stamp: %s: %s\n", argv[1], e.what());
        std::remove(argv[1]);  // so that the next build makes it again instead of taking it for finished
        return 1;
    }
    return 0;
}
