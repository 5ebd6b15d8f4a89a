// Video frame requests: which tracks answer, seeking, packet reading and the
// choice of the decoded picture whose timestamp best matches the frame.
#include <FFmpeg/ContextPool.h>
#include "MovieFFMpegReader.h"
#include "SafeNumbers.h"

#include <ZolExc/Exception.h>
#include <algorithm>
#include <iostream>
#include <iterator>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// A packet's timestamp: presentation, else decoding; false when it has neither.
bool packetTimestamp(const AVPacket* packet, int64_t& timestamp)
{
    timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    return timestamp != AV_NOPTS_VALUE;
}

// The difference of two timestamps without overflow.
uint64_t distance(int64_t a, int64_t b) { return a > b ? uint64_t(a) - uint64_t(b) : uint64_t(b) - uint64_t(a); }

// The read packet timestamp nearest to `target` when it lies less than half a
// frame away (a tie goes to the later one), else `target` itself.
long long findBestTS(long long target, double frameDuration, VideoTrack* track, bool)
{
    // Before a packet has been read there is nothing to match against, so the wanted time itself
    // stands.
    if (track->packetTimestamps.empty()) return target;
    uint64_t nearest = UINT64_MAX;
    int64_t best = target;
    for (int64_t timestamp : track->packetTimestamps)
    {
        const uint64_t d = distance(target, timestamp);
        // The set is walked in ascending order, so "<=" lets the later of two equally near
        // timestamps win. With target 100 and timestamps 90 and 110, both lie 10 away and 110 is
        // kept.
        if (d <= nearest)
        {
            nearest = d;
            best = timestamp;
        }
    }
    // With a frame of 512 ticks and target 1024, a timestamp of 1000 is 24 away, under 256, and is
    // used. One that is 256 away is not, and the target is returned.
    return 0.5 * frameDuration > double(nearest) ? best : target;
}

// Which video tracks answer a request, by position: stop, skip or take.
enum class Selection { Stop, Skip, Take };

// Without view names a plain request takes the track at position 0 and a stereo request those at 0
// and 1. With view names a track is taken when its name is listed, but the stereo limit is tested
// first, so a listed name at position 2 is not reached.
Selection select(const Movie::ReadRequest& request, const VideoTrack* track, size_t position)
{
    if ((request.views.empty() && position > 0 && !request.stereo) || (request.stereo && position > 1))
        return Selection::Stop;
    if (request.views.empty()) return Selection::Take;
    return std::find(request.views.begin(), request.views.end(), track->name) != request.views.end()
               ? Selection::Take
               : Selection::Skip;
}

} // namespace

// Clamps the frame into the movie's range and turns it into the 1-based index the decoding methods
// use. With start 1001, end 1100 and no start offset, frame 1005 gives index 5, while frame 900
// gives index 1 and a clamped frame of 1001.
int MovieFFMpegReader::decodeIndex(int frame, int* clampedFrame) const
{
    const int offset = std::max(0, std::min(std::max(frame, m_info.start), m_info.end) - m_info.start);
    *clampedFrame = std::min(m_info.start + offset, m_info.end);
    // The sum is formed in double, so it cannot overflow an int before it is clamped.
    return clampToInt(double(offset) + 1.0 + double(startFrameOffset));
}

// The result is in ticks of the stream's time base, not in seconds: a base of 1/12800 at 25 frames
// per second gives 512. Packet timestamps use the same ticks, so the two can be compared directly.
double MovieFFMpegReader::frameDuration(const VideoTrack* track) const
{
    const AVRational base = formatContext->streams[track->streamIndex]->time_base;
    return double(base.den) / (double(base.num) * double(m_info.fps));
}

void MovieFFMpegReader::imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers)
{
    if (videoTracks.empty()) return;
    int frame = 0;
    const int index = decodeIndex(request.frame, &frame);
    for (size_t k = 0; k < videoTracks.size(); ++k)
    {
        VideoTrack* track = videoTracks[k].get();
        // The reservation lives for one pass of the loop, so it covers opening and decoding this
        // track and ends before the next track's is made.
        const ContextPool::Reservation reservation(this, track->streamIndex);
        if (!openAVCodec(track->streamIndex, track->codecContext, &track->hardware))
        {
            std::cout << "ERROR: MovieFFMpeg: Unable to open the video decoder of stream " << track->streamIndex
                      << std::endl;
            // The failed track keeps its position. When track 0 fails, a request without views or
            // stereo still stops at track 1 and does not take it instead.
            continue;
        }
        const Selection selection = select(request, track, k);
        if (selection == Selection::Stop) break;
        if (selection == Selection::Skip) continue;

        // Decoding comes before the attributes are copied, because it writes this frame's type and
        // timecode into the track's attributes.
        ZolFB::FrameBuffer* picture = decodeImageAtFrame(index, track);
        buffers.push_back(picture);
        track->attributes.appendAttributesAndPrefixTo(picture, "");
        picture->setIdentifier("");
        // Gives for example "1005:clip.mov/0". identifiersAtFrame builds the same text, so the two
        // must change together for an identifier to match its picture.
        picture->idstream() << frame << ":" << m_filename << "/" << k;
        picture->setOrientation(track->attributes.orientation());
        picture->setPixelAspectRatio(track->attributes.pixelAspectRatio());
    }
}

// Applies the same clamping and track selection as imagesAtFrame but opens no decoder, so it names
// pictures without producing them.
void MovieFFMpegReader::identifiersAtFrame(const ReadRequest& request, StringVector& ids)
{
    int frame = 0;
    decodeIndex(request.frame, &frame);
    for (size_t k = 0; k < videoTracks.size(); ++k)
    {
        const Selection selection = select(request, videoTracks[k].get(), k);
        if (selection == Selection::Stop) break;
        if (selection == Selection::Take)
            ids.push_back(std::to_string(frame) + ":" + m_filename + "/" + std::to_string(k));
    }
}

// The index is 1-based: with start 1001, index 5 gives 1005, and an index of 1 or less gives 1001.
// Unlike the identifiers of single pictures, this one has no track suffix.
void MovieFFMpegReader::identifier(int index, std::ostream& out)
{
    out << std::min(m_info.start + std::max(index - 1, 0), m_info.end) << ":" << m_filename;
}

void MovieFFMpegReader::readSubtitle(VideoTrack*) {}

ZolFB::FrameBuffer* MovieFFMpegReader::decodeImageAtFrame(int index, VideoTrack* track)
{
    if (primeDecoder)
    {
        // H.264 and HEVC decoders settle on the first frame: decode it once.
        primeDecoder = false;
        // The flag is cleared first so that the nested call does not prime again. The nested
        // picture is wanted only for its effect on the decoder and is deleted at once; for index 1
        // the normal path below does the same work.
        if (index != 1) delete decodeImageAtFrame(1, track);
    }
    const double duration = frameDuration(track);
    // Read after priming, since the nested call changes the track's last frame.
    const int last = track->lastFrame;
    int allowance = 1;
    if (m_info.slowRandomAccess && track->codecContext && track->codecContext->gop_size > 1)
        allowance = track->codecContext->gop_size;
    AVStream* stream = formatContext->streams[track->streamIndex];
    // Seeks when nothing was decoded since the last seek, when the request is not ahead of the
    // last frame, when it is too far ahead, or when another track moved the shared demuxer. With
    // an allowance of 12 and last frame 20, index 32 is reached by decoding on, while index 33
    // seeks.
    if (last == -1 || last >= index || last < index - allowance || demuxerStream != track->streamIndex)
        seekToFrame(index, duration, stream, track);
    demuxerStream = track->streamIndex;
    findImageWithBestTimestamp(index, duration, stream, track);

    // Keep the greatest timestamp not above the previous frame and all later ones.
    std::set<int64_t>& timestamps = track->packetTimestamps;
    // Index 5 at 512 ticks per frame gives a bound of 1536, the time of frame 4. From 1024, 1536,
    // 2048 and 2560 only 1024 is then erased.
    const auto above = timestamps.upper_bound(clampToInt64((index - 2) * duration));
    if (above == timestamps.end())
        timestamps.clear();
    else if (above != timestamps.begin())
        timestamps.erase(timestamps.begin(), std::prev(above));

    // For JPEG 2000 the search left the chosen packet rather than a decoded picture, so the packet
    // itself is decoded here.
    if (track->isJPEG2000) return jpeg2000Decode(index, track);
    ZolFB::FrameBuffer* picture = pictureFromFrame(index, track);
    setFrameTimecode(track, index);
    return picture;
}

void MovieFFMpegReader::seekToFrame(int index, double frameDuration, AVStream*, VideoTrack* track)
{
    // Index 1 is time 0 of the stream. A later container start is already in the index, because
    // decodeIndex adds the start offset.
    const int64_t target = clampToInt64((index - 1) * frameDuration);
    AVCodecContext* context = track->codecContext.get();
    // A null packet puts the decoder into draining mode and the loop empties it. Only the flush
    // afterwards lets it accept packets again.
    avcodec_send_packet(context, nullptr);
    while (avcodec_receive_frame(context, track->frame) >= 0) {}
    avcodec_flush_buffers(context);

    // Seeking backward lands at or before the target, so decoding can run forward to it. If that
    // fails, the container's start is tried, with stream -1 because that time is in FFmpeg's
    // global units.
    if (av_seek_frame(formatContext, track->streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(formatContext, -1, timestampOrZero(formatContext->start_time), 0) < 0)
        throw ZolExc::Exception("av_seek_frame failed in video stream.");
    // Both belong to the old position. The empty set also makes findImageWithBestTimestamp read a
    // packet before it looks for a match.
    track->lastFrame = -1;
    track->packetTimestamps.clear();
}

// Returns false once a packet of this track is loaded, and true when reading fails for an index
// still inside the range. In that case FFmpeg leaves a blank packet, which puts the decoder into
// draining mode when it is sent.
bool MovieFFMpegReader::readPacketFromStream(int index, VideoTrack* track)
{
    int64_t timestamp = 0;
    for (;;)
    {
        // The packet is reused, so its previous data is released before each read; this also drops
        // packets of other streams.
        av_packet_unref(track->packet);
        if (av_read_frame(formatContext, track->packet) < 0)
        {
            // With start 1001 and end 1100, index 100 may still end in a drain, while index 101
            // throws. The sum is made in 64 bits so it cannot overflow.
            if (index >= 1 && int64_t(index) + m_info.start - 1 <= m_info.end)
            {
                if (packetTimestamp(track->packet, timestamp)) track->packetTimestamps.insert(timestamp);
                return true;
            }
            throw ZolExc::Exception("av_read_frame failed in video stream.");
        }
        if (track->packet->stream_index != track->streamIndex) continue;
        if (packetTimestamp(track->packet, timestamp)) track->packetTimestamps.insert(timestamp);
        return false;
    }
}

void MovieFFMpegReader::sendPacketToDecoder(VideoTrack* track)
{
    const int result = avcodec_send_packet(track->codecContext.get(), track->packet);
    // This code means the decoder holds pictures that must be received first. The search loop
    // sends only after the decoder has asked for input, so it is treated as an error.
    if (result == AVERROR(EAGAIN))
        throw ZolExc::Exception("avcodec_send_packet failed in video stream: AVERROR(EAGAIN)");
    if (result < 0) throw ZolExc::Exception("avcodec_send_packet failed in video stream");
}

// Leaves the chosen picture in the track's frame, or for JPEG 2000 the chosen packet in the
// track's packet. It either returns true or throws.
bool MovieFFMpegReader::findImageWithBestTimestamp(int index, double frameDuration, AVStream*, VideoTrack* track)
{
    const int64_t target = clampToInt64((index - 1) * frameDuration);
    if (track->packetTimestamps.empty())
    {
        readPacketFromStream(index, track);
        if (!track->isJPEG2000) sendPacketToDecoder(track);
    }
    int64_t best = findBestTS(target, frameDuration, track, false);
    AVFrame* frame = track->frame;
    const AVPacket* packet = track->packet;
    for (;;)
    {
        int64_t timestamp = 0;
        if (!track->isJPEG2000)
        {
            // Pictures still held from earlier calls are received before a new packet is read, so
            // sequential playback loses none of them.
            const int result = avcodec_receive_frame(track->codecContext.get(), frame);
            if (result == AVERROR(EAGAIN))
            {
                readPacketFromStream(index, track);
                sendPacketToDecoder(track);
                // The packet just read may lie nearer to the target, so the best timestamp is
                // worked out again after each read.
                best = findBestTS(target, frameDuration, track, false);
                continue;
            }
            if (result < 0) throw ZolExc::Exception("Could not decode video: rcv error");
            timestamp = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->pkt_dts;
        }
        else
        {
            frame->pts = packet->pts;
            frame->pkt_dts = packet->dts;
            // Packets before the target are passed over without decoding. If reading ends here,
            // the blank packet later makes jpeg2000Decode throw.
            if (packet->dts < target)
            {
                if (readPacketFromStream(index, track)) return true;
                best = findBestTS(target, frameDuration, track, false);
                continue;
            }
            timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        }
        // The inverse of the target calculation: 2048 / 512 + 1.49 is 5.49, so index 5. The margin
        // absorbs timestamps slightly off the frame grid.
        track->lastFrame = clampToInt(double(timestamp) / frameDuration + 1.49);
        // Earlier pictures are dropped and decoding goes on. If no picture has exactly the best
        // timestamp, the first later one is taken.
        if (timestamp >= best) return true;
        if (track->isJPEG2000)
        {
            if (readPacketFromStream(index, track)) return true;
            best = findBestTS(target, frameDuration, track, false);
        }
    }
}

} // namespace ZolMovie
