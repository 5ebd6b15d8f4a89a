#ifndef NTV2_FORMATS_H
#define NTV2_FORMATS_H

#include <ntv2/Enums.h>

#include <string>

// Format facts: picture size, rate, scan (progressive, interlaced or
// segmented frame), 3 Gb/s level and line standard of each video format.
ULWord GetDisplayWidth(NTV2VideoFormat format);
ULWord GetDisplayHeight(NTV2VideoFormat format);
NTV2FrameRate GetNTV2FrameRateFromVideoFormat(NTV2VideoFormat format);
double GetFramesPerSecond(NTV2FrameRate rate);
NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat format);
bool IsProgressivePicture(NTV2VideoFormat format);
bool IsPSF(NTV2VideoFormat format);
bool IsVideoFormatA(NTV2VideoFormat format);
bool IsVideoFormatB(NTV2VideoFormat format);
std::string NTV2VideoFormatToString(NTV2VideoFormat format, bool compact = false);
std::string NTV2FrameBufferFormatToString(NTV2FrameBufferFormat format, bool compact = false);
// Audio samples in frame `cadenceFrame` of a five-frame cadence; five
// consecutive frames hold exactly five frames' worth of audio.
ULWord GetAudioSamplesPerFrame(NTV2FrameRate rate, NTV2AudioRate audioRate, ULWord cadenceFrame = 0,
                               bool smpte372 = false);

#endif
