// The binary property "Pidl" of a stored shell location.
#include "FuzzCheck.h"
#include "shellpicker/core/LocatorStream.h"

#include <cstdint>
#include <exception>

using namespace shellpicker::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LocatorValue value;
    try {
        value = readLocatorStream(data, size);
    } catch (const std::exception&) {
        return 0;  // refused: fine
    }
    if (value.kind == LocatorKind::IdList && !value.idList.empty())
        FUZZ_CHECK(isWellFormedIdList(value.idList.data(), value.idList.size()));
    // What was read writes back and reads the same again.
    const auto written = writeLocatorStream(value);
    if (!written) return 0;
    const LocatorValue again = readLocatorStream(written->data(), written->size());
    FUZZ_CHECK(again.kind == value.kind && again.specialFolder == value.specialFolder && again.idList == value.idList);
    return 0;
}
