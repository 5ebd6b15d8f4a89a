#ifndef ZOL_PLATFORM_MACH_H
#define ZOL_PLATFORM_MACH_H

// Stand-in for the kernel's thread-state call on this machine. The state is
// the real register state of the thread, laid out as the 64-bit Arm thread
// state: x0..x28, fp, lr, sp, pc, cpsr. On x86-64 the general registers fill
// it as x0..x13 = rdi, rsi, rdx, rcx, r8, r9, rax, rbx, r10, r11, r12, r13,
// r14, r15 (x14..x28 are 0), fp = rbp, lr = 0, sp = rsp, pc = rip, cpsr = the
// low 32 bits of rflags.

#include <pthread.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int kern_return_t;
typedef unsigned int natural_t;
typedef unsigned int mach_port_t;
typedef mach_port_t thread_act_t;
typedef int thread_state_flavor_t;
typedef natural_t* thread_state_t;
typedef natural_t mach_msg_type_number_t;

#define KERN_SUCCESS 0
#define KERN_INVALID_ARGUMENT 4
#define KERN_FAILURE 5
#define MACH_PORT_NULL 0

#define ARM_THREAD_STATE64 6

typedef struct
{
    uint64_t __x[29];
    uint64_t __fp;
    uint64_t __lr;
    uint64_t __sp;
    uint64_t __pc;
    uint32_t __cpsr;
    uint32_t __pad;
} arm_thread_state64_t;

#define ARM_THREAD_STATE64_COUNT ((mach_msg_type_number_t)(sizeof(arm_thread_state64_t) / sizeof(natural_t)))

// The port naming a thread; MACH_PORT_NULL never names one.
mach_port_t pthread_mach_thread_np(pthread_t thread);

// Copies the thread's register state of the given flavour into `state`, which
// holds `*count` words; sets `*count` to the words written.
kern_return_t thread_get_state(thread_act_t thread, thread_state_flavor_t flavor, thread_state_t state,
                               mach_msg_type_number_t* count);

#ifdef __cplusplus
}
#endif

#endif
