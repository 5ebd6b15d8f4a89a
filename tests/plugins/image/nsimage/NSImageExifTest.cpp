// EXIF dictionaries as attributes, by the class of each value, including
// the arrays the platform may give with fewer than two elements.
#include <NSIMAGE/ExifAttributes.h>

#include <Foundation/Foundation.h>
#include <StandIn/ObjectCensus.h>

#include <ZolTest/AttributeText.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// The string belongs to the current autorelease pool, so a pool must be open when this is called,
// and the result must not be used after its release.
NSString* string(const char* text) { return NSString::stringWithUTF8String(text); }

NSArray* numbers(std::initializer_list<long long> values)
{
    NSMutableArray* array = NSMutableArray::array();
    for (long long v : values) array->addObject(NSNumber::numberWithLongLong(v));
    return array;
}

TEST(NSImageExif, EachValueClassGivesItsText)
{
    // Opened before the first object is made, because the dictionary, arrays, strings and numbers
    // below are all left to it.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSMutableDictionary* exif = NSMutableDictionary::dictionary();
    NSMutableArray* mixed = NSMutableArray::array();
    mixed->addObject(string("a"));
    mixed->addObject(NSNumber::numberWithDouble(0.5));
    // Arrays of three, two, one and no elements stand beside a mixed one, since an array's text is
    // built from at most its first two elements.
    const std::pair<const char*, NSObject*> entries[] = {
        {"Number", NSNumber::numberWithDouble(0.004)},
        {"Text", string("2021:03:05 14:02:33")},
        {"Version", numbers({2, 3, 1})},
        {"Pair", numbers({10, 20})},
        {"One", numbers({200})},
        {"None", numbers({})},
        {"Mixed", mixed},
        {"Dictionary", NSMutableDictionary::dictionary()},
        {"Data", NSData::dataWithBytes("ab", 2)},
    };
    for (const auto& e : entries) exif->setObject(e.second, string(e.first));
    ZolFB::FrameBuffer fb;
    ZolFB::NSImageBridge::setExifAttributes(fb, exif);
    // Ends the life of the source objects before anything is checked, so the attributes must hold
    // text of their own.
    pool->release();

    // Two elements are joined by a dot, so {2, 3, 1} gives "2.3", while {200} gives "200" without
    // one. Dictionaries and data objects produce no attribute.
    const std::pair<const char*, const char*> expected[] = {
        {"Number", "0.004"}, {"Text", "2021:03:05 14:02:33"}, {"Version", "2.3"},
        {"Pair", "10.20"},   {"One", "200"},                  {"None", ""},
        {"Mixed", "a.0.5"},  {"Dictionary", ZolTest::noAttribute}, {"Data", ZolTest::noAttribute},
    };
    for (const auto& e : expected) EXPECT_EQ(ZolTest::attributeText(fb, e.first), e.second) << e.first;
    // An empty census proves that the conversion kept no object beyond the pool.
    EXPECT_EQ(StandIn::liveObjects(), (std::map<std::string, int>()));
}

} // namespace
