/*
 * Drives LibRaw through opening, unpacking and developing one file, turning failing status codes
 * into exceptions that name the path. open() must succeed before process() is called.
 */
#include "RawProcessor.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

namespace ZolFB {

RawProcessor::RawProcessor(const std::string& path) : m_path(path), m_raw(std::make_unique<LibRaw>(0)) {}

RawProcessor::~RawProcessor() { m_raw->recycle(); }

void RawProcessor::fail(const std::string& reason) const
{
    ZolExc::throwWith<IOException>("RAW: cannot read \"", m_path, "\": ", reason);
}

void RawProcessor::check(int status) const
{
    if (status != LIBRAW_SUCCESS) fail(libraw_strerror(status));
}

void RawProcessor::open() { check(m_raw->open_file(m_path.c_str())); }

void RawProcessor::process()
{
    // Developing works on the unpacked sensor data, so this step comes first and its failure ends
    // the read.
    check(m_raw->unpack());
    m_raw->unpack_thumb(); // a missing or odd thumbnail does not matter
    check(m_raw->dcraw_process());
}

} // namespace ZolFB
