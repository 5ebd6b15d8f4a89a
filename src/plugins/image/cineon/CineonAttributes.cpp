/*
 * Turns the fields of a loaded Cineon header into frame buffer attributes and colour settings. The
 * header sections must already be in machine byte order. Small helpers decide whether a field was
 * filled in: positive infinity marks an undefined float, 255 an undefined byte and a leading NUL
 * an empty text. Fields found undefined by these tests are left out instead of being shown with a
 * meaningless value.
 */
#include <Cineon/IOcin.h>

#include <FilmScan/HeaderText.h>
#include <ZolFB/ColorSpace.h>
#include <ZolMath/Vec2.h>

#include <cmath>
#include <cstring>

namespace ZolFB {

// Indexed directly by the header's orientation code, so the order is fixed and callers must check
// that the code is below 8.
const char* const orientationNames[8] = {"Top Left",         "Bottom Left",         "Top Right",
                                         "Bottom Right",     "Rotated Top Left",    "Rotated Bottom Left",
                                         "Rotated Top Right", "Rotated Bottom Right"};

namespace {

// Negative infinity and NaN do not match and therefore count as defined values.
bool isInfinity(float v) { return std::isinf(v) && v > 0; }

// One finite coordinate is enough for the point to count as defined.
bool pointDefined(const float (&point)[2]) { return !isInfinity(point[0]) || !isInfinity(point[1]); }

// Film texts count only when they start with a character and end within their field.
void setFilmText(FrameBuffer& fb, const char* name, const char* field, size_t width)
{
    // The memchr test drops a text that fills its field without a terminator: a frameId with 32
    // non-zero bytes gives no attribute.
    if (field[0] != 0 && std::memchr(field, 0, width))
        fb.newAttribute<std::string>(name, FilmScan::HeaderText::read(field, width));
}

void setByte(FrameBuffer& fb, const char* name, uint8_t value)
{
    // Stored as int, so the attribute holds a number and not a character.
    if (value != 255) fb.newAttribute<int>(name, value);
}

} // namespace

void IOcin::readAttrs(FrameBuffer& fb, FileInformation& file, ImageInformation& image, DataFormatInformation& format,
                      ImageOriginInformation& origin, FilmInformation& film) const
{
    // These two settings are made for every file, whatever its header says.
    fb.setPrimaryColorSpace(ColorSpace::Rec709());
    fb.setTransferFunction(ColorSpace::CineonLog());

    // The chromaticities are used as a set: if the white point or one primary is undefined, all
    // four are ignored.
    if (pointDefined(image.whitePoint) && pointDefined(image.redPrimary) && pointDefined(image.greenPrimary) &&
        pointDefined(image.bluePrimary))
    {
        // With the option on, the header's values become the buffer's primaries; with it off, they
        // are merely recorded as attributes and the colour settings stay as set above.
        if (m_useChromaticities)
            fb.setPrimaries(image.whitePoint[0], image.whitePoint[1], image.redPrimary[0], image.redPrimary[1],
                            image.greenPrimary[0], image.greenPrimary[1], image.bluePrimary[0], image.bluePrimary[1]);
        else
        {
            using Point = ZolMath::Vec2<float>;
            fb.attribute<Point>("CIN/Chromaticities/white")->setValue(Point(image.whitePoint[0], image.whitePoint[1]));
            fb.attribute<Point>("CIN/Chromaticities/blue")->setValue(Point(image.bluePrimary[0], image.bluePrimary[1]));
            fb.attribute<Point>("CIN/Chromaticities/green")
                ->setValue(Point(image.greenPrimary[0], image.greenPrimary[1]));
            fb.attribute<Point>("CIN/Chromaticities/red")->setValue(Point(image.redPrimary[0], image.redPrimary[1]));
        }
    }

    const std::string device = FilmScan::HeaderText::read(origin.inputDevice) + " " +
                               FilmScan::HeaderText::read(origin.deviceModel) + " " +
                               FilmScan::HeaderText::read(origin.deviceSerial);

    setFilmText(fb, "CIN-Film/Field11", film.slateInfo, sizeof film.slateInfo);
    setFilmText(fb, "CIN-Film/Field10", film.frameId, sizeof film.frameId);
    setFilmText(fb, "CIN-Film/Field7", film.format, sizeof film.format);

    setByte(fb, "CIN-Film/Prefix", film.prefix);
    setByte(fb, "CIN-Film/Offset", film.offset);
    setByte(fb, "CIN-Film/Type", film.type);
    setByte(fb, "CIN-Film/ManufacturerID", film.manufacturer);
    setByte(fb, "CIN-Format/DataSign", format.dataSign);
    setByte(fb, "CIN-Format/Sense", format.imageSense);

    if (!isInfinity(origin.gamma)) fb.newAttribute<float>("CIN-Origin/Gamma", origin.gamma);
    // The pitch is a pair, so one defined half is enough to show both, and the other half may then
    // be infinite.
    if (!isInfinity(origin.xPitch) || !isInfinity(origin.yPitch))
        fb.newAttribute<ZolMath::Vec2<float>>("CIN-Origin/Pitch", ZolMath::Vec2<float>(origin.xPitch, origin.yPitch));
    if (!device.empty()) fb.newAttribute<std::string>("CIN-Origin/Device", device);
    // Unlike the film texts, these are added without a test, so an empty header field still
    // produces its attribute.
    fb.newAttribute<std::string>("CIN-Origin/CreationTime", FilmScan::HeaderText::read(origin.creationTime));
    fb.newAttribute<std::string>("CIN-Origin/CreationDate", FilmScan::HeaderText::read(origin.creationDate));
    fb.newAttribute<std::string>("CIN-Origin/filename", FilmScan::HeaderText::read(origin.fileName));

    if (image.label[0] != 0) fb.newAttribute<std::string>("CIN/Label", FilmScan::HeaderText::read(image.label));
    // An out-of-range code gives no attribute. A rotated code such as 5 keeps its full name here,
    // "Rotated Bottom Left".
    if (image.orientation < 8) fb.newAttribute<std::string>("CIN/Orientation", orientationNames[image.orientation]);

    fb.newAttribute<std::string>("CIN/CreationTime", FilmScan::HeaderText::read(file.creationTime));
    fb.newAttribute<std::string>("CIN/CreationDate", FilmScan::HeaderText::read(file.creationDate));
    fb.newAttribute<std::string>("CIN/Version", FilmScan::HeaderText::read(file.version));
    fb.newAttribute<int>("ChannelsInFile", image.channelCount);
}

} // namespace ZolFB
