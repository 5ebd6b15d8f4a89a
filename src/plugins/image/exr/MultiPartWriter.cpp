// Frame buffers written as one multi-part file, one scan-line part each.
#include <Exr/IOexr.h>
#include "WriteLayout.h"

#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfThreading.h>

namespace ZolFB {

using namespace Exr;

namespace {

// Names, views and types of the parts, from the buffers' exported
// "EXR/name", "EXR/view" and "EXR/type", made up where they do not suffice.
struct PartLabels
{
    // Names are appended as they are found, while views and types are stored at the buffer's own
    // index. Names can therefore be matched to parts only when their count agrees with the number
    // of buffers, which the code after the loop checks.
    explicit PartLabels(const std::vector<std::unique_ptr<ExrPreparedBuffer>>& prepared)
        : views(prepared.size()), types(prepared.size())
    {
        const size_t n = prepared.size();
        for (size_t i = 0; i < n; ++i)
            for (const FBAttribute* a : prepared[i]->buffer().attributes())
            {
                std::string exportName;
                // A name shorter than four characters also compares unequal here, so substr(4)
                // below is reached only with the whole prefix present.
                if (!exrExportName(*a, exportName) || exportName.compare(0, 4, "EXR/") != 0) continue;
                const std::string key = exportName.substr(4);
                if (key == "name") names.push_back(a->valueAsString());
                else if (key == "view") views[i] = a->valueAsString();
                else if (key == "type") types[i] = a->valueAsString();
            }
        // Three buffers with two names between them lose both and become part0, part1 and part2. A
        // single buffer without a name keeps the list empty, and its header is then left unnamed.
        if (n >= 2 && names.size() != n)
        {
            names.clear();
            if (n == 2) names = {"left", "right"};
            else
                for (size_t i = 0; i < n; ++i) names.push_back("part" + std::to_string(i));
        }
        // One empty view replaces both, so the pair never mixes an exported view with an invented
        // one.
        if (n == 2 && (views[0].empty() || views[1].empty())) views = {"left", "right"};
    }

    std::vector<std::string> names, views, types;
};

} // namespace

void IOexr::writeImagesToMultiPartFile(const ConstFrameBufferVector& buffers, const std::string& path,
                                       const WriteRequest& request) const
{
    if (buffers.empty()) throw ZolFB::Exception("EXR: no frame buffer to write");
    ExrWriteParameters parameters(path, request);
    std::vector<std::unique_ptr<ExrPreparedBuffer>> prepared;
    for (const FrameBuffer* b : buffers)
    {
        if (!b) throw ZolFB::Exception("EXR: no frame buffer to write");
        prepared.emplace_back(new ExrPreparedBuffer(*b, request, parameters.aces()));
    }
    // Runs after all buffers are prepared and before the first header, because exrHeaderFor takes
    // the compression from the parameters.
    parameters.chooseCompression();

    const PartLabels labels(prepared);
    std::vector<Imf::Header> headers;
    // Slices hold bare pixel addresses, so the prepared buffers have to live until the write below
    // is over.
    std::vector<Imf::FrameBuffer> slices(prepared.size());
    for (size_t i = 0; i < prepared.size(); ++i)
    {
        Imf::Header header = exrHeaderFor(prepared[i]->buffer(), parameters.compression());
        // A lone buffer may have gathered several names, in which case the first is used.
        if (!labels.names.empty()) header.setName(labels.names[i < labels.names.size() ? i : 0]);
        if (!labels.views[i].empty()) header.setView(labels.views[i]);
        // The library wants a type in each header of a multi-part file, hence the scan-line
        // default for an empty label.
        header.setType(labels.types[i].empty() ? Imf::SCANLINEIMAGE : labels.types[i]);
        parameters.insertShared(header);
        exportExrAttributes(header, prepared[i]->buffer(), parameters, int(i));
        parameters.insertDwaLevel(header);
        addExrChannels(header, slices[i], *prepared[i], std::string());
        headers.push_back(header);
    }

    writeOrRemove(path, [&] {
        // With false the library throws if the headers disagree on attributes that parts must
        // share, such as the display window, rather than overwriting them with those of the first
        // header.
        Imf::MultiPartOutputFile out(path.c_str(), headers.data(), int(headers.size()), false,
                                     Imf::globalThreadCount());
        for (size_t i = 0; i < prepared.size(); ++i)
        {
            // Part i uses the header, slices and buffer of index i. The file object is local to
            // the lambda, so it is closed before writeOrRemove regains control.
            Imf::OutputPart part(out, int(i));
            part.setFrameBuffer(slices[i]);
            part.writePixels(prepared[i]->buffer().height());
        }
    });
}

} // namespace ZolFB
