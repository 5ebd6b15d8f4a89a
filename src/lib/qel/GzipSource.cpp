#include "ByteSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace Qel {

namespace {

// Deflate expands at most 1032 to 1: an upper bound of what a gzip file holds.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;
constexpr unsigned GZ_BUFFER_SIZE = 1 << 17;
constexpr size_t GZ_MAX_READ = 1 << 30;

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

} // namespace

std::unique_ptr<GzipSource> GzipSource::open(const char* path)
{
    GzipFile file(path, "rb");
    if (!file) return nullptr;
    gzbuffer(file.get(), GZ_BUFFER_SIZE);
    return std::unique_ptr<GzipSource>(new GzipSource(std::move(file), path));
}

GzipSource::GzipSource(GzipFile file, const char* path) : m_file(std::move(file)), m_direct(gzdirect(m_file.get()) != 0)
{
    struct stat status;
    const std::uint64_t fileSize = stat(path, &status) == 0 ? std::uint64_t(status.st_size) : UINT64_MAX;
    m_limit = m_direct ? fileSize : saturatingProduct(fileSize, MAX_DEFLATE_RATIO);
    m_holdsLimit = m_direct && fileSize != UINT64_MAX;
}

bool GzipSource::read(void* buffer, size_t n)
{
    auto* bytes = static_cast<char*>(buffer);
    for (size_t done = 0; done < n;)
    {
        const int got = gzread(m_file.get(), bytes + done, unsigned(std::min(n - done, GZ_MAX_READ)));
        if (got < 1)
        {
            std::memset(buffer, 0, n);
            return false;
        }
        done += size_t(got);
    }
    return true;
}

bool GzipSource::get(char& c)
{
    m_lastGet = gzgetc(m_file.get());
    if (m_lastGet == -1) return false;
    c = char(m_lastGet);
    return true;
}

void GzipSource::seekTo(std::int64_t position) { gzseek(m_file.get(), z_off_t(position), SEEK_SET); }

// Skipping compressed data costs the same inflating as zlib's own forward seek,
// and finds a file that ends early.
bool GzipSource::skip(std::uint64_t n)
{
    if (m_direct)
    {
        gzseek(m_file.get(), z_off_t(n), SEEK_CUR);
        return true;
    }
    std::vector<char> scratch(size_t(std::min<std::uint64_t>(n, GZ_BUFFER_SIZE)));
    while (n > 0)
    {
        const size_t chunk = size_t(std::min<std::uint64_t>(n, scratch.size()));
        if (!read(scratch.data(), chunk)) return false;
        n -= chunk;
    }
    return true;
}

const char* GzipSource::reportShortRead()
{
    int code;
    const char* message = gzerror(m_file.get(), &code);
    std::fprintf(stderr, "ERROR: Qel::Reader: Failed to read qel file: %s\n",
                 code == Z_OK ? "unexpected end of file" : message);
    return "gzread fail";
}

} // namespace Qel
