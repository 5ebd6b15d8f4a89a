/*
 * Reads the registers of a thread in this process and hands them out in the 64-bit Arm layout. A
 * caller first turns a pthread into a port number, an index into a mutex-guarded table, then
 * passes that port to thread_get_state. The calling thread is captured directly with getcontext.
 * Another thread is interrupted by a signal, whose handler fills a shared answer and posts the
 * semaphore that the requester waits on.
 */
#include <mach/mach.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <semaphore.h>
#include <ucontext.h>
#include <vector>

namespace {

// 33 registers of 64 bits make 66 words; cpsr and the padding add 2.
static_assert(ARM_THREAD_STATE64_COUNT == 68, "the 64-bit Arm thread state is 68 words");

// Ports are indices (from 1) into the table of threads that were asked for one.
std::mutex s_portMutex;
// Entries are only appended, so a port keeps naming the same slot.
std::vector<pthread_t> s_ports;

bool threadOfPort(mach_port_t port, pthread_t& thread)
{
    std::lock_guard<std::mutex> lock(s_portMutex);
    // Port 0 must be refused before the lookup, since port - 1 would wrap around.
    if (port == MACH_PORT_NULL || port > s_ports.size()) return false;
    thread = s_ports[port - 1];
    return true;
}

// Another thread's registers are read by signalling it: its handler copies the
// registers the kernel saved for it and posts the semaphore.
const int stateSignal = SIGRTMIN + 6;
// Held for a whole request, because s_answered and s_answer serve one requester at a time.
std::mutex s_requestMutex;
sem_t s_answered;
arm_thread_state64_t s_answer;

void fillState(const ucontext_t& context, arm_thread_state64_t& state)
{
    // Clears the fields that no register fills below, such as x14..x28 and lr on x86-64.
    std::memset(&state, 0, sizeof state);
#if defined(__x86_64__)
    const greg_t* r = context.uc_mcontext.gregs;
    const int order[] = {REG_RDI, REG_RSI, REG_RDX, REG_RCX, REG_R8,  REG_R9,  REG_RAX,
                         REG_RBX, REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i)
        state.__x[i] = uint64_t(r[order[i]]);
    state.__fp = uint64_t(r[REG_RBP]);
    state.__sp = uint64_t(r[REG_RSP]);
    state.__pc = uint64_t(r[REG_RIP]);
    state.__cpsr = uint32_t(r[REG_EFL]);
#elif defined(__aarch64__)
    for (int i = 0; i < 29; ++i)
        state.__x[i] = context.uc_mcontext.regs[i];
    state.__fp = context.uc_mcontext.regs[29];
    state.__lr = context.uc_mcontext.regs[30];
    state.__sp = context.uc_mcontext.sp;
    state.__pc = context.uc_mcontext.pc;
    state.__cpsr = uint32_t(context.uc_mcontext.pstate);
#else
#error "no register layout for this processor"
#endif
}

void answerStateRequest(int, siginfo_t*, void* context)
{
    // sem_post may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    fillState(*static_cast<ucontext_t*>(context), s_answer);
    sem_post(&s_answered);
    errno = saved;
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The semaphore has to exist before the handler that posts it is installed.
        sem_init(&s_answered, 0, 0);
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = answerStateRequest;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(stateSignal, &action, nullptr);
    });
}

kern_return_t stateOfOtherThread(pthread_t thread, arm_thread_state64_t& state)
{
    installHandler();
    std::lock_guard<std::mutex> lock(s_requestMutex);
    if (pthread_kill(thread, stateSignal) != 0) return KERN_FAILURE;
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    // The deadline is absolute, so waiting again after EINTR does not extend the two seconds.
    deadline.tv_sec += 2;
    int waited;
    while ((waited = sem_timedwait(&s_answered, &deadline)) != 0 && errno == EINTR)
        ;
    if (waited != 0) return KERN_FAILURE;
    state = s_answer;
    return KERN_SUCCESS;
}

} // namespace

extern "C" mach_port_t pthread_mach_thread_np(pthread_t thread)
{
    std::lock_guard<std::mutex> lock(s_portMutex);
    // A thread asked for again gets its earlier port instead of a second entry.
    for (size_t i = 0; i < s_ports.size(); ++i)
        if (pthread_equal(s_ports[i], thread)) return mach_port_t(i + 1);
    s_ports.push_back(thread);
    return mach_port_t(s_ports.size());
}

extern "C" kern_return_t thread_get_state(thread_act_t port, thread_state_flavor_t flavor, thread_state_t out,
                                          mach_msg_type_number_t* count)
{
    pthread_t thread;
    // The count is in 32-bit words: 67 is refused and 68 accepted, which keeps the memcpy below
    // inside the caller's buffer.
    if (flavor != ARM_THREAD_STATE64 || !out || !count || *count < ARM_THREAD_STATE64_COUNT ||
        !threadOfPort(port, thread))
        return KERN_INVALID_ARGUMENT;
    arm_thread_state64_t state;
    if (pthread_equal(thread, pthread_self()))
    {
        ucontext_t context;
        if (getcontext(&context) != 0) return KERN_FAILURE;
        fillState(context, state);
    }
    else if (kern_return_t result = stateOfOtherThread(thread, state))
        return result;
    std::memcpy(out, &state, sizeof state);
    *count = ARM_THREAD_STATE64_COUNT;
    return KERN_SUCCESS;
}
