// The stand-in's Foundation classes: reference counts, pools, containers and
// values as the platform's behave, observed through the object census.
#include <Foundation/Foundation.h>
#include <StandIn/ObjectCensus.h>

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

using Census = std::map<std::string, int>;

// Tests reference counts, pools, containers and values by comparing them with a census of live
// objects. Most tests open a pool, let the convenience constructors autorelease into it, release
// by hand what they own through alloc or retain, and release the pool last. After each test the
// fixture demands an empty census and no open pool, so an object left over fails the test even if
// its own checks pass.
class FoundationTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        EXPECT_EQ(StandIn::liveObjects(), Census());
        EXPECT_EQ(StandIn::openPools(), 0);
    }
};

TEST_F(FoundationTest, AReleasedPoolReleasesWhatWasAutoreleasedIntoIt)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSString* kept = NSString::stringWithUTF8String("kept");
    // The count is now 2, one for the pool and one for the test. Releasing the pool takes its one
    // away, which leaves the string alive with a count of 1.
    kept->retain();
    // Nothing but the pool holds this number, so it goes with the pool.
    NSNumber::numberWithLongLong(7);
    EXPECT_EQ(StandIn::liveObjects(), (Census{{"NSAutoreleasePool", 1}, {"NSNumber", 1}, {"NSString", 1}}));
    EXPECT_EQ(StandIn::openPools(), 1);
    pool->release();
    EXPECT_EQ(StandIn::liveObjects(), (Census{{"NSString", 1}}));
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
}

TEST_F(FoundationTest, ReleasingAnOuterPoolClosesThePoolsOpenedInsideIt)
{
    NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
    // The pointer is dropped on purpose: draining the outer pool is all that can close this pool
    // and free the data autoreleased into it. The check after the test confirms both.
    NSAutoreleasePool::alloc()->init();
    NSData::dataWithBytes("abc", 3);
    EXPECT_EQ(StandIn::openPools(), 2);
    outer->drain();
}

TEST_F(FoundationTest, AutoreleasingWithNoPoolWarnsAndKeepsTheObject)
{
    // Capturing has to begin before the string is made, because the warning is written at that
    // moment.
    ZolTest::CapturedOutput error(ZolTest::CapturedOutput::StandardError);
    NSString* string = NSString::stringWithUTF8String("loose");
    EXPECT_EQ(error.text(), "WARNING: a NSString was autoreleased with no pool in place and stays alive\n");
    EXPECT_STREQ(string->UTF8String(), "loose");
    // No pool will ever release this string, so the test does it by hand to leave the census
    // empty.
    string->release();
}

TEST_F(FoundationTest, ContainersRetainTheirObjectsUntilTheyGo)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSString* key = NSString::stringWithUTF8String("key");
    NSMutableArray* array = NSMutableArray::alloc();
    array->addObject(key);
    NSMutableDictionary* dictionary = NSMutableDictionary::alloc();
    dictionary->setObject(array, key);
    // Three holders: the pool, the array and the dictionary, which retains the key itself.
    EXPECT_EQ(key->retainCount(), 3u);
    // Gives up the test's own hold, so the dictionary alone keeps the array alive.
    array->release();
    // A different string object with the same text finds the entry, so keys are matched by value
    // and not by address.
    EXPECT_EQ(dictionary->objectForKey(NSString::stringWithUTF8String("key")), array);
    EXPECT_EQ(dictionary->objectForKey(NSString::stringWithUTF8String("other")), nil);
    // Replacing the value drops the last hold on the array. It leaves the census while the count
    // stays at 1.
    dictionary->setObject(NSNumber::numberWithLongLong(1), key);
    EXPECT_EQ(dictionary->count(), 1u);
    EXPECT_EQ(StandIn::liveObjects().count("NSMutableArray"), 0u);
    dictionary->release();
    pool->release();
}

TEST_F(FoundationTest, AnIndexPastTheEndRaisesAndNilCannotBeStored)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSMutableArray* array = NSMutableArray::array();
    array->addObject(NSNumber::numberWithDouble(2.0));
    EXPECT_TRUE(array->objectAtIndex(0)->isKindOfClass<NSNumber>());
    EXPECT_FALSE(array->objectAtIndex(0)->isKindOfClass<NSString>());
    // A class counts as a kind of its base class too.
    EXPECT_TRUE(array->isKindOfClass<NSArray>());
    try
    {
        // The index equals the count, the first one out of range.
        array->objectAtIndex(1);
        ADD_FAILURE() << "no exception";
    }
    catch (const NSException& e)
    {
        EXPECT_EQ(e.name(), NSRangeException);
        EXPECT_EQ(e.reason(), "index 1 beyond bounds of an array of 1");
    }
    EXPECT_THROW(array->addObject(nil), NSException);
    // The key is a real object, so it is the nil value that raises.
    EXPECT_THROW(NSMutableDictionary::dictionary()->setObject(nil, array), NSException);
    pool->release();
}

TEST_F(FoundationTest, AKeyEnumeratorWalksTheKeysInTheOrderTheyWereSet)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSMutableDictionary* dictionary = NSMutableDictionary::dictionary();
    // Setting "a" a second time replaces its value and keeps its place, so the order is "bac".
    for (const char* key : {"b", "a", "c", "a"})
        dictionary->setObject(NSString::stringWithUTF8String(key), NSString::stringWithUTF8String(key));
    NSEnumerator* keys = dictionary->keyEnumerator();
    std::string order;
    while (NSObject* key = keys->nextObject()) order += static_cast<NSString*>(key)->UTF8String();
    EXPECT_EQ(order, "bac");
    // The loop has already met the end once; asking again must still give nil.
    EXPECT_EQ(keys->nextObject(), nil);
    pool->release();
}

TEST_F(FoundationTest, NumbersPrintAsTheirShortestText)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // The cases cover a negative number, the largest 64-bit unsigned value, which a signed type
    // could not hold, a whole double printed without a decimal point, and a third cut to 16
    // digits.
    const std::pair<NSNumber*, const char*> cases[] = {
        {NSNumber::numberWithLongLong(-42), "-42"},
        {NSNumber::numberWithUnsignedLongLong(18446744073709551615ull), "18446744073709551615"},
        {NSNumber::numberWithDouble(0.004), "0.004"},
        {NSNumber::numberWithDouble(2.8), "2.8"},
        {NSNumber::numberWithDouble(5.0), "5"},
        {NSNumber::numberWithDouble(1.0 / 3.0), "0.3333333333333333"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.first->stringValue()->UTF8String(), c.second);
    // An integer 5 and a double 5.0 are equal, so the comparison goes by value and not by stored
    // type.
    EXPECT_TRUE(NSNumber::numberWithLongLong(5)->isEqual(NSNumber::numberWithDouble(5.0)));
    pool->release();
}

TEST_F(FoundationTest, StringsCompareByTheirText)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSString* url = NSString::stringWithUTF8String("xqlink://a");
    EXPECT_TRUE(url->hasPrefix(NSString::stringWithUTF8String("xqlink://")));
    // This prefix is one character longer than the text itself.
    EXPECT_FALSE(url->hasPrefix(NSString::stringWithUTF8String("xqlink://ab")));
    EXPECT_EQ(url->compare(NSString::stringWithUTF8String("xqlink://b")), NSOrderedAscending);
    EXPECT_EQ(url->compare(NSString::stringWithUTF8String("xqlink://a")), NSOrderedSame);
    EXPECT_EQ(NSString::stringWithUTF8String(nullptr), nil);
    pool->release();
}

TEST_F(FoundationTest, DataComesFromBytesOrAFileAndAMissingFileGivesNil)
{
    ZolTest::TempDir dir;
    // The length of 3 is given because the text has a zero byte in the middle, where a plain C
    // string would end.
    std::ofstream(dir.file("bytes"), std::ios::binary) << std::string("\x01\x00\x02", 3);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSData* data = NSData::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(dir.file("bytes").c_str()));
    ASSERT_NE(data, nil);
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()), std::string("\x01\x00\x02", 3));
    // Made with alloc, so the pool does not hold it and the test must release it.
    data->release();
    // A failed init gives nil and must leave no half-made object behind, which the census would
    // show.
    EXPECT_EQ(NSData::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(dir.file("none").c_str())), nil);
    pool->release();
}

} // namespace
