/*
 * Turns the Exif directory of an EXIF block into a dictionary of Foundation objects. libexif
 * parses the block, then each entry goes through valueOf, which checks its size and picks text,
 * version numbers, one number or a list, with numberAt reading the single values. Entries that
 * give nil are left out. The byte order found in the block is passed down to the integer and
 * rational reads.
 */
#include "ExifDictionary.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct ExifDataRelease
{
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Other undefined-format entries longer than this (maker notes, tables) are left out.
constexpr unsigned int longestByteList = 16;

// Tags whose value stays an array even with a single number, so readers of these keys need not
// handle both forms.
bool alwaysAList(ExifTag tag)
{
    return tag == EXIF_TAG_ISO_SPEED_RATINGS || tag == EXIF_TAG_SUBJECT_AREA || tag == EXIF_TAG_SUBJECT_LOCATION ||
           tag == EXIF_TAG_LENS_SPECIFICATION;
}

// Value `i` of a numeric entry; nil for a rational of denominator 0.
NSNumber* numberAt(const ExifEntry& entry, unsigned long i, ExifByteOrder order)
{
    // No bounds check here: valueOf has already made sure that the entry's data holds all its
    // components.
    const unsigned char* at = entry.data + i * exif_format_get_size(entry.format);
    switch (entry.format)
    {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_UNDEFINED: return NSNumber::numberWithLongLong(*at);
    case EXIF_FORMAT_SBYTE: return NSNumber::numberWithLongLong(static_cast<signed char>(*at));
    case EXIF_FORMAT_SHORT: return NSNumber::numberWithLongLong(exif_get_short(at, order));
    case EXIF_FORMAT_SSHORT: return NSNumber::numberWithLongLong(exif_get_sshort(at, order));
    case EXIF_FORMAT_LONG: return NSNumber::numberWithLongLong(exif_get_long(at, order));
    case EXIF_FORMAT_SLONG: return NSNumber::numberWithLongLong(exif_get_slong(at, order));
    case EXIF_FORMAT_RATIONAL:
    {
        // The division is done in double, so 1/4 gives 0.25 and not 0.
        const ExifRational r = exif_get_rational(at, order);
        return r.denominator ? NSNumber::numberWithDouble(double(r.numerator) / r.denominator) : nil;
    }
    case EXIF_FORMAT_SRATIONAL:
    {
        const ExifSRational r = exif_get_srational(at, order);
        return r.denominator ? NSNumber::numberWithDouble(double(r.numerator) / r.denominator) : nil;
    }
    case EXIF_FORMAT_FLOAT:
    {
        float value;
        // Copied bytewise because the entry's data need not be aligned for a float.
        std::memcpy(&value, at, sizeof value);
        return NSNumber::numberWithDouble(value);
    }
    case EXIF_FORMAT_DOUBLE:
    {
        double value;
        std::memcpy(&value, at, sizeof value);
        return NSNumber::numberWithDouble(value);
    }
    default: break;
    }
    return nil;
}

// "0231" as 2, 3, 1; a last 0 is left out ("0220" gives 2, 2).
NSArray* versionNumbers(const ExifEntry& entry)
{
    NSMutableArray* numbers = NSMutableArray::array();
    // An entry of another length gives an empty array, not nil, so its key still appears in the
    // dictionary.
    if (entry.size != 4) return numbers;
    const auto digit = [&](int i) { return static_cast<long long>(entry.data[i]) - '0'; };
    numbers->addObject(NSNumber::numberWithLongLong(digit(0) * 10 + digit(1)));
    numbers->addObject(NSNumber::numberWithLongLong(digit(2)));
    if (digit(3) != 0) numbers->addObject(NSNumber::numberWithLongLong(digit(3)));
    return numbers;
}

NSObject* valueOf(const ExifEntry& entry, ExifByteOrder order)
{
    const unsigned char size = exif_format_get_size(entry.format);
    // Rejects unknown formats and entries that claim more than they hold: 10 bytes of 2-byte
    // shorts carry 5 values, so a count of 6 gives nil. Dividing the size avoids an overflow in
    // multiplying the count.
    if (size == 0 || !entry.data || entry.size / size < entry.components) return nil;
    // The text may lack a terminating zero, so it is first copied by its length; c_str then ends
    // it at the first zero byte.
    if (entry.format == EXIF_FORMAT_ASCII)
        return NSString::stringWithUTF8String(
            std::string(reinterpret_cast<const char*>(entry.data), entry.components).c_str());
    if (entry.tag == EXIF_TAG_EXIF_VERSION || entry.tag == EXIF_TAG_FLASH_PIX_VERSION) return versionNumbers(entry);
    if (entry.tag == EXIF_TAG_USER_COMMENT)
    {
        // A user comment starts with 8 bytes naming its character code. Only ASCII is read; any
        // other code, or an entry too short for the prefix, gives nil.
        const std::string comment(reinterpret_cast<const char*>(entry.data), entry.size);
        if (comment.compare(0, 8, std::string("ASCII\0\0\0", 8)) != 0) return nil;
        return NSString::stringWithUTF8String(comment.substr(8).c_str());
    }
    // Comes after the version and comment tags, which are also of undefined format and must not be
    // cut off by the length limit.
    if (entry.format == EXIF_FORMAT_UNDEFINED && entry.components > longestByteList) return nil;
    if (entry.components == 1 && !alwaysAList(entry.tag)) return numberAt(entry, 0, order);
    if (entry.components == 0 && !alwaysAList(entry.tag)) return nil;
    NSMutableArray* values = NSMutableArray::array();
    // Values with a zero denominator are skipped, so later ones move up: four rationals with one
    // such value give a list of three.
    for (unsigned long i = 0; i < entry.components; ++i)
        if (NSNumber* value = numberAt(entry, i, order)) values->addObject(value);
    return values;
}

} // namespace

NSDictionary* exifDictionary(const std::vector<uint8_t>& block)
{
    if (block.empty()) return nil;
    // Drops the libexif data on every return; the entries point into it, so it has to outlive the
    // loop below.
    const std::unique_ptr<ExifData, ExifDataRelease> data(exif_data_new());
    if (!data) return nil;
    // As the file has it: no entries added or changed to follow the standard.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block.data(), static_cast<unsigned int>(block.size()));
    const ExifContent* content = data->ifd[EXIF_IFD_EXIF];
    if (!content || content->count == 0) return nil;
    const ExifByteOrder order = exif_data_get_byte_order(data.get());

    // Created with a reference that passes to the caller and never autoreleased, so it survives
    // the release of the pool.
    NSMutableDictionary* dictionary = NSMutableDictionary::alloc();
    // Collects the temporary names, numbers and lists made in the loop; the dictionary holds its
    // own references to what it stores.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    for (unsigned int i = 0; i < content->count; ++i)
    {
        const ExifEntry* entry = content->entries[i];
        // Tags that libexif has no name for in this directory are skipped, as there is no key to
        // store them under.
        const char* name = exif_tag_get_name_in_ifd(entry->tag, EXIF_IFD_EXIF);
        NSObject* value = name ? valueOf(*entry, order) : nil;
        if (value) dictionary->setObject(value, NSString::stringWithUTF8String(name));
    }
    pool->release();
    return dictionary;
}
