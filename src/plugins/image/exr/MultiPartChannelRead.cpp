// The channels matched in a multi-part file read into one frame buffer.
#include <Exr/IOexr.h>
#include "PixelReader.h"
#include "PlanarLayout.h"

#include <algorithm>

namespace ZolFB {

using namespace Exr;

// Folds one channel into a running type, so callers start with HALF and call it once per channel.
// HALF leaves an earlier FLOAT alone, but UINT replaces whatever was there: HALF then UINT gives
// UINT, UINT then HALF gives HALF. Callers stop once the type is FLOAT, since a later UINT would
// replace that as well.
void IOexr::getBiggerFrameBufferAndEXRPixelType(const Imf::Channel& channel, FrameBuffer::DataType& dataType,
                                                Imf::PixelType& pixelType)
{
    switch (channel.type)
    {
    case Imf::UINT:
        dataType = FrameBuffer::UINT;
        pixelType = Imf::UINT;
        break;
    case Imf::FLOAT:
        dataType = FrameBuffer::FLOAT;
        pixelType = Imf::FLOAT;
        break;
    case Imf::HALF:
        if (dataType == FrameBuffer::FLOAT) break;
        dataType = FrameBuffer::HALF;
        pixelType = Imf::HALF;
        break;
    default:
        throw ZolFB::Exception("Unsupported exr data type");
    }
}

namespace {

std::string partNumbersText(const std::set<int>& parts)
{
    std::vector<std::string> numbers;
    for (int p : parts) numbers.push_back(std::to_string(p));
    return joinNames(numbers, ", ");
}

std::string partNamesText(const Imf::MultiPartInputFile& file, const std::set<int>& parts)
{
    std::vector<std::string> names;
    // A part without a name still adds an empty entry, which keeps this list aligned with
    // partNumbersText: parts 0 and 2, with just part 2 named "fg", give "0, 2" and ", fg".
    for (int p : parts) names.push_back(file.header(p).hasName() ? file.header(p).name() : std::string());
    return joinNames(names, ", ");
}

bool hasRGB(const IOexr::MultiPartChannels& list)
{
    return IOexr::redIndex(list) >= 0 && IOexr::greenIndex(list) >= 0 && IOexr::blueIndex(list) >= 0;
}

} // namespace

// Reduces the matched channels to those that go into the buffer, lays the buffer out planar or
// interleaved, records what was found and read, then reads the pixels. `channels` must not be
// empty, since its first entry picks the part given to the reader; on return it holds the chosen
// channels instead of the matched ones.
void IOexr::readMultiPartChannelList(const std::string& fileName, const std::string& view, FrameBuffer& frameBuffer,
                                     const Imf::MultiPartInputFile& file, MultiPartChannels& channels,
                                     bool convertYRYBY, bool planar3channel, bool allChannels, bool inheritChannels,
                                     bool noOneChannelPlanes, bool stripAlpha, bool readWindowIsDisplayWindow,
                                     ReadWindow readWindow)
{
    ExrPixelReader reader(file, channels.front().partNumber, readWindow, readWindowIsDisplayWindow, frameBuffer);
    // Taken now because `channels` is replaced at the end. It counts the channels the request
    // matched, which can be fewer than the file holds.
    const int channelsInFile = int(channels.size());

    std::set<int> partsInFile;
    MultiPartChannels part0;
    std::string namesText, samplingText;
    bool lumaChroma = false;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const MultiPartChannel& c = channels[i];
        partsInFile.insert(c.partNumber);
        if (c.partNumber == 0) part0.push_back(c);
        if (i)
        {
            // A comma separates channels of one part and a bar marks a change of part: R and G of
            // part 0 followed by Z of part 1 give "R, G | Z". This relies on the matched order, so
            // the texts are built before the sort below.
            const char* separator = channels[i - 1].partNumber == c.partNumber ? ", " : " | ";
            namesText += separator;
            samplingText += separator;
        }
        namesText += c.name;
        samplingText += exrSamplingText(c.name, c.channel);
        // Luminance-chroma channels that are not to be converted force the planar layout further
        // down.
        if ((c.name == "RY" || c.name == "BY") && !convertYRYBY) lumaChroma = true;
    }

    MultiPartChannels chosen;
    if (allChannels)
    {
        std::stable_sort(channels.begin(), channels.end(), ChannelCompMP);
        // With RGB in part 0, its colour and alpha lead, so alpha lands at index 3, followed by
        // the channels of the other parts. Part 0 contributes no more than these four.
        if (hasRGB(part0))
        {
            chosen = {part0[size_t(redIndex(part0))], part0[size_t(greenIndex(part0))],
                      part0[size_t(blueIndex(part0))]};
            if (alphaIndex(part0) >= 0) chosen.push_back(part0[size_t(alphaIndex(part0))]);
            for (const MultiPartChannel& c : channels)
                if (c.partNumber != 0) chosen.push_back(c);
        }
        else
            chosen = channels;
    }
    else
    {
        const bool part0HasRGB = hasRGB(part0);
        // A complete RGB in part 0 wins over channels of other parts; otherwise all matched
        // channels are candidates.
        chosen = part0HasRGB ? part0 : channels;
        std::stable_sort(chosen.begin(), chosen.end(), ChannelCompMP);
        if (!part0HasRGB)
        {
            if (inheritChannels)
            {
                // With inheritance, R, G, B and A may come from different parts. If one of them is
                // missing, the whole sorted list is kept.
                if (alphaIndex(chosen) >= 0 && hasRGB(chosen))
                    chosen = {chosen[size_t(redIndex(chosen))], chosen[size_t(greenIndex(chosen))],
                              chosen[size_t(blueIndex(chosen))], chosen[size_t(alphaIndex(chosen))]};
            }
            else
            {
                // Without inheritance a buffer must not mix parts, so the part of the first sorted
                // channel decides and the rest are dropped.
                const int firstPart = chosen.front().partNumber;
                chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                            [&](const MultiPartChannel& c) { return c.partNumber != firstPart; }),
                             chosen.end());
            }
        }
    }

    // Copied before an alpha is borrowed below, so the planar layout does not see that alpha. The
    // condition covers both cases in which `planar` can become true, so the copy is filled
    // whenever it is used.
    const MultiPartChannels lookup = planar3channel || lumaChroma ? chosen : MultiPartChannels();

    if (inheritChannels && chosen.size() == 3 && !stripAlpha && hasRGB(chosen))
    {
        MultiPartChannel alpha;
        findAnAlphaInView(file, view, chosen.front().partName, alpha);
        // An empty name means that no alpha was found for the view.
        if (!alpha.name.empty()) chosen.push_back(alpha);
    }

    size_t count = chosen.size();
    // Unless all channels were asked for, the buffer gets three or four of them. A sorted list R,
    // G, B, A, Z gives 4; with stripAlpha it gives 3, which leaves out A as well. Without
    // inheritance the alpha must come from the same part as red.
    if (!allChannels && count >= 4)
    {
        const int red = redIndex(chosen);
        const bool alphaFourth = alphaIndex(chosen) == 3 && !stripAlpha &&
                                 (inheritChannels || (red >= 0 && chosen[3].partNumber == chosen[size_t(red)].partNumber));
        count = alphaFourth ? 4 : 3;
    }

    const bool planar = lumaChroma || (count == 3 && planar3channel);
    const int width = reader.windows().width(), height = reader.windows().height();
    FrameBuffer& fb = reader.buffer();
    FrameBuffer::DataType dataType = FrameBuffer::HALF;
    Imf::PixelType pixelType = Imf::HALF;
    std::vector<std::string> readNames;
    if (planar)
    {
        const ExrPlanarLayout layout(lookup, lumaChroma, noOneChannelPlanes, !stripAlpha && count > 3);
        getBiggerFrameBufferAndEXRPixelType(layout.entry(0)->channel, dataType, pixelType);
        // The second entry can raise the type, but it is skipped once the first has made it FLOAT,
        // because a UINT entry would replace it.
        if (noOneChannelPlanes && dataType != FrameBuffer::FLOAT && layout.entry(1))
            getBiggerFrameBufferAndEXRPixelType(layout.entry(1)->channel, dataType, pixelType);
        // The size per pixel is checked before the buffer is restructured to it.
        reader.checkBufferSize(layout.size() * FrameBuffer::bytesPerChannel(dataType), fileName);
        layout.restructure(fb, width, height, dataType);
        for (size_t i = 0; i < std::min(count, layout.size()); ++i)
            if (const MultiPartChannel* e = layout.entry(i)) readNames.push_back(e->name);
        layout.addSlices(reader, fb, pixelType);
    }
    else
    {
        for (size_t j = 0; j < count; ++j)
        {
            getBiggerFrameBufferAndEXRPixelType(chosen[j].channel, dataType, pixelType);
            // Stopping here keeps FLOAT as the common type: R as FLOAT followed by an id channel
            // as UINT would otherwise end as UINT.
            if (dataType == FrameBuffer::FLOAT) break;
        }
        // Bytes per pixel over all channels: four HALF channels of 2 bytes each make 8.
        reader.checkBufferSize(count * FrameBuffer::bytesPerChannel(dataType), fileName);
        fb.restructure(width, height, 0, int(count), dataType, nullptr, nullptr, FrameBuffer::NATURAL, true, 0, 0,
                       nullptr, true);
        for (size_t j = 0; j < count; ++j)
        {
            fb.setChannelName(int(j), chosen[j].name);
            readNames.push_back(chosen[j].name);
            // One pixel type serves all slices, so the library converts channels stored in another
            // type while reading. The slice's channel index j must match the name set above.
            reader.addSlice(chosen[j].partNumber, chosen[j].name, pixelType, fb, int(j), 1, 1);
        }
    }

    std::set<int> partsRead;
    // Includes the part of a borrowed alpha, which need not be among the parts matched by the
    // request.
    for (const MultiPartChannel& c : chosen) partsRead.insert(c.partNumber);
    reader.setColourAndHeaderAttributes(&partsRead);
    fb.newAttribute<int>("ChannelsInFile", channelsInFile);
    reader.setWrappedText("ChannelNamesInFile", namesText);
    reader.setWrappedText("ChannelSamplingInFile", samplingText);
    reader.setWrappedText("ChannelsRead", joinNames(readNames, ", "));
    reader.setWrappedText("PartNumbersInFile", partNumbersText(partsInFile));
    reader.setWrappedText("PartNamesInFile", partNamesText(file, partsInFile));
    reader.setWrappedText("PartNumbersRead", partNumbersText(partsRead));
    reader.setWrappedText("PartNamesRead", partNamesText(file, partsRead));
    reader.setReadWindowAttribute();

    // The slices have to be registered by now, since readParts fills the buffer through them.
    reader.prepareBuffer();
    reader.readParts(fileName);
    reader.finish();
    // Hands the caller the selection in place of its list of matches.
    channels = chosen;
}

} // namespace ZolFB
