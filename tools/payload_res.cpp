// payload_res <out.res> <file>...
// Stores file i (from 1) as resource type i + "A", name "A" + i, bytes as they are.
#include "res_writer.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: payload_res <out.res> <file>...\n");
        return 2;
    }
    try {
        std::vector<std::vector<std::uint8_t>> files;
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const auto res = restool::writeRes(restool::payloadResources(std::move(files)));
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(res.data()), static_cast<std::streamsize>(res.size()));
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "payload_res: %s\n", e.what());
        return 1;
    }
    return 0;
}
