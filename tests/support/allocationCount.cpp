/*
 * Counts each call of operator new in a process-wide atomic and in a counter of the calling
 * thread, then serves it from malloc or posix_memalign. The throwing and the nothrow forms meet in
 * allocate, and the delete forms all end in free, which takes blocks from either source. The
 * counters only grow, so a test reads one before and after the code it watches and uses the
 * difference.
 */
#include "allocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Both counters are constant-initialised, so allocations made by static constructors in other
// files are counted properly too.
std::atomic<long> allAllocations{0};
thread_local long callingThreadAllocations = 0;

void count() {
    // Relaxed is enough: the number is a plain tally, and no other data is published through it.
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    ++callingThreadAllocations;
}

// Null only when memory is out.
void* allocate(std::size_t size, std::size_t alignment) {
    // Counted before the attempt, so a failed allocation counts as well.
    count();
    if (size == 0) size = 1;  // every new returns a distinct pointer
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(size);
    // posix_memalign rather than aligned_alloc: the size need not be a
    // multiple of the alignment.
    void* p = nullptr;
    // Only alignments above the default get here, which meets posix_memalign's minimum of a
    // pointer's size. Failure comes back as the return value, not through errno.
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

// Passing this as the alignment selects the malloc branch of allocate.
constexpr std::size_t plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

long processAllocations() { return allAllocations.load(std::memory_order_relaxed); }
long threadAllocations() { return callingThreadAllocations; }

void* operator new(std::size_t size) { return allocateOrThrow(size, plain); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, plain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, plain); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}

// Size and alignment arguments can be ignored in all the forms below, as free needs only the
// pointer, and a null one does nothing.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
