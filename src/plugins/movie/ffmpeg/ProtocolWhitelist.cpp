/*
 * Chooses the comma-separated FFmpeg protocol list for a movie from the scheme of its path, using
 * a fixed table of scheme families.
 */
#include "ProtocolWhitelist.h"

#include <ZolUtil/Path.h>

#include <cctype>

namespace ZolMovie {
namespace FFmpeg {

namespace {

struct SchemeFamily
{
    const char* schemes;   // the URL schemes of the family, ',' around each
    const char* protocols; // FFmpeg protocols those URLs may use
};

const SchemeFamily families[] = {
    {",http,https,", "http,https,tcp,tls,crypto"},
    {",rtmp,rtmps,rtmpt,rtmpts,rtmpe,rtmpte,", "rtmp,rtmps,rtmpt,rtmpts,rtmpe,rtmpte,tcp,tls"},
    {",rtsp,rtsps,", "rtsp,rtsps,rtp,srtp,udp,tcp,tls"},
    {",ftp,", "ftp,tcp"},
    {",file,", "file"},
};

} // namespace

std::string protocolWhitelist(const std::string& path)
{
    if (!ZolUtil::pathIsURL(path)) return "file";
    std::string scheme = path.substr(0, path.find("://"));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The added commas force whole-word matches: ",http," is found in ",http,https,", but ",htt,"
    // is not.
    for (const SchemeFamily& family : families)
        if (std::string(family.schemes).find("," + scheme + ",") != std::string::npos) return family.protocols;
    // A scheme outside the table may use only the protocol of its own name.
    return scheme;
}

} // namespace FFmpeg
} // namespace ZolMovie
