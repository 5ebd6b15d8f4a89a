// The writer's string table, protocol checks, data checks and text rendering.

#include <Qel/Writer.h>
#include <ZolTest/TempDir.h>

#include <ZolTest/CapturedOutput.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using Qel::Writer;

namespace {

// The shared example has one property of width 1 and dimension 2, so its data is two 32-bit ints,
// 8 bytes. It stops before beginData(), which leaves each test free to build the string table its
// own way or to go straight to the data.
void declareExample(Writer& writer)
{
    writer.beginObject("plane", "image", 1);
    writer.beginComponent("geometry", 0);
    writer.property("size", Qel::Int, 1, {2, 0, 0, 0});
    writer.endComponent();
    writer.endObject();
}

// Reads the table back by index, so a comparison checks the order of the strings as well as their
// presence. The count comes from the caller, and an index past the end would put the bad-lookup
// marker in the result.
std::vector<std::string> table(const Writer& writer, unsigned count)
{
    std::vector<std::string> strings;
    for (unsigned i = 0; i < count; ++i)
        strings.push_back(writer.lookup(i));
    return strings;
}

// Returns the empty string when f returns normally, so a missing exception shows up as a failed
// comparison. An exception that is not a std::runtime_error passes through and fails the test.
template <typename F> std::string thrownMessage(F f)
{
    try
    {
        f();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}

// The text a one-property file renders its property line as.
std::string propertyLine(const std::string& component, Qel::DataType type, size_t size, Qel::Dimensions dims,
                         const void* data, const char* name = "p")
{
    std::ostringstream text;
    Writer writer(text);
    // The constructor already took the stream; opening it again here is what selects the text
    // format.
    EXPECT_TRUE(writer.open(text, Writer::TEXTQEL));
    writer.beginObject("o", "x", 1);
    writer.beginComponent(component.c_str(), 0);
    writer.property(name, type, size, dims);
    writer.endComponent();
    writer.endObject();
    // beginData() is not called first: data may follow the declarations directly.
    writer.propertyDataRaw(data);
    writer.endData();
    const std::string all = text.str();
    // The component's opening brace is the one indented by four spaces. If it is found at offset
    // k, its newline is at k + 5 and the property line starts at k + 6.
    const size_t start = all.find('\n', all.find("    {\n") + 1) + 1;
    // The property line is indented by eight spaces; they are dropped along with the newline.
    return all.substr(start + 8, all.find('\n', start) - start - 8);
}

} // namespace

TEST(Writer, StringTableIsSortedOrOrderedFirst)
{
    std::ostringstream out;
    Writer plain(out);
    declareExample(plain);
    // Strings have no index until beginData() builds the table, so even a declared name gives the
    // not-found value here.
    EXPECT_EQ(plain.lookup("size"), 0xFFFFFFFFu);
    plain.beginData();
    // The example's four names are joined by the empty string, which sorts first.
    EXPECT_EQ(table(plain, 5), (std::vector<std::string>{"", "geometry", "image", "plane", "size"}));
    // An index past the end gives a marker string and does not throw.
    EXPECT_EQ(plain.lookup(99u), "*bad-lookup*");
    EXPECT_EQ(thrownMessage([&] { plain.intern("late"); }),
              "Qel::Writer::intern(): Unable to intern strings after string table is finished");

    Writer ordered(out);
    declareExample(ordered);
    // Strings listed here take the first indices in the given order and the rest follow sorted:
    // "size" is 0, "plane" is 1, and "", "geometry" and "image" are 2 to 4.
    const std::string first[] = {"size", "plane"};
    ordered.beginData(first, 2);
    EXPECT_EQ(table(ordered, 5), (std::vector<std::string>{"size", "plane", "", "geometry", "image"}));

    Writer duplicate(out);
    declareExample(duplicate);
    const std::string twice[] = {"size", "size"};
    // The list is checked while the table is built, so the error comes out of beginData() although
    // the message names constructStringTable().
    EXPECT_EQ(thrownMessage([&] { duplicate.beginData(twice, 2); }),
              "Qel::Writer::constructStringTable(): duplicate string present in ordered string list");
}

TEST(Writer, ProtocolMisuseThrows)
{
    std::ostringstream out;
    Writer writer(out);
    EXPECT_EQ(thrownMessage([&] { writer.beginComponent("c", 0); }),
              "ERROR: Qel::Writer::beginComponent() -- you forgot to call beginObject()");
    writer.beginObject("o", "x", 1);
    // The refused call leaves the first object open, which the components below rely on.
    EXPECT_EQ(thrownMessage([&] { writer.beginObject("o", "x", 1); }),
              "ERROR: Qel::Writer::beginObject() -- you forgot to call endObject()");
    EXPECT_EQ(thrownMessage([&] { writer.beginComponent("a.b", 0); }),
              "ERROR: Qel::Writer::beginComponent() -- illegal character '.' in component name");
    // Components nest: "b" opens inside "a", and the endComponent() below closes only "b".
    writer.beginComponent("a", 0);
    writer.beginComponent("b", 0);
    writer.endComponent();
    // "a" is still open here, yet a property is refused once a nested component has ended: a
    // component's properties have to come before its child components.
    EXPECT_EQ(thrownMessage([&] { writer.property("p", Qel::Int, 1, {}); }),
              "ERROR: Qel::Writer::property() -- no active component or object");
    writer.endComponent();
    writer.endObject();
    // Nothing was declared, so the very first piece of data is already one too many. The count is
    // checked before the data, which is null here.
    EXPECT_EQ(thrownMessage([&] { writer.propertyDataRaw(nullptr); }),
              "ERROR: Qel::Writer::propertyDataRaw() -- more data than declared properties");
    writer.endData();

    Writer unopened;
    declareExample(unopened);
    // Declarations are accepted without an output; its absence is reported only when beginData()
    // has to write.
    EXPECT_EQ(thrownMessage([&] { unopened.beginData(); }), "ERROR: Qel::Writer::beginData() -- no open output");
}

TEST(Writer, OpenRefusesUnknownTypesAndGzipOnAStream)
{
    std::ostringstream out;
    Writer writer;
    // Compression is refused for a caller's stream, and the refusal is kept in failed().
    EXPECT_FALSE(writer.open(out, Writer::COMPRESSEDQEL));
    EXPECT_TRUE(writer.failed());
    out << "still usable";
    // The exact match shows that the refused open() wrote nothing to the stream and left it in a
    // good state.
    EXPECT_EQ(out.str(), "still usable");

    Writer unknown;
    // 7 is cast in as a value the writer does not know. open() reports this by returning false;
    // the exception comes later, from beginData(), because there is still no output.
    EXPECT_FALSE(unknown.open("/tmp/never-written.qel", Writer::FileType(7)));
    declareExample(unknown);
    EXPECT_THROW(unknown.beginData(), std::runtime_error);

    Writer badPath;
    // A path that cannot be created is also reported by the return value, not by an exception.
    EXPECT_FALSE(badPath.open("/nonexistent-folder/x.qel", Writer::BINARYQEL));
}

TEST(Writer, AStreamGivenToInitReplacesAnOpenFileAndStaysTheCallers)
{
    ZolTest::TempDir dir;
    Writer writer;
    ASSERT_TRUE(writer.open(dir.file("replaced.qel").c_str(), Writer::BINARYQEL));
    std::ostringstream out;
    // The writer has a file open at this point; from here on its output goes to the stream.
    writer.init(&out);
    declareExample(writer);
    const std::int32_t size[2] = {3, 4};
    writer.propertyDataRaw(size);
    writer.endData();
    writer.close();
    EXPECT_FALSE(writer.failed());
    const std::string written = out.str();
    ASSERT_GE(written.size(), sizeof size);
    // In the binary format the property data ends the output, so the last 8 bytes must be the two
    // ints exactly as they lie in memory.
    EXPECT_EQ(written.substr(written.size() - sizeof size),
              std::string(reinterpret_cast<const char*>(size), sizeof size));
    // close() has already run, and the stream belongs to the test, so it must still accept output.
    out << "still the caller's";
}

TEST(Writer, FailedDataCheckSkipsOnlyThatProperty)
{
    std::ostringstream out;
    Writer writer(out);
    writer.beginObject("o", "x", 1);
    writer.beginComponent("c", 0);
    writer.property("a", Qel::Byte, 1, {});
    writer.property("b", Qel::Byte, 1, {});
    writer.endComponent();
    writer.endObject();
    writer.beginData();
    // Header and string table are written by now, so whatever follows this offset is property
    // data.
    const size_t head = out.str().size();
    const unsigned char a = 1, b = 2;
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    // The wrong name uses up the place of "a" without writing its byte. The next call is therefore
    // matched against "b", and the data consists of the single byte 2.
    writer.propertyDataRaw(&a, "wrong");
    EXPECT_EQ(errors.text(),
              "ERROR: Qel::Writer: propertyData expected 'a' but got data for 'wrong' instead.\n");
    EXPECT_TRUE(writer.failed());
    writer.propertyDataRaw(&b, "b", 1);
    EXPECT_EQ(out.str().substr(head), "\x02");

    ZolTest::CapturedOutput errors2(ZolTest::CapturedOutput::StandardError);
    Writer sized(out);
    sized.beginObject("o", "x", 1);
    sized.beginComponent("c", 0);
    sized.property("a", Qel::Byte, 2, {3, 0, 0, 0});
    sized.property("b", Qel::Byte, 2, {3, 0, 0, 0});
    sized.endComponent();
    sized.endObject();
    // Only one byte lies behind &a, while width 2 and dimension 3 make 6 bytes, so both mismatches
    // have to be found before the data is read. The first call has the wrong width; the second has
    // the right width but a second dimension of 2 where none was declared.
    sized.propertyDataRaw(&a, "a", 5);
    sized.propertyDataRaw(&a, "b", 2, {3, 2, 0, 0});
    EXPECT_EQ(errors2.text(),
              "ERROR: Qel::Writer: propertyData expected data of size 2 but got data of size 5 instead while "
              "writing property 'a'\n"
              "ERROR: Qel::Writer: propertyData expected data of dimension 3x0x0x0 but got data of dimension "
              "3x2x0x0 instead while writing property 'b'\n");
}

TEST(Writer, TextGroupsValuesByElement)
{
    float values[32];
    for (int i = 0; i < 32; ++i)
        values[i] = float(i);
    // Width 2 means two elements, and 4 x 4 is the shape of one element, which makes 2 * 16 = 32
    // values. The outer brackets hold the elements and the inner ones hold 16 values each, with no
    // further grouping by row.
    const std::string line = propertyLine("c", Qel::Float, 2, {4, 4, 0, 0}, values);
    std::string expected = "float[4,4] p = [ [";
    // Value 16 is the first of the second element, so the bracket of the first element closes in
    // front of it.
    for (int i = 0; i < 32; ++i)
        expected += (i == 16 ? " ] [ " : " ") + std::to_string(i);
    EXPECT_EQ(line, expected + " ] ]");
    // A single value is written without brackets, and a dimension of 1 is left out of the type.
    EXPECT_EQ(propertyLine("c", Qel::Float, 1, {1, 0, 0, 0}, values + 3), "float p = 3");
    // Width 0 has no values to read, so null data is accepted and empty brackets are written.
    EXPECT_EQ(propertyLine("c", Qel::Float, 0, {}, nullptr), "float p = [ ]");
    // 3e9 is above 2147483647, the largest 32-bit int, so a whole number of this size must not be
    // printed through an int. The trailing point is part of the expected form.
    const double big = 3e9;
    EXPECT_EQ(propertyLine("c", Qel::Double, 1, {}, &big), "double p = 3000000000.");
}

TEST(Writer, NamesAreQuotedWhereTheScannerWouldMisreadThem)
{
    const std::int32_t one = 1;
    // Quotes are needed where a bare word would read as a number (123, 1e5, 0x1F, nan), as a type
    // name (int), as two words, or as nothing. A leading digit alone is no reason: 2d is not a
    // number and stays bare.
    const struct { const char* name; const char* written; } cases[] = {
        {"layer_2", "layer_2"}, {"2d", "2d"}, {"123", "\"123\""}, {"int", "\"int\""}, {"a b", "\"a b\""},
        {"1e5", "\"1e5\""}, {"0x1F", "\"0x1F\""}, {"nan", "\"nan\""}, {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(propertyLine("c", Qel::Int, 1, {}, &one, c.name), std::string("int ") + c.written + " = 1")
            << c.name;
}

TEST(Writer, QuotedStringsEscapeEveryByteThatNeedsIt)
{
    // Newline, tab and carriage return have short escapes, while other control bytes become three
    // octal digits: 0x7f is \177 and 0x0c is \014. The fixed length keeps a digit that follows
    // from joining the escape. Bytes such as 0xc3 pass through unchanged, even next to an escaped
    // quote or backslash.
    const struct { std::string value; const char* written; } cases[] = {
        {"a\nb\x01", "\"a\\nb\\001\""},
        {"tab\there\r", "\"tab\\there\\r\""},
        {"\xc3\"x\xc3\\", "\"\xc3\\\"x\xc3\\\\\""},
        {"\x7f\x0c", "\"\\177\\014\""},
    };
    for (const auto& c : cases)
    {
        std::ostringstream text;
        Writer writer(text);
        writer.open(text, Writer::TEXTQEL);
        writer.writeQuotedString(c.value);
        // Comparing the whole stream works because open() has not written anything yet.
        EXPECT_EQ(text.str(), c.written);
    }
}

TEST(Writer, CloseWithoutEndDataWarnsAndFinishesTheText)
{
    // The inner block destroys the writer before the text is checked, so output from its
    // destructor would show up in the comparison too.
    std::ostringstream text;
    {
        Writer writer(text);
        writer.open(text, Writer::TEXTQEL);
        declareExample(writer);
        const std::int32_t size[2] = {1, 2};
        writer.propertyDataRaw(size);
        ZolTest::CapturedOutput output;
        writer.close();
        EXPECT_EQ(output.text(),
                  "WARNING: Qel::Writer::close() -- you forgot to call endData()\n");
    }
    // The last 8 characters are the component's closing brace, indented by four, and the object's,
    // each with its newline.
    EXPECT_EQ(text.str().substr(text.str().size() - 8), "    }\n}\n");
}
