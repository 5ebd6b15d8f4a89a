// zolhost: loads the plug-in libraries the way the host does and drives them.
//   zolhost info FILE        the image or movie description and every attribute
//   zolhost convert IN OUT   read with one plug-in, write with another
// Plug-ins come from ZOL_PLUGIN_PATH, or the build's plug-in folder.
#include "Describe.h"

#include <ZolExc/Throw.h>
#include <ZolFB/GenericIO.h>
#include <ZolMovie/GenericMovieIO.h>
#include <ZolMovie/MovieReader.h>
#include <ZolMovie/MovieWriter.h>
#include <ZolUtil/Path.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

// Gives the exit status for a wrong command line, 2, as distinct from 1 for a command that failed.
int usage()
{
    std::cerr << "usage: zolhost info FILE\n       zolhost convert IN OUT" << std::endl;
    return 2;
}

// Chooses by the path's extension and the wanted capability alone; the file is not opened here.
// Callers must test the result for null.
ZolFB::FrameBufferIO* imagePlugin(const std::string& path, unsigned int capability)
{
    return ZolFB::GenericIO::findByExtension(ZolUtil::extension(path), capability);
}

ZolMovie::MovieIO* moviePlugin(const std::string& path, unsigned int capability)
{
    return ZolMovie::GenericMovieIO::findByExtension(ZolUtil::extension(path), capability);
}

std::unique_ptr<ZolMovie::MovieReader> openMovie(const ZolMovie::MovieIO& io, const std::string& path)
{
    // Owned from the start, so the reader is released if open() throws.
    std::unique_ptr<ZolMovie::MovieReader> reader(io.movieReader());
    if (!reader) ZolExc::throwWith("zolhost: ", io.identifier(), " reads no movies");
    reader->open(path);
    return reader;
}

// Image plug-ins are asked first, so an extension that both kinds handle is described as an image.
void info(const std::string& path)
{
    if (const ZolFB::FrameBufferIO* io = imagePlugin(path, ZolFB::FrameBufferIO::ImageRead))
    {
        ZolFB::FBInfo description;
        // Read before anything is printed, so a failure here leaves no partial output.
        io->getImageInfo(path, description);
        std::cout << "file: " << path << "\nplug-in: " << io->identifier() << "\n";
        ZolHost::describeImage(std::cout, description);
        return;
    }
    if (const ZolMovie::MovieIO* io = moviePlugin(path, ZolMovie::MovieIO::MovieRead))
    {
        std::cout << "file: " << path << "\nplug-in: " << io->identifier() << "\n";
        // The temporary reader lives until the end of this statement, so the description stays
        // valid while it is printed.
        ZolHost::describeMovie(std::cout, openMovie(*io, path)->info());
        return;
    }
    ZolExc::throwWith("zolhost: no plug-in reads ", path);
}

void convertImage(const ZolFB::FrameBufferIO& reader, const ZolFB::FrameBufferIO& writer, const std::string& in,
                  const std::string& out)
{
    ZolFB::FrameBufferIO::FrameBufferVector images;
    // Deletes the frame buffers on every way out, including a read or write that throws. It is
    // declared after `images` and so destroyed before it, while the vector still exists.
    struct Owner
    {
        ZolFB::FrameBufferIO::FrameBufferVector& images;
        ~Owner()
        {
            for (ZolFB::FrameBuffer* fb : images) delete fb;
        }
    } owner{images};
    reader.readImages(images, in, ZolFB::FrameBufferIO::ReadRequest());
    if (images.empty()) ZolExc::throwWith("zolhost: no image read from ", in);
    // A vector of pointers to non-const does not convert to one of pointers to const, so the
    // pointers are copied. The frame buffers themselves are shared and still belong to `owner`.
    const ZolFB::FrameBufferIO::ConstFrameBufferVector constImages(images.begin(), images.end());
    writer.writeImages(constImages, out, ZolFB::FrameBufferIO::WriteRequest());
}

// Both ends must be of one kind: an image reader with only a movie writer for the output falls
// through to the movie lookup, and fails unless a movie plug-in also reads the input.
void convert(const std::string& in, const std::string& out)
{
    const ZolFB::FrameBufferIO* imageReader = imagePlugin(in, ZolFB::FrameBufferIO::ImageRead);
    const ZolFB::FrameBufferIO* imageWriter = imagePlugin(out, ZolFB::FrameBufferIO::ImageWrite);
    if (imageReader && imageWriter) return convertImage(*imageReader, *imageWriter, in, out);

    const ZolMovie::MovieIO* movieReader = moviePlugin(in, ZolMovie::MovieIO::MovieRead);
    const ZolMovie::MovieIO* movieWriter = moviePlugin(out, ZolMovie::MovieIO::MovieWrite);
    if (movieReader && movieWriter)
    {
        // Declared before the writer, so it outlives it.
        std::unique_ptr<ZolMovie::MovieReader> source = openMovie(*movieReader, in);
        std::unique_ptr<ZolMovie::MovieWriter> writer(movieWriter->movieWriter());
        if (!writer) ZolExc::throwWith("zolhost: ", movieWriter->identifier(), " writes no movies");
        ZolMovie::Movie::WriteRequest request;
        if (!writer->write(source.get(), out, request)) ZolExc::throwWith("zolhost: writing ", out, " failed");
        return;
    }
    ZolExc::throwWith("zolhost: no plug-in converts ", in, " to ", out);
}

} // namespace

int main(int argc, char** argv)
{
    // Guards the read of argv[1] below; the exact count for each command is checked after it.
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (!((command == "info" && argc == 3) || (command == "convert" && argc == 4))) return usage();

    const char* path = std::getenv("ZOL_PLUGIN_PATH");
    // A variable that is set but empty counts as unset and gives the default folder.
    const std::string directories = path && *path ? path : ZOL_DEFAULT_PLUGIN_DIR;
    int status = 0;
    try
    {
        ZolFB::GenericIO::loadPlugins(directories);
        ZolMovie::GenericMovieIO::loadPlugins(directories);
        if (command == "info")
            info(argv[2]);
        else
            convert(argv[2], argv[3]);
    }
    catch (const ZolExc::Exception& e)
    {
        std::cerr << e;
        // Records the failure instead of returning, so the unloading below happens on this path
        // too.
        status = 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "ERROR: " << e.what() << std::endl;
        status = 1;
    }
    std::cout.flush();
    // Must come after info() and convert() have ended: the readers, writers and frame buffers they
    // held are gone by now, so none is destroyed after its plug-in has been unloaded.
    ZolMovie::GenericMovieIO::unloadAll();
    ZolFB::GenericIO::unloadAll();
    return status;
}
