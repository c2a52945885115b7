// libFuzzer harness: krv::fuzz::Conversions (fuzz/Entries.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/Entries.h"

// Returns 0 for each input; findings come only from crashes or aborts in Conversions.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  krv::fuzz::Conversions(data, size);
  return 0;
}
