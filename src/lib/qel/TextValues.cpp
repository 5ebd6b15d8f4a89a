#include "TextValues.h"

#include "QELParse.h"
#include "Qel/Reader.h"

#include <Imath/half.h>

#include <cmath>
#include <cstdint>

namespace {

Qel::Reader& readerOf(QELFlexLexer* lexer) { return lexer->reader(); }

// Truncates toward zero, saturating at the limits of a 32-bit integer.
std::int32_t truncated(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return std::int32_t(d);
}

} // namespace

bool QELAddString(QELFlexLexer* lexer, unsigned index)
{
    Qel::Reader& reader = readerOf(lexer);
    if (reader.currentTypeSpec().type != Qel::String)
    {
        QELParseError(lexer, "expected a numeric value, found string \"%s\"", reader.stringTable()[index].c_str());
        return false;
    }
    reader.addToPropertyBuffer(std::uint32_t(index));
    return true;
}

bool QELAddFloat(QELFlexLexer* lexer, double d)
{
    Qel::Reader& reader = readerOf(lexer);
    switch (reader.currentTypeSpec().type)
    {
    case Qel::Int:
    {
        const std::int32_t i = truncated(d);
        if (i != d)
            QELParseWarning(lexer, "floating point value truncated to match integer property type (%f => %d)", d, i);
        reader.addToPropertyBuffer(i);
        return true;
    }
    case Qel::Float: reader.addToPropertyBuffer(float(d)); return true;
    case Qel::Double: reader.addToPropertyBuffer(d); return true;
    case Qel::Half: reader.addToPropertyBuffer(Imath::half(float(d))); return true;
    case Qel::String:
        QELParseError(lexer, "string expected; got a floating point number (%f) instead", d);
        return false;
    case Qel::Short:
    {
        const std::int32_t i = truncated(d);
        if (i != d)
            QELParseWarning(lexer, "floating point value truncated to match short property type (%f => %d)", d, i);
        reader.addToPropertyBuffer(std::int16_t(i));
        return true;
    }
    case Qel::Byte:
    {
        const std::int32_t i = truncated(d);
        if (std::uint32_t(i) != d)
            QELParseWarning(lexer, "floating point value truncated to match byte property type (%f => %d)", d, i);
        reader.addToPropertyBuffer(std::uint8_t(i));
        return true;
    }
    default:
        QELParseError(lexer, "unsupported type '%s'; got a floating point number (%f) instead",
                      Qel::typeName(reader.currentTypeSpec().type), d);
        return false;
    }
}

bool QELAddInt(QELFlexLexer* lexer, int i)
{
    Qel::Reader& reader = readerOf(lexer);
    const Qel::DataType type = reader.currentTypeSpec().type;
    switch (type)
    {
    case Qel::Int: reader.addToPropertyBuffer(std::int32_t(i)); return true;
    case Qel::Float: reader.addToPropertyBuffer(float(i)); return true;
    case Qel::Double: reader.addToPropertyBuffer(double(i)); return true;
    case Qel::Half:
    {
        const Imath::half h{static_cast<float>(i)};
        if (double(float(h)) != double(i))
            QELParseWarning(lexer, "integer cannot be represented as half (%d => %f)", i, double(float(h)));
        reader.addToPropertyBuffer(h);
        return true;
    }
    case Qel::String:
        QELParseError(lexer, "string expected; got an integer (%d) instead", i);
        return false;
    case Qel::Short:
    {
        const std::int16_t s = std::int16_t(i);
        if (s != i) QELParseWarning(lexer, "integer cannot be represented as short (%d => %d)", i, int(s));
        reader.addToPropertyBuffer(s);
        return true;
    }
    // Booleans are one byte; the writer renders them as integers.
    case Qel::Byte:
    case Qel::Boolean:
        if (std::uint32_t(i) >= 256)
            QELParseWarning(lexer, "integer cannot be represented as %s (%d => %d)", Qel::typeName(type), i,
                            int(std::uint32_t(i) % 256));
        reader.addToPropertyBuffer(std::uint8_t(i));
        return true;
    default:
        QELParseError(lexer, "numeric type '%s' is currently unsupported by the parser", Qel::typeName(type));
        return false;
    }
}

bool QELCheckElement(QELFlexLexer* lexer, unsigned count)
{
    const std::uint64_t expected = Qel::elementSize(readerOf(lexer).currentTypeSpec());
    if (expected == count) return true;
    QELParseError(lexer, "expected %llu scalar elements, found %u", static_cast<unsigned long long>(expected), count);
    return false;
}

bool QELEndSingleValue(QELFlexLexer* lexer)
{
    Qel::Reader& reader = readerOf(lexer);
    const Qel::TypeSpec& spec = reader.currentTypeSpec();
    // A single value fills a property only when one value makes an element.
    if (Qel::elementSize(spec) != 1)
    {
        QELParseError(lexer, "expected data width (xsize) of %u, found 1", spec.dims.xsize);
        return false;
    }
    if (spec.size != 0 && reader.numAtomicValuesInBuffer() != spec.size)
    {
        QELParseError(lexer, "property size mismatch, found %llu, expect %u",
                      static_cast<unsigned long long>(reader.numAtomicValuesInBuffer()), spec.size);
        return false;
    }
    reader.endProperty();
    return true;
}

bool QELEndValueList(QELFlexLexer* lexer, bool endsInEllipsis)
{
    Qel::Reader& reader = readerOf(lexer);
    const Qel::TypeSpec& spec = reader.currentTypeSpec();
    const std::uint64_t values = reader.numAtomicValuesInBuffer();
    const std::uint64_t perElement = Qel::elementSize(spec);
    if (values % perElement != 0)
    {
        QELParseError(lexer, "expected a multiple of %llu scalar elements, found %llu",
                      static_cast<unsigned long long>(perElement), static_cast<unsigned long long>(values));
        return false;
    }
    const std::uint64_t elements = reader.numElementsInBuffer();
    const std::uint32_t n = spec.size;
    if (n != 0 && elements != n)
    {
        if (!endsInEllipsis || elements > n || elements == 0)
        {
            QELParseError(lexer, "property size mismatch, found %llu, expect %u",
                          static_cast<unsigned long long>(elements), n);
            return false;
        }
        if (!reader.fillToSize(n)) return false;
    }
    else if (n == 0 && endsInEllipsis)
    {
        QELParseError(lexer, "use of ... requires fixed property size but none was provided");
        return false;
    }
    reader.endProperty();
    return true;
}
