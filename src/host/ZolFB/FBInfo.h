/*
 * Describes an image as plain data: sizes, uncropped window, pixel format, and channels nested by
 * view and then by layer. Flat lists of channels, layer names and view names sit beside the nested
 * ones, and nothing here derives one from the other, so code that fills them has to keep them in
 * step.
 */
#ifndef ZOLFB_FBINFO_H
#define ZOLFB_FBINFO_H

#include <ZolFB/CopyableFrameBuffer.h>
#include <ZolFB/FrameBuffer.h>
#include <string>
#include <vector>

namespace ZolFB {

// What getImageInfo reports about an image file, without its pixels.
class FBInfo
{
  public:
    struct ChannelInfo
    {
        std::string name;
        FrameBuffer::DataType type = FrameBuffer::UNSET;
    };
    using ChannelInfos = std::vector<ChannelInfo>;

    struct LayerInfo
    {
        std::string name;
        ChannelInfos channels;
    };
    using LayerInfos = std::vector<LayerInfo>;

    struct ViewInfo
    {
        std::string name;
        LayerInfos layers;
        ChannelInfos otherChannels; // channels outside any layer
    };
    using ViewInfos = std::vector<ViewInfo>;

    FBInfo() = default;
    FBInfo(const FBInfo&) = default;
    FBInfo& operator=(const FBInfo&) = default;
    virtual ~FBInfo() = default;

    int width = 0;
    int height = 0;
    // These stay 0 until filled in, unlike the uncrop getters of FrameBuffer, which fall back to
    // the buffer's own size.
    int uncropWidth = 0;
    int uncropHeight = 0;
    int uncropX = 0;
    int uncropY = 0;
    float pixelAspect = 1.0f;
    int numChannels = 0;
    FrameBuffer::DataType dataType = FrameBuffer::UNSET;
    FrameBuffer::Orientation orientation = FrameBuffer::NATURAL;
    ChannelInfos channelInfos;
    std::vector<std::string> layers; // layer names
    ViewInfos views;
    std::vector<std::string> viewNames;
    std::string defaultView;
    CopyableFrameBuffer proxy; // carries the attributes (no pixels)
};

} // namespace ZolFB

#endif
