/*
 * Holds one OpenImageIO input from opening to closing. The caller must seek to a subimage before
 * reading it, since readInto shapes the buffer from the current spec while the index to decode is
 * passed separately.
 */
#include "OiioReader.h"

#include "OiioTypes.h"

#include <ZolFB/Exception.h>
#include <ZolExc/Throw.h>

namespace ZolFB {

OiioReader::OiioReader(const std::string& path) : m_path(path)
{
    m_input = OIIO::ImageInput::create(path, false, nullptr, nullptr, "");
    // A throw from the constructor skips the destructor, but m_input is a complete member by then
    // and still releases the reader.
    if (!m_input) fail();
    OIIO::ImageSpec spec;
    if (!m_input->open(path, spec)) fail();
}

OiioReader::~OiioReader()
{
    if (m_input) m_input->close();
}

void OiioReader::fail() const
{
    // If no reader was created there is no object to ask, so the text comes from OpenImageIO's
    // global error.
    std::string error = m_input && m_input->has_error() ? m_input->geterror(true) : OIIO::geterror(true);
    ZolExc::throwWith<IOException>("OIIO: Unable to open file \"", m_path, "\" for reading. ", error);
}

bool OiioReader::isPhotoshop() const { return std::string(m_input->format_name()) == "psd"; }

bool OiioReader::seek(int index) { return m_input->seek_subimage(index, 0); }

void OiioReader::readInto(FrameBuffer& fb, int subimage)
{
    const OIIO::ImageSpec& s = spec();
    const ReadFormat format = readFormat(s.format);
    const FrameBuffer::StringVector names(s.channelnames.begin(), s.channelnames.end());
    fb.restructure(s.width, s.height, s.depth, s.nchannels, format.bufferType, nullptr, &names,
                   orientationOf(s.get_int_attribute("Orientation", 1)), true, 0, 0, nullptr, true);
    if (!m_input->read_image(subimage, 0, 0, s.nchannels, format.format, fb.pixels())) fail();
}

} // namespace ZolFB
