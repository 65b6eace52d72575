/*
 * Counts the heap allocations and mutex locks a thread makes while a ScopedAllocationCounter is
 * alive. It does this by replacing malloc, calloc, realloc, pthread_mutex_lock and the global
 * operator new and delete forms. The replacements forward to glibc's __libc_* entry points, or to
 * the next pthread_mutex_lock found with dlsym. They bump thread_local counters only while the
 * calling thread's flag is set; the constructor zeroes the counts and sets that flag, and the
 * destructor clears it. In sanitizer builds nothing is replaced and isAvailable reports false, so
 * tests can skip.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QTX_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QTX_SANITIZED 1
 #endif
#endif

namespace
{
thread_local bool counting = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;
} // namespace

// Sanitizer runtimes own the allocator and the locks, so nothing is replaced in those builds.
#ifndef QTX_SANITIZED
namespace
{
void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

// A zero-byte request asks malloc for 1 byte so a distinct pointer comes back, and failure throws
// std::bad_alloc. Nothing is counted here, because std::malloc is the replaced malloc below, which
// counts.
void* newMemory (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// This path is counted directly because std::aligned_alloc is not replaced. The size is rounded up
// to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64-byte alignment become
// 128.
void* newAlignedMemory (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    const auto a = static_cast<std::size_t> (alignment);
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;

    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

// The static local resolves the real function once, on this thread's first lock, as the next
// definition after this one.
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
        ++lockCount;

    return next (mutex);
}
}

// The replaced malloc counts these.
void* operator new (std::size_t size) { return newMemory (size); }
void* operator new[] (std::size_t size) { return newMemory (size); }
// The nothrow forms return malloc's result directly, so failure yields null instead of throwing;
// they are counted through the replaced malloc.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return newAlignedMemory (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return newAlignedMemory (size, a); }
// Every delete form frees with std::free, which matches both malloc and aligned_alloc; free is not
// replaced, so releases are never counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

namespace qtx::test
{

bool ScopedAllocationCounter::isAvailable()
{
   #ifdef QTX_SANITIZED
    return false;
   #else
    return true;
   #endif
}

ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocationCount = 0;
    lockCount = 0;
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }

int ScopedAllocationCounter::allocations() const { return allocationCount; }
int ScopedAllocationCounter::locks() const { return lockCount; }

} // namespace qtx::test
