/*
 * Opens a movie's demuxer, tears it down and duplicates a configured reader. Opening has two
 * stages: preloadOpen() stores the path and request and opens the container, then
 * postPreloadOpen() stores the movie description and runs initializeAll(). Both stages obey
 * deferOpen, which clone() raises so that a copy can take over paths and track descriptions
 * without touching the file. The demuxer in formatContext and the two track lists are the shared
 * state, and close() releases them, decoders first.
 */
#include "MovieFFMpegReader.h"

#include "ErrorText.h"
#include "MovieFFMpegIO.h"
#include "PluginEntry.h"
#include "ProtocolWhitelist.h"

#include <FFmpeg/ContextPool.h>
#include <ZolExc/Throw.h>
#include <ZolUtil/Path.h>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

void removeAll(std::string& text, const std::string& part)
{
    // The search resumes at the cut, because the text behind it has moved there. The part must not
    // be empty, or the loop would never end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

} // namespace

MovieFFMpegReader::MovieFFMpegReader(const MovieFFMpegIO* io) : io(io) { m_threadSafe = false; }

MovieFFMpegReader::~MovieFFMpegReader() { close(); }

bool MovieFFMpegReader::canConvertAudioChannels() const { return !multipleMonoTracks; }

// There is no scanning phase, so scan() does nothing and the progress reads as complete from the
// start.
bool MovieFFMpegReader::needsScan() const { return false; }
void MovieFFMpegReader::scan() {}
float MovieFFMpegReader::scanProgress() const { return 1.0f; }

void MovieFFMpegReader::preloadOpen(const std::string& path, const ReadRequest& request)
{
    m_filename = path;
    m_request = request;
    // An already open container is kept, since opening again would overwrite the only pointer to
    // it.
    if (!deferOpen && !formatContext) openAVFormat();
}

void MovieFFMpegReader::postPreloadOpen(const MovieInfo& info, const ReadRequest& request)
{
    m_info = info;
    m_request = request;
    if (!deferOpen) initializeAll();
}

bool MovieFFMpegReader::openAVFormat()
{
    std::string name;
    AVDictionary* options = nullptr;
    if (ZolUtil::pathIsURL(m_filename))
    {
        name = m_filename;
        // Only the name given to FFmpeg loses the marker; m_filename keeps it for the whitelist
        // and the messages.
        if (useUploadedMovieForStreaming()) removeAll(name, "#.mp4");
        for (const auto& [key, value] : m_request.parameters)
        {
            // Other request parameters are not passed to the demuxer here. The three connection
            // settings below are therefore made only for a URL request that carries cookies or
            // headers; setting them twice just replaces the same entries.
            if (key != "cookies" && key != "headers") continue;
            av_dict_set(&options, key.c_str(), value.c_str(), 0);
            av_dict_set_int(&options, "seekable", 1, 0);
            av_dict_set_int(&options, "reconnect", 1, 0);
            av_dict_set_int(&options, "multiple_requests", 1, 0);
        }
    }
    else
    {
        if (!ZolUtil::fileExists(m_filename)) ZolExc::throwWith("Could not locate '", m_filename, "' on disk.");
        // The explicit protocol makes FFmpeg take the rest as a path, so a colon in a file name is
        // not read as the end of a protocol name.
        name = "file:" + m_filename;
    }
    // Whatever the file refers to (playlist entries, segments, references) is
    // opened only through the protocols of what the user asked for.
    av_dict_set(&options, "protocol_whitelist", protocolWhitelist(m_filename).c_str(), 0);

    const int result = avformat_open_input(&formatContext, name.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed here on success
    // and failure alike, before the throw below can leave the function. A failed open leaves
    // formatContext null.
    av_dict_free(&options);
    if (result == 0) return true;
    ZolExc::throwWith("Failed to open ", m_filename, " for reading: ", avErr2Str(result));
}

void MovieFFMpegReader::findStreamInfo()
{
    // Raises the limit on the bytes read while probing to 4294967295, so that streams whose data
    // starts late can still be identified. It must be set before the call below.
    formatContext->probesize = 4294967295LL;
    if (avformat_find_stream_info(formatContext, nullptr) < 0)
    {
        ZolExc::throwWith("Failed to open stream for reading: ", m_filename);
    }
}

void MovieFFMpegReader::close()
{
    // The pool forgets each decoder while it is still valid; the tracks free them.
    const auto closeTracks = [this](auto& tracks) {
        for (const auto& track : tracks) ContextPool::flushContext(this, track->streamIndex);
        tracks.clear();
    };
    closeTracks(audioTracks);
    closeTracks(videoTracks);
    // The demuxer goes last, after the tracks that were set up from its streams. FFmpeg nulls the
    // pointer, so a second close() does nothing here.
    if (formatContext) avformat_close_input(&formatContext);
}

MovieReader* MovieFFMpegReader::clone() const
{
    auto copy = std::make_unique<MovieFFMpegReader>(io);
    // While this is set, the open hooks only store their arguments, so the copy starts with no
    // demuxer of its own.
    copy->deferOpen = true;
    if (!m_filename.empty())
    {
        copy->MovieReader::open(m_filename, m_info, m_request);
        for (const auto& track : videoTracks)
        {
            // Only descriptive fields are copied. Decoders stay with the original track, because
            // their state follows one reader's position in the stream.
            auto video = std::make_unique<VideoTrack>();
            video->attributes.copyFrom(&track->attributes);
            video->name = track->name;
            video->isJPEG2000 = track->isJPEG2000;
            video->streamIndex = track->streamIndex;
            video->rotate90 = track->rotate90;
            copy->videoTracks.push_back(std::move(video));
        }
        for (const auto& track : audioTracks)
        {
            auto audio = std::make_unique<AudioTrack>();
            audio->streamIndex = track->streamIndex;
            audio->channelCount = track->channelCount;
            copy->audioTracks.push_back(std::move(audio));
        }
        copy->movieTimecode = movieTimecode;
        copy->startFrameOffset = startFrameOffset;
        copy->multipleMonoTracks = multipleMonoTracks;
    }
    // From here on the copy opens files normally. The caller owns the returned reader; until the
    // release, an exception would free it.
    copy->deferOpen = false;
    return copy.release();
}

// At most one of the two results is set, and both are null for an unknown stream. The pointers are
// borrowed from the track lists and die with close().
void MovieFFMpegReader::trackFromStreamIndex(int streamIndex, VideoTrack*& video, AudioTrack*& audio)
{
    video = nullptr;
    audio = nullptr;
    for (const auto& track : videoTracks)
        if (track->streamIndex == streamIndex)
        {
            video = track.get();
            return;
        }
    for (const auto& track : audioTracks)
        if (track->streamIndex == streamIndex)
        {
            audio = track.get();
            return;
        }
}

} // namespace ZolMovie
