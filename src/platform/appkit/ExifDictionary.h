#ifndef APPKIT_EXIFDICTIONARY_H
#define APPKIT_EXIFDICTIONARY_H

#include <cstdint>
#include <vector>

class NSDictionary;

// The entries of an EXIF block's Exif directory, named as libexif names
// them: text as NSString, a single value as NSNumber, several (and always
// ISOSpeedRatings, SubjectArea, SubjectLocation and the lens range) as an
// NSArray of NSNumber; ExifVersion and FlashPixVersion as their version
// numbers ("0231" gives 2, 3, 1). Retained for the caller; nil when the
// block is empty or has no such entry.
NSDictionary* exifDictionary(const std::vector<uint8_t>& block);

#endif
