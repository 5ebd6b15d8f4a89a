#ifndef LATTIX_BLOCK_ALLOC_ARENA_H
#define LATTIX_BLOCK_ALLOC_ARENA_H

#include <cstddef>
#include <vector>

namespace lattix {

// Hands out memory that lives until the arena goes. Small requests are cut
// from blocks of `block_size` bytes; a request larger than
// `large_object_size` gets a block of its own. Every pointer is aligned to
// `alignment` bytes. Not locked: one thread at a time.
class block_alloc_arena
{
  public:
    static constexpr std::size_t alignment = 16;

    block_alloc_arena(std::size_t block_size, std::size_t large_object_size);
    ~block_alloc_arena();
    block_alloc_arena(const block_alloc_arena&) = delete;
    block_alloc_arena& operator=(const block_alloc_arena&) = delete;

    // Memory for `size` bytes (a distinct pointer also for 0); throws
    // std::bad_alloc when none can be had.
    void* allocate(std::size_t size);

    // Bytes taken from the system so far.
    std::size_t reserved_bytes() const { return m_reserved; }

  private:
    unsigned char* new_block(std::size_t size);

    std::size_t m_block_size;
    std::size_t m_large_object_size;
    std::vector<unsigned char*> m_blocks;
    unsigned char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_reserved = 0;
};

} // namespace lattix

#endif
