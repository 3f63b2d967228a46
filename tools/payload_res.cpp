// payload_res [--damage <i>] <out.res> <file>...
// Stores file i (from 1) as resource type i + "A", name "A" + i, bytes as they are,
// and the checksum of each in one more resource (setup/engine/payload_checksum.h).
// --damage flips one byte of file i after its checksum is taken: a setup file damaged
// on its way to the user, for tests.
#include "res_writer.h"
#include "setup/engine/payload_checksum.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    int first = 1;
    std::size_t damaged = 0;
    if (argc > 2 && std::strcmp(argv[1], "--damage") == 0) {
        damaged = std::stoul(argv[2]);
        first = 3;
    }
    if (argc < first + 1) {
        std::fprintf(stderr, "usage: payload_res [--damage <i>] <out.res> <file>...\n");
        return 2;
    }
    try {
        std::vector<std::vector<std::uint8_t>> files;
        for (int i = first + 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::vector<std::span<const std::byte>> payloads;
        for (const auto& f : files) payloads.push_back(std::as_bytes(std::span(f)));
        const std::vector<std::byte> sums = setup::payloadChecksumTable(payloads);
        if (damaged > 0) {
            if (damaged > files.size() || files[damaged - 1].empty()) throw std::runtime_error("nothing to damage");
            files[damaged - 1][files[damaged - 1].size() / 2] ^= 0x20;
        }

        auto resources = restool::payloadResources(std::move(files));
        resources.push_back({setup::PayloadChecksumsType,
                             setup::PayloadChecksumsName,
                             {reinterpret_cast<const std::uint8_t*>(sums.data()),
                              reinterpret_cast<const std::uint8_t*>(sums.data()) + sums.size()}});
        const auto res = restool::writeRes(resources);
        std::ofstream out(argv[first], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(res.data()), static_cast<std::streamsize>(res.size()));
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[first]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "payload_res: %s\n", e.what());
        return 1;
    }
    return 0;
}
