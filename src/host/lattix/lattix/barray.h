#ifndef LATTIX_BARRAY_H
#define LATTIX_BARRAY_H

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace lattix {

// An array grown in blocks of 2^Exp elements. A block, once allocated, is never
// moved or released before the array goes, so the address of an element stays
// valid however far the array grows. Blocks and the table of blocks both come
// from the allocator (rebound), so a collecting allocator sees every element.
template <typename T, unsigned Exp, typename Alloc = std::allocator<T>>
class barray
{
    static_assert(Exp < 8 * sizeof(std::size_t) - 1, "block exponent too large");

    using element_traits = typename std::allocator_traits<Alloc>::template rebind_traits<T>;
    using element_allocator = typename element_traits::allocator_type;
    using table_allocator = typename std::allocator_traits<Alloc>::template rebind_alloc<T*>;

  public:
    using value_type = T;
    using size_type = std::size_t;
    static constexpr size_type block_size = size_type(1) << Exp;

    explicit barray(const Alloc& alloc = Alloc())
        : m_allocator(alloc), m_blocks(table_allocator(alloc)) {}

    barray(const barray&) = delete;
    barray& operator=(const barray&) = delete;

    ~barray()
    {
        for (size_type i = 0; i < m_constructed; ++i)
            element_traits::destroy(m_allocator, &(*this)[i]);
        for (T* block : m_blocks)
            element_traits::deallocate(m_allocator, block, block_size);
    }

    size_type size() const { return m_size; }
    // Elements the allocated blocks hold.
    size_type capacity() const { return m_blocks.size() * block_size; }

    T& operator[](size_type i) { return m_blocks[i >> Exp][i & (block_size - 1)]; }
    const T& operator[](size_type i) const { return m_blocks[i >> Exp][i & (block_size - 1)]; }

    // Makes n the size. Growing allocates the missing blocks one at a time and
    // sets every element from the old size up to n to `fill`; shrinking only
    // lowers the size. Throws std::bad_alloc when a block cannot be had; the
    // size is then unchanged and the blocks already obtained are kept.
    //
    // Growing within the elements constructed before and shrinking are a few
    // instructions, for callers that grow and shrink on every step.
    void resize(size_type n, const T& fill = T())
    {
        if (n > m_constructed)
        {
            grow(n, fill);
            return;
        }
        for (size_type i = m_size; i < n; ++i)
            (*this)[i] = fill;
        m_size = n;
    }

  private:
    // Past the constructed elements: new blocks and new elements.
    __attribute__((noinline)) void grow(size_type n, const T& fill)
    {
        while (capacity() < n)
            add_block();
        for (size_type i = m_size; i < n; ++i)
        {
            if (i < m_constructed)
                (*this)[i] = fill;
            else
            {
                element_traits::construct(m_allocator, &(*this)[i], fill);
                ++m_constructed;
            }
        }
        m_size = n;
    }

    void add_block()
    {
        if (m_blocks.size() >= m_blocks.max_size() / block_size)
            throw std::bad_alloc();
        m_blocks.reserve(m_blocks.size() + 1);
        T* block = element_traits::allocate(m_allocator, block_size);
        if (!block) throw std::bad_alloc(); // collectors may return null instead of throwing
        m_blocks.push_back(block);
    }

    element_allocator m_allocator;
    std::vector<T*, table_allocator> m_blocks;
    size_type m_size = 0;
    // Elements [0, m_constructed) hold live objects (constructed once, kept when shrinking).
    size_type m_constructed = 0;
};

} // namespace lattix

#endif
