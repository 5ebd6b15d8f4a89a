/*
 * Answers the hardware decoding query with no, whichever codec is asked.
 */
#include <VideoToolbox/VideoToolbox.h>

Boolean VTIsHardwareDecodeSupported(CMVideoCodecType) { return 0; }
