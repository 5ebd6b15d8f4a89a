#ifndef ZOLMOVIE_MOVIEINFO_H
#define ZOLMOVIE_MOVIEINFO_H

#include <ZolAudio/Audio.h>
#include <ZolFB/CopyableFrameBuffer.h>
#include <ZolFB/FBInfo.h>
#include <string>
#include <vector>

namespace ZolMovie {

// One chapter of a movie: an inclusive frame range, a title and its attributes.
struct ChapterInfo
{
    int first = 0;
    int last = 0;
    std::string title;
    ZolFB::CopyableFrameBuffer attributes;
};

// A movie's description: the image description of its frames plus timing,
// audio, chapters and flags.
class MovieInfo : public ZolFB::FBInfo
{
  public:
    int start = 1;      // first frame, inclusive
    int end = 1;        // last frame, inclusive
    int inc = 1;        // frame increment
    float fps = 0.0f;   // frames per second
    bool video = false; // the movie has pictures
    bool audio = false; // the movie has sound
    double audioSampleRate = 0.0;
    ZolAudio::ChannelsVector audioChannels;
    std::vector<std::string> languages;
    std::vector<ChapterInfo> chapters;
    bool slowRandomAccess = false;
    ZolFB::FBInfo secondInfo; // the second picture's description, for stereo pairs
};

} // namespace ZolMovie

#endif
