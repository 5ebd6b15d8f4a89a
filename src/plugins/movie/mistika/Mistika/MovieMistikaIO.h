#ifndef MOVIEMISTIKA_MOVIEMISTIKAIO_H
#define MOVIEMISTIKA_MOVIEMISTIKAIO_H

#include <ZolMovie/MovieIO.h>

namespace ZolMovie {

// The Mistika movie plug-in: reads "js" files, writes nothing.
class MovieMistikaIO : public MovieIO
{
  public:
    MovieMistikaIO();

    std::string about() const override;
    MovieReader* movieReader() const override;
    MovieWriter* movieWriter() const override;
    // A movie is described only by an opened reader: always throws.
    void getMovieInfo(const std::string& path, MovieInfo& info) const override;
};

} // namespace ZolMovie

#endif
