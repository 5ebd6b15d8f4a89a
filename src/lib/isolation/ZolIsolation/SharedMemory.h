#ifndef ZOLISOLATION_SHAREDMEMORY_H
#define ZOLISOLATION_SHAREDMEMORY_H

#include <cstddef>

namespace ZolIsolation {

// Memory two processes map: an anonymous memory file mapped shared. Its
// descriptor is passed to the other process, which maps it with adopt().
class SharedMemory
{
  public:
    SharedMemory() = default;
    // A new file of `bytes` bytes (zeros), mapped; throws std::system_error.
    explicit SharedMemory(size_t bytes);
    // Maps `descriptor`, a file of `bytes` bytes that this object then owns;
    // throws std::system_error (the descriptor is closed either way).
    static SharedMemory adopt(int descriptor, size_t bytes);
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    unsigned char* data() const { return m_data; }
    size_t size() const { return m_size; }
    int descriptor() const { return m_descriptor; }

  private:
    void release();

    int m_descriptor = -1;
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace ZolIsolation

#endif
