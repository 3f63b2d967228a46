// The build's help-file stamper reads what chmcmd wrote. Any bytes: it either refuses
// them and leaves them alone, or changes the two time fields only, and a second run
// with the same time changes nothing more.
#include "FuzzCheck.h"
#include "tools/chm_time.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);
    std::vector<std::uint8_t> chm = input;
    try {
        chmtool::setBuildTime(chm, 0x01020304);
    } catch (const chmtool::ChmError&) {
        FUZZ_CHECK(chm == input);
        return 0;
    }
    FUZZ_CHECK(chm.size() == input.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < chm.size(); ++i) changed += chm[i] != input[i];
    FUZZ_CHECK(changed <= 8);
    FUZZ_CHECK(chm[0x10] == 0x01 && chm[0x13] == 0x04);
    std::vector<std::uint8_t> again = chm;
    chmtool::setBuildTime(again, 0x01020304);
    FUZZ_CHECK(again == chm);
    return 0;
}
