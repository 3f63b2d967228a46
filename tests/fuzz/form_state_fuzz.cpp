// The dialog's form state, read back from a registry value.
#include "FuzzCheck.h"
#include "shellpicker/core/FormState.h"

#include <algorithm>
#include <cstdint>
#include <exception>

using namespace shellpicker::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FormStateRecord state;
    try {
        // Only two refusals are allowed: input shorter than FormStateSize, or byte 8 above
        // MaxWindowState.
        state = readFormState({data, size});
    } catch (const std::exception&) {
        FUZZ_CHECK(size < FormStateSize || data[8] > MaxWindowState);
        return 0;
    }
    FUZZ_CHECK(state.windowState <= MaxWindowState);
    const auto rec = writeFormState(state);
    // Writing back must reproduce the first rec.size() input bytes exactly. Any bytes past that
    // length are not compared.
    FUZZ_CHECK(std::equal(rec.begin(), rec.end(), data));
    return 0;
}
