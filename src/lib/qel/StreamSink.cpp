#include "ByteSink.h"

namespace Qel {

bool StreamSink::write(const void* bytes, size_t n)
{
    return bool(m_stream->write(static_cast<const char*>(bytes), std::streamsize(n)));
}

bool StreamSink::close()
{
    if (!m_owned) return flush();
    m_owned.reset();
    return true;
}

} // namespace Qel
