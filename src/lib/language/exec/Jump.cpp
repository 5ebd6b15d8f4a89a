#include "exec/Jump.h"

#if QZ_OWN_JUMPS

#define QZ_JUMP_STRING2(x) #x
#define QZ_JUMP_STRING(x) QZ_JUMP_STRING2(x)
#define QZ_JUMP_SYMBOL QZ_JUMP_STRING(__USER_LABEL_PREFIX__) "qzSetJump"

#ifdef __ELF__
// Protected: the runtime's own calls go straight to it, not through the PLT.
#define QZ_JUMP_TYPE ".type " QZ_JUMP_SYMBOL ", @function\n.protected " QZ_JUMP_SYMBOL "\n"
#define QZ_JUMP_SIZE ".size " QZ_JUMP_SYMBOL ", . - " QZ_JUMP_SYMBOL "\n"
#else
#define QZ_JUMP_TYPE
#define QZ_JUMP_SIZE
#endif

// Saves what longJump restores; the stack pointer and return address are the
// caller's after this function returns, so a jump lands just behind the call.
asm(".text\n"
    ".globl " QZ_JUMP_SYMBOL "\n" QZ_JUMP_TYPE ".p2align 4\n" QZ_JUMP_SYMBOL ":\n"
    "    movq %rbx, 0(%rdi)\n"
    "    movq %rbp, 8(%rdi)\n"
    "    movq %r12, 16(%rdi)\n"
    "    movq %r13, 24(%rdi)\n"
    "    movq %r14, 32(%rdi)\n"
    "    movq %r15, 40(%rdi)\n"
    "    leaq 8(%rsp), %rdx\n"
    "    movq %rdx, 48(%rdi)\n"
    "    movq (%rsp), %rdx\n"
    "    movq %rdx, 56(%rdi)\n"
    "    xorl %eax, %eax\n"
    "    ret\n" QZ_JUMP_SIZE);

#endif
