// Fixed-width text fields of film-scan headers: read up to the first NUL or
// the field's end, written cut to fit over the format's fill byte.
#include <FilmScan/HeaderText.h>

#include <gtest/gtest.h>

#include <string>

using namespace ZolFB::FilmScan;

TEST(HeaderText, ReadsUpToTheFirstNulOrTheFieldsEnd)
{
    const struct
    {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("abc\0\xFF\xFF", 6), "abc"},
        {std::string("abcdef", 6), "abcdef"},       // full field, no NUL
        {std::string("\0bcdef", 6), ""},
        {std::string("ab\xFF\0ef", 6), "ab\xFF"},   // bytes are kept as they are
    };
    for (const auto& c : cases) EXPECT_EQ(HeaderText::read(c.bytes.data(), c.bytes.size()), c.text) << c.text;
}

TEST(HeaderText, WritesCutToFitOverTheFill)
{
    const struct
    {
        std::string text;
        char fill;
        bool terminated;
        std::string bytes;
    } cases[] = {
        {"ab", char(0xFF), true, std::string("ab\0\xFF\xFF", 5)},
        {"abcdefg", char(0xFF), true, std::string("abcd\0", 5)},
        {"abcdefg", char(0xFF), false, "abcde"},
        {"ab", char(0xFF), false, "ab\xFF\xFF\xFF"},
        {"ab", 0, true, std::string("ab\0\0\0", 5)},
        {"", char(0xFF), true, std::string("\0\xFF\xFF\xFF\xFF", 5)},
    };
    for (const auto& c : cases)
    {
        char field[5];
        HeaderText::write(field, c.text, c.fill, c.terminated);
        EXPECT_EQ(std::string(field, sizeof field), c.bytes) << c.text << " " << c.terminated;
    }
}
