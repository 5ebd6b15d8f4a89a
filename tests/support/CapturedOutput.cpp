/*
 * Sends a standard descriptor to a temporary file until stop() puts the saved one back and reads
 * the file into m_text. Both text() and the destructor end the capture this way.
 */
#include "ZolTest/CapturedOutput.h"

#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace ZolTest
{

namespace
{

void flushAll()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

} // namespace

CapturedOutput::CapturedOutput(Stream stream) : m_descriptor(stream)
{
    // Output still buffered from before would otherwise land in the capture.
    flushAll();
    m_file = std::tmpfile();
    if (!m_file) throw std::runtime_error("CapturedOutput: no temporary file");
    m_saved = ::dup(m_descriptor);
    if (m_saved < 0 || ::dup2(::fileno(m_file), m_descriptor) < 0)
    {
        if (m_saved >= 0) ::close(m_saved);
        std::fclose(m_file);
        throw std::runtime_error("CapturedOutput: cannot redirect the stream");
    }
}

CapturedOutput::~CapturedOutput() { stop(); }

// Ends the capture, so output written after the first call is not included.
const std::string& CapturedOutput::text()
{
    stop();
    return m_text;
}

void CapturedOutput::stop()
{
    // A null m_file marks a finished capture, so the stream is restored only once.
    if (!m_file) return;
    // Pending output belongs to the capture and must reach the file before the descriptor changes
    // back.
    flushAll();
    ::dup2(m_saved, m_descriptor);
    ::close(m_saved);
    std::rewind(m_file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) m_text.append(buffer, n);
    std::fclose(m_file);
    m_file = nullptr;
}

} // namespace ZolTest
