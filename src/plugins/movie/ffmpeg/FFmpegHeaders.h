#ifndef MOVIEFFMPEG_FFMPEGHEADERS_H
#define MOVIEFFMPEG_FFMPEGHEADERS_H

// The FFmpeg libraries the plug-in uses, with C linkage.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/timecode.h>
#include <libswscale/swscale.h>
}

#endif
