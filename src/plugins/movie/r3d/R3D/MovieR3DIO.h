#ifndef R3D_MOVIER3DIO_H
#define R3D_MOVIER3DIO_H

#include <ZolMovie/MovieIO.h>

namespace ZolMovie {

// The RED clip plug-in object: reads MOVIER3D_ARGS and starts the RED SDK in
// init(), keeps the decode settings as its string attributes for the readers
// it makes, and finalizes the SDK when it goes. Reads only.
class MovieR3DIO : public MovieIO
{
  public:
    MovieR3DIO();
    ~MovieR3DIO() override;

    // Options into string attributes; the SDK from the folder of the plug-in
    // path (not started for an empty path).
    void init() override;
    std::string about() const override;
    // Null until the SDK has started.
    MovieReader* movieReader() const override;
    MovieWriter* movieWriter() const override;
    // Leaves `info` untouched until the SDK has started.
    void getMovieInfo(const std::string& path, MovieInfo& info) const override;

  private:
    bool m_sdkStarted = false;
};

} // namespace ZolMovie

#endif
