// The thread-state call reads the real registers of a thread.
#include <mach/mach.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The stack grows downwards on this platform, so a stack pointer taken deeper in the same thread
// is lower than this address.
uintptr_t frameAddress() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

TEST(ThreadState, OfTheCallingThread)
{
    arm_thread_state64_t state;
    // Counts 32-bit words, not bytes: the buffer's capacity going in, the words filled coming out.
    // The 64-bit state holds 33 eight-byte registers plus two four-byte fields, 272 bytes or 68
    // words.
    mach_msg_type_number_t count = ARM_THREAD_STATE64_COUNT;
    ASSERT_EQ(thread_get_state(pthread_mach_thread_np(pthread_self()), ARM_THREAD_STATE64,
                               reinterpret_cast<thread_state_t>(&state), &count),
              KERN_SUCCESS);
    EXPECT_EQ(count, 68u);
    const uintptr_t here = frameAddress();
    EXPECT_LT(state.__sp, here);
    // The bound of 64 KiB ties the value to this thread's current stack instead of accepting just
    // any lower address.
    EXPECT_GT(state.__sp, here - 65536);
    EXPECT_NE(state.__pc, 0u);
}

// The stack pointer of a thread waiting elsewhere lies inside that thread's stack.
TEST(ThreadState, OfAnotherThread)
{
    // Zero means that the thread has not reported yet; a real frame address is never zero.
    std::atomic<uintptr_t> otherFrame{0};
    std::atomic<bool> release{false};
    std::thread other([&] {
        otherFrame = frameAddress();
        // Keeps the thread alive, and its frame valid, until its registers have been read.
        while (!release)
            std::this_thread::yield();
    });
    while (!otherFrame)
        std::this_thread::yield();
    arm_thread_state64_t state;
    mach_msg_type_number_t count = ARM_THREAD_STATE64_COUNT;
    const kern_return_t result = thread_get_state(pthread_mach_thread_np(other.native_handle()), ARM_THREAD_STATE64,
                                                  reinterpret_cast<thread_state_t>(&state), &count);
    // The thread is released and joined before the result is asserted: a failing ASSERT returns at
    // once, and destroying a thread that is still joinable ends the whole process.
    release = true;
    other.join();
    ASSERT_EQ(result, KERN_SUCCESS);
    EXPECT_LT(state.__sp, otherFrame.load());
    EXPECT_GT(state.__sp, otherFrame.load() - (1u << 20));
}

TEST(ThreadState, RejectsBadRequests)
{
    natural_t words[ARM_THREAD_STATE64_COUNT];
    mach_msg_type_number_t count = ARM_THREAD_STATE64_COUNT;
    const mach_port_t self = pthread_mach_thread_np(pthread_self());
    EXPECT_EQ(self, pthread_mach_thread_np(pthread_self()));
    EXPECT_NE(self, mach_port_t(MACH_PORT_NULL));
    // Each case spoils one argument and keeps the others valid: the flavor, a null port, a port
    // that names no thread, and a count of 10 where 68 words are needed.
    const struct
    {
        mach_port_t port;
        thread_state_flavor_t flavor;
        mach_msg_type_number_t count;
    } cases[] = {{self, 1, ARM_THREAD_STATE64_COUNT},
                 {MACH_PORT_NULL, ARM_THREAD_STATE64, ARM_THREAD_STATE64_COUNT},
                 {12345, ARM_THREAD_STATE64, ARM_THREAD_STATE64_COUNT},
                 {self, ARM_THREAD_STATE64, 10}};
    for (const auto& c : cases)
    {
        // Set afresh for each case because the call takes the count by pointer and may change it.
        count = c.count;
        EXPECT_EQ(thread_get_state(c.port, c.flavor, words, &count), KERN_INVALID_ARGUMENT) << c.port;
    }
}

} // namespace
