// Frame buffers written as one single-part file: two make a stereo file
// (views "left" and "right"), one an ordinary file.
#include <Exr/IOexr.h>
#include "WriteLayout.h"

#include <OpenEXR/ImfMultiView.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfThreading.h>
#include <ZolExc/Throw.h>

namespace ZolFB {

using namespace Exr;

void IOexr::writeImages(const ConstFrameBufferVector& frameBuffers, const std::string& path,
                        const WriteRequest& request) const
{
    // Any method other than MultiPartWrite ends in the single-part writer.
    if (m_writeMethod == MultiPartWrite) writeImagesToMultiPartFile(frameBuffers, path, request);
    else writeImagesToMultiViewFile(frameBuffers, path, request);
}

void IOexr::writeImagesToMultiViewFile(const ConstFrameBufferVector& buffers, const std::string& path,
                                       const WriteRequest& request) const
{
    // The first buffer is tested ahead of the loop because the loop measures the others against
    // it.
    if (buffers.empty() || !buffers.front()) throw ZolFB::Exception("EXR: no frame buffer to write");
    for (const FrameBuffer* b : buffers)
    {
        if (!b) throw ZolFB::Exception("EXR: no frame buffer to write");
        // All buffers go under one header and therefore one data window, so a 1920 x 1080 view
        // cannot be paired with one of 1280 x 720.
        if (b->width() == buffers.front()->width() && b->height() == buffers.front()->height()) continue;
        ZolExc::throwWith<ZolFB::Exception>("EXR: the views of one file must have one size: ", buffers.front()->width(),
                                            " x ", buffers.front()->height(), " and ", b->width(), " x ", b->height());
    }
    ExrWriteParameters parameters(path, request);
    std::vector<std::unique_ptr<ExrPreparedBuffer>> prepared;
    for (const FrameBuffer* b : buffers) prepared.emplace_back(new ExrPreparedBuffer(*b, request, parameters.aces()));
    parameters.chooseCompression();

    // The first buffer supplies the header for all of them; the others add their channels and,
    // with pass-through, their attributes.
    Imf::Header header = exrHeaderFor(prepared.front()->buffer(), parameters.compression());
    parameters.insertShared(header);
    if (parameters.hasPassThrough())
        for (const auto& p : prepared) exportExrAttributes(header, p->buffer(), parameters, -1);
    parameters.insertDwaLevel(header);
    // Only exactly two buffers are labelled as views.
    const bool stereo = prepared.size() == 2;
    if (stereo) Imf::addMultiView(header, {"left", "right"});
    Imf::FrameBuffer slices;
    // Left is listed first and so is the default view, whose channels need no prefix: the file
    // holds "R" for the left image and "right.R" for the right one.
    for (size_t k = 0; k < prepared.size(); ++k)
        addExrChannels(header, slices, *prepared[k], stereo && k == 1 ? "right." : "");
    // Checks the header as scan-line and single-part. It throws on a bad header before the output
    // file is opened.
    header.sanityCheck(false, false);

    writeOrRemove(path, [&] {
        Imf::OutputFile out(path.c_str(), header, Imf::globalThreadCount());
        out.setFrameBuffer(slices);
        out.writePixels(buffers.front()->height());
    });
}

} // namespace ZolFB
