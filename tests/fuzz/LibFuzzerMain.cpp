// The libFuzzer entry point of one target, chosen when run_fuzz.sh builds it (FUZZ_TARGET).
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FUZZ_TARGET(data, size);
    return 0;
}
