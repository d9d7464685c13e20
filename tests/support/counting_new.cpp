// A replacement operator new that counts every allocation, for the tests that
// show nothing is allocated during play. Linked into those test programs only.
#include "tests/support/counting_new.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so it is ready for allocations made by other static initializers before
// main runs.
std::atomic<uint64_t> allocations{0};

// Counts the request before trying it, so an allocation that fails and throws is counted too. The
// plain forms of new pass alignment 0, which takes the malloc branch.
void* countedAllocation(std::size_t size, std::size_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken below for exhausted memory and throw.
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, alignment, size) != 0) {
    // After a failure the value left in p is not to be relied on, so null is set by hand.
    p = nullptr;
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  return countedAllocation(size, 0);
}
void* operator new[](std::size_t size) {
  return countedAllocation(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return countedAllocation(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return countedAllocation(size, static_cast<std::size_t>(a));
}
// Memory from malloc and from posix_memalign is released alike by free, so each form of delete can
// ignore size and alignment.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

uint64_t allocationCount() {
  return allocations.load(std::memory_order_relaxed);
}
