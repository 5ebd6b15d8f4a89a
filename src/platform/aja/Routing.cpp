// The stand-in's output set-up calls: connectors, HDMI and the crosspoint
// table that Connect keeps.
#include "CardLog.h"

// Records output set-up calls on a scripted board, with no hardware behind them. The card's
// setters hand their name and arguments to NTV2Script::logged and return its result, so a forced
// failure reaches the caller unchanged. Connect also changes state: it holds the board lock across
// both the log entry and the table write, and a false result leaves the table as it was.
// Connecting an input again replaces its entry, while one output may feed several inputs.
bool CNTV2Card::Connect(NTV2InputCrosspointID input, NTV2OutputCrosspointID output, bool validate)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "Connect", input, output, validate)) return false;
    NTV2Script::board(size_t(m_board)).crosspoints[input] = output;
    return true;
}

bool CNTV2Card::SetSDIOutputStandard(UWord output, NTV2Standard standard)
{
    return NTV2Script::logged(m_board, "SetSDIOutputStandard", output, standard);
}

// ajaRetail is logged even when the caller leaves it to its default, so a match on the full logged
// text has to include it.
bool CNTV2Card::SetMode(NTV2Channel channel, NTV2Mode mode, bool ajaRetail)
{
    return NTV2Script::logged(m_board, "SetMode", channel, mode, ajaRetail);
}

bool CNTV2Card::Set4kSquaresEnable(bool enable, NTV2Channel channel)
{
    return NTV2Script::logged(m_board, "Set4kSquaresEnable", enable, channel);
}

bool CNTV2Card::SetQuadQuadSquaresEnable(bool enable, NTV2Channel channel)
{
    return NTV2Script::logged(m_board, "SetQuadQuadSquaresEnable", enable, channel);
}

bool CNTV2Card::Enable4KDCRGBMode(bool enable)
{
    return NTV2Script::logged(m_board, "Enable4KDCRGBMode", enable);
}

bool CNTV2Card::SetHDMIOutVideoStandard(NTV2Standard standard)
{
    return NTV2Script::logged(m_board, "SetHDMIOutVideoStandard", standard);
}

bool CNTV2Card::SetHDMIOutColorSpace(NTV2HDMIColorSpace colorSpace)
{
    return NTV2Script::logged(m_board, "SetHDMIOutColorSpace", colorSpace);
}

bool CNTV2Card::SetHDMIOutBitDepth(NTV2HDMIBitDepth depth)
{
    return NTV2Script::logged(m_board, "SetHDMIOutBitDepth", depth);
}

bool CNTV2Card::SetHDMIOutTsiIO(bool tsi)
{
    return NTV2Script::logged(m_board, "SetHDMIOutTsiIO", tsi);
}

bool CNTV2Card::SetHDMIV2Mode(int mode)
{
    return NTV2Script::logged(m_board, "SetHDMIV2Mode", mode);
}

bool CNTV2Card::SetHDMIOut3DPresent(bool present)
{
    return NTV2Script::logged(m_board, "SetHDMIOut3DPresent", present);
}

bool CNTV2Card::SetHDMIOut3DMode(int mode)
{
    return NTV2Script::logged(m_board, "SetHDMIOut3DMode", mode);
}

// Works from its arguments alone and logs nothing. Format 2, buffer format 1 and channel 3 give
// 0x00020103. The fields stay apart only while buffer format and channel each fit in 8 bits, and
// the unnamed flags do not affect the value.
bool CNTV2VPID::SetVPIDData(ULWord& value, NTV2VideoFormat videoFormat, NTV2FrameBufferFormat bufferFormat, bool,
                            bool, int vpidChannel, bool)
{
    // Distinct per format, buffer format and channel, which is all a test reads.
    value = (ULWord(videoFormat) << 16) | (ULWord(bufferFormat) << 8) | ULWord(vpidChannel);
    return true;
}
