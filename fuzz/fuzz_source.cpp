// Fuzz target: world source text. Placeholder until the compiler's library
// interface lands.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) {
  return 0;
}
