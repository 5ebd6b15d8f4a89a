/*
 * Checks an array that grows in fixed-size blocks, so elements keep their addresses. The second
 * template argument is the base-two logarithm of the block size. A logging allocator shows how
 * many blocks are requested and can refuse them, and a garbage-collecting allocator shows that
 * objects referenced only from the blocks stay alive.
 */
#include <lattix/barray.h>

#define GC_THREADS
#include <gc/gc.h>
#include <gc/gc_allocator.h>

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

using lattix::barray;

namespace {

// Records the sizes of the element allocations it serves; refuses once
// `limit` of them have been made.
struct AllocationLog
{
    std::vector<std::size_t> elementAllocations;
    // The largest size_t, which in practice means no limit.
    std::size_t limit = static_cast<std::size_t>(-1);
};

template <typename T>
struct LoggingAllocator
{
    using value_type = T;
    // A pointer, so that copies and rebound allocators made by the container all report to the
    // same log.
    AllocationLog* log;

    explicit LoggingAllocator(AllocationLog* l) : log(l) {}
    // Lets a container turn the allocator into one for another type, such as for a table of block
    // pointers.
    template <typename U> LoggingAllocator(const LoggingAllocator<U>& other) : log(other.log) {}

    T* allocate(std::size_t n)
    {
        // Counts int requests only, so memory the array takes for its own bookkeeping does not
        // show up in the log.
        if (std::is_same<T, int>::value)
        {
            // Checked before recording, so a refused request leaves no entry.
            if (log->elementAllocations.size() >= log->limit) throw std::bad_alloc();
            log->elementAllocations.push_back(n);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    // Memory from one allocator can be released by any other that shares its log.
    template <typename U> bool operator==(const LoggingAllocator<U>& o) const { return log == o.log; }
    template <typename U> bool operator!=(const LoggingAllocator<U>& o) const { return log != o.log; }
};

} // namespace

TEST(Barray, GrowingKeepsElementAddressesAndFills)
{
    barray<int, 2> array; // 4 elements per block
    array.resize(3, 7);
    int* first = &array[0];
    int* third = &array[2];
    // Element 3 lies in the first block, which already exists, but it was not an element yet and
    // so gets the new fill value 9.
    array.resize(1000, 9);
    EXPECT_EQ(&array[0], first);
    EXPECT_EQ(&array[2], third);
    EXPECT_EQ(array.size(), 1000u);
    EXPECT_EQ(array[2], 7);
    EXPECT_EQ(array[3], 9);
    EXPECT_EQ(array[999], 9);
    // Elements of one block are contiguous; element i is in block i / 4.
    EXPECT_EQ(&array[7], &array[4] + 3);
}

TEST(Barray, ShrinkingKeepsBlocksAndRegrowingRefills)
{
    // Blocks of 8, so 20 elements take three blocks and leave room for 24.
    barray<int, 3> array;
    array.resize(20, 1);
    const std::size_t capacity = array.capacity();
    int* tenth = &array[10];
    array.resize(5, 0);
    EXPECT_EQ(array.size(), 5u);
    EXPECT_EQ(array.capacity(), capacity);
    // Elements 5 to 11 held 1 before the shrink; growing over them must write 4, although their
    // memory was never given back.
    array.resize(12, 4);
    EXPECT_EQ(&array[10], tenth);
    EXPECT_EQ(array[4], 1);
    EXPECT_EQ(array[5], 4);
    EXPECT_EQ(array[11], 4);
}

TEST(Barray, BlocksComeOneAtATimeFromTheAllocator)
{
    AllocationLog log;
    {
        barray<int, 8, LoggingAllocator<int>> array{LoggingAllocator<int>(&log)};
        // 769 elements need a fourth block for the last one, giving a capacity of 1024 and four
        // requests of 256, not one large one.
        array.resize(256 * 3 + 1, 0);
        EXPECT_EQ(array.capacity(), 256u * 4);
    }
    EXPECT_EQ(log.elementAllocations, std::vector<std::size_t>(4, 256));
}

TEST(Barray, FailedBlockAllocationThrowsAndKeepsTheSize)
{
    AllocationLog log;
    // Twenty elements fit in two blocks of 16. A hundred would need seven, so the third request
    // throws.
    log.limit = 2;
    barray<int, 4, LoggingAllocator<int>> array{LoggingAllocator<int>(&log)};
    array.resize(20, 3);
    EXPECT_THROW(array.resize(100, 5), std::bad_alloc);
    EXPECT_EQ(array.size(), 20u);
    EXPECT_EQ(array[19], 3);
    // Exactly fills the two blocks, so it succeeds without another allocation.
    array.resize(32, 6); // the two blocks still serve
    EXPECT_EQ(array[31], 6);
}

TEST(Barray, ElementsWithResourcesAreReleased)
{
    barray<std::string, 1> array;
    // A hundred characters exceed the in-object buffer of common std::string implementations, so
    // each element owns heap memory that shrinking has to release.
    array.resize(5, std::string(100, 'x'));
    array.resize(2);
    array.resize(7, "long enough to live on the heap, not in the string");
    EXPECT_EQ(array[6], "long enough to live on the heap, not in the string");
    EXPECT_EQ(array[1], std::string(100, 'x'));
}

TEST(Barray, CollectorAllocatorKeepsReferencedObjectsAlive)
{
    GC_INIT();
    // Static because the finalizer is a plain function pointer and cannot capture; the reset below
    // keeps repeated runs independent.
    static int finalized = 0;
    finalized = 0;
    {
        barray<int*, 2, gc_allocator<int*>> array;
        for (int i = 0; i < 64; ++i)
        {
            // The array's blocks come from the collector's allocator and are scanned for pointers.
            // With ordinary heap memory the collector would not see these references and could
            // reclaim the objects.
            int* object = static_cast<int*>(GC_MALLOC(sizeof(int)));
            *object = i;
            GC_REGISTER_FINALIZER(object, [](void*, void*) { ++finalized; }, nullptr, nullptr, nullptr);
            array.resize(i + 1, object);
            // Drops the local reference, leaving the array as the intended owner.
            object = nullptr;
        }
        for (int round = 0; round < 3; ++round)
        {
            // A collection only queues finalizers for unreachable objects; the next call runs
            // them, so a lost object would raise the counter.
            GC_gcollect();
            GC_invoke_finalizers();
        }
        EXPECT_EQ(finalized, 0);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(*array[i], i);
    }
}
