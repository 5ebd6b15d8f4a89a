#ifndef QEL_TEST_FILEBYTES_H
#define QEL_TEST_FILEBYTES_H

// Builds binary typed-property files word by word, in either byte order, for
// versions and shapes that the writer does not produce.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

struct FileBytes
{
    bool bigEndian = false;
    std::string bytes;

    FileBytes& words(std::initializer_list<std::uint32_t> values)
    {
        for (std::uint32_t v : values)
            append(&v, 4);
        return *this;
    }
    FileBytes& strings(std::initializer_list<const char*> values)
    {
        for (const char* s : values)
            bytes.append(s, std::strlen(s) + 1);
        return *this;
    }
    template <typename T> FileBytes& value(T v)
    {
        append(&v, sizeof v);
        return *this;
    }
    void save(const std::string& path) const { std::ofstream(path, std::ios::binary) << bytes; }

  private:
    void append(const void* p, size_t n)
    {
        const auto* c = static_cast<const char*>(p);
        for (size_t i = 0; i < n; ++i)
            bytes += bigEndian ? c[n - 1 - i] : c[i];
    }
};

#endif
