#ifndef QZ_EXEC_JUMP_H
#define QZ_EXEC_JUMP_H

// The non-local jumps of returns, breaks and tail calls: a point is set in the
// native frame of the node function that will receive the jump, and a jump
// goes back to it across the frames between.
//
// On x86-64 a point holds the callee-saved registers, the stack pointer and
// the return address, and a jump restores them and nothing else. The C
// library's longjmp also walks its thread-cancellation handlers and demangles
// pointers on every jump; the frames a jump crosses here are node functions,
// which register no such handlers, so that work would only slow every return.
// Elsewhere the C library's _setjmp and _longjmp serve.
#include <csetjmp>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define QZ_JUMP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_JUMP_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QZ_JUMP_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// A shadow stack would see the frames a jump leaves as returns that never
// happened: with one, the C library's jumps, which keep it in step, serve.
#if defined(__x86_64__) && !(defined(__CET__) && (__CET__ & 2))
#define QZ_OWN_JUMPS 1
#else
#define QZ_OWN_JUMPS 0
#endif

namespace Qz {

#if QZ_OWN_JUMPS

struct JumpBuffer
{
    // rbx, rbp, r12 to r15, the stack pointer after the return, the return address.
    uintptr_t registers[8];
};

// 0 when the point is set; the jump's value when a jump arrives.
extern "C" __attribute__((returns_twice)) int qzSetJump(JumpBuffer* point);

// Arrives at `point` with `value`, which must not be 0. Always inline: a call
// would be one more return address left behind for the processor to mispredict.
[[noreturn]] __attribute__((always_inline)) inline void longJump(JumpBuffer& point, int value)
{
#ifdef QZ_JUMP_ADDRESS_SANITIZER
    // As the sanitizer's own longjmp does: the frames left behind lose their poison.
    __asan_handle_no_return();
#endif
    asm volatile("movq 0(%0), %%rbx\n\t"
                 "movq 8(%0), %%rbp\n\t"
                 "movq 16(%0), %%r12\n\t"
                 "movq 24(%0), %%r13\n\t"
                 "movq 32(%0), %%r14\n\t"
                 "movq 40(%0), %%r15\n\t"
                 "movq 48(%0), %%rsp\n\t"
                 "jmpq *56(%0)"
                 :
                 : "c"(point.registers), "a"(value)
                 : "memory");
    __builtin_unreachable();
}

#else

struct JumpBuffer
{
    std::jmp_buf env;
};

// _setjmp must be called from the frame that receives the jump, so this
// stays a macro here.
#define qzSetJump(point) _setjmp((point)->env)

[[noreturn]] inline void longJump(JumpBuffer& point, int value) { _longjmp(point.env, value); }

#endif

} // namespace Qz

#endif
