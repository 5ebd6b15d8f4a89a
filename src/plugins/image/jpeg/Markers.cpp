/*
 * Extracts EXIF fields and the ICC profile from the list of markers a decompressor has kept. Both
 * functions walk the list without changing it and pick markers by number and signature. EXIF
 * blocks go to libexif, which calls collectEntry for each entry, while ICC parts are placed by
 * their sequence number and then joined.
 */
#include "Markers.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <cstring>
#include <memory>

namespace ZolFB {
namespace JPEG {

namespace {

constexpr int colorSpaceTag = 0xA001;
constexpr size_t exifValueBytes = 1024;

const unsigned char exifSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
const unsigned char iccSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr size_t iccHeaderBytes = sizeof iccSignature + 2; // signature, sequence number, count

// Lets a unique_ptr drop the libexif reference on each way out of the loop body, exceptions
// included.
struct ExifDataRelease
{
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// What the C callback needs through its single user pointer: where to append, which directory is
// being walked and the block's byte order.
struct Collector
{
    std::vector<ExifField>* fields;
    ExifIfd ifd;
    ExifByteOrder order;
};

void collectEntry(ExifEntry* entry, void* user)
{
    Collector& c = *static_cast<Collector*>(user);
    // The directory is part of the lookup because a tag number can mean different things in
    // different directories; a tag without a name is skipped.
    const char* name = exif_tag_get_name_in_ifd(entry->tag, c.ifd);
    if (!name) return;
    ExifField field{name, "", int(entry->tag), 0};
    if (entry->tag == colorSpaceTag)
    {
        // Format, count and size are checked before two bytes are read; an entry that fails keeps
        // the number 0. Its text stays empty either way.
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2)
            field.colorSpace = exif_get_short(entry->data, c.order);
    }
    else
    {
        char text[exifValueBytes] = {};
        exif_entry_get_value(entry, text, sizeof text);
        field.value = text;
    }
    c.fields->push_back(field);
}

bool starts(const jpeg_saved_marker_ptr marker, const unsigned char* signature, size_t bytes)
{
    // The length is tested first, so the comparison does not run past a short marker.
    return marker->data_length >= bytes && std::memcmp(marker->data, signature, bytes) == 0;
}

} // namespace

std::vector<ExifField> exifFields(const jpeg_saved_marker_ptr markers)
{
    std::vector<ExifField> fields;
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next)
    {
        if (m->marker != JPEG_APP0 + 1 || !starts(m, exifSignature, sizeof exifSignature)) continue;
        // The signature is passed along, since libexif looks for it at the start of the data.
        const std::unique_ptr<ExifData, ExifDataRelease> data(exif_data_new_from_data(m->data, m->data_length));
        if (!data) continue;
        const ExifByteOrder order = exif_data_get_byte_order(data.get());
        for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd)
        {
            Collector collector{&fields, ExifIfd(ifd), order};
            if (data->ifd[ifd]) exif_content_foreach_entry(data->ifd[ifd], collectEntry, &collector);
        }
    }
    return fields;
}

std::vector<uint8_t> iccProfile(const jpeg_saved_marker_ptr markers)
{
    std::vector<const jpeg_marker_struct*> parts;
    unsigned count = 0;
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next)
    {
        if (m->marker != JPEG_APP0 + 2 || m->data_length < iccHeaderBytes || !starts(m, iccSignature, sizeof iccSignature))
            continue;
        const unsigned sequence = m->data[12], total = m->data[13];
        // The first part fixes the count and the later ones must agree. Both numbers are single
        // bytes, so there are at most 255 slots.
        if (total == 0 || (count && total != count) || sequence == 0 || sequence > total) return {};
        if (!count)
        {
            count = total;
            parts.assign(count, nullptr);
        }
        if (parts[sequence - 1]) return {};
        // Sequence numbers start at 1: parts met in the order 2, 1, 3 fill slots 1, 0, 2.
        parts[sequence - 1] = m;
    }
    std::vector<uint8_t> profile;
    for (const jpeg_marker_struct* part : parts)
    {
        // An empty slot is a part that never came, and a partial profile is not returned.
        if (!part) return {};
        profile.insert(profile.end(), part->data + iccHeaderBytes, part->data + part->data_length);
    }
    return profile;
}

} // namespace JPEG
} // namespace ZolFB
