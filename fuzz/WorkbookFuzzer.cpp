// libFuzzer harness: krv::fuzz::Workbook (fuzz/Entries.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/Entries.h"

// Returns 0 for each input; findings come only from crashes or aborts in Workbook.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  krv::fuzz::Workbook(data, size);
  return 0;
}
