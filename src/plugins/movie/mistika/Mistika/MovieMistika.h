#ifndef MOVIEMISTIKA_MOVIEMISTIKA_H
#define MOVIEMISTIKA_MOVIEMISTIKA_H

#include <Mistika/MistikaFileHeader.h>

#include <FilmScan/StorageFormat.h>
#include <ZolMovie/MovieReader.h>

namespace ZolMovie {

// Reads a Mistika movie file: the header when opened, then each frame asked
// for from its own block of packed 10-bit RGB. Nothing stays open between calls.
class MovieMistika : public MovieReader
{
  public:
    // The layout of every frame read, chosen once when the plug-in is created.
    static ZolFB::StorageFormat pixelFormat;
    // The layout `name` names; RGB8_PLANAR for any text that names none a
    // frame of 10-bit RGB words can take.
    static ZolFB::StorageFormat pixelFormatFromName(const std::string& name);

    MovieMistika();

    // Reads and checks the header and describes the movie; throws
    // ZolMovie::IOException naming the file when it is no movie this reader
    // can read, leaving the reader unopened.
    void preloadOpen(const std::string& path, const ReadRequest& request) override;
    void postPreloadOpen(const MovieInfo& info, const ReadRequest& request) override;

    // One frame buffer holding the frame (clamped to the movie's frames) in
    // `pixelFormat`, with the header's attributes.
    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    // "<frame>:<file>", the frame clamped as imagesAtFrame clamps it.
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;
    // A new reader, open on the same file when this one has a file name.
    Movie* clone() const override;

    const MistikaFileHeader& header() const { return m_header; }

  private:
    int clampedFrame(int frame) const;

    MistikaFileHeader m_header;
};

} // namespace ZolMovie

#endif
