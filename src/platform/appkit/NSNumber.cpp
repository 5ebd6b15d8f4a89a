/*
 * Holds a number as signed, unsigned or double, with m_kind telling which field counts. The
 * factories get an autoreleased object from make and then fill that one field; the readers switch
 * on the kind and convert.
 */
#include "Foundation/NSNumber.h"

#include "Foundation/NSString.h"

#include <cstdio>
#include <cstdlib>
#include <string>

NSNumber* NSNumber::make(Kind kind)
{
    NSNumber* number = new NSNumber();
    number->m_kind = kind;
    number->autorelease();
    return number;
}

NSNumber* NSNumber::numberWithLongLong(long long value)
{
    NSNumber* number = make(Kind::Signed);
    number->m_signed = value;
    return number;
}

NSNumber* NSNumber::numberWithUnsignedLongLong(unsigned long long value)
{
    NSNumber* number = make(Kind::Unsigned);
    number->m_unsigned = value;
    return number;
}

NSNumber* NSNumber::numberWithDouble(double value)
{
    NSNumber* number = make(Kind::Double);
    number->m_double = value;
    return number;
}

// A double loses its fraction toward zero, so 2.9 gives 2 and -2.9 gives -2; it must lie within
// the range of long long.
long long NSNumber::longLongValue() const
{
    switch (m_kind)
    {
    case Kind::Signed: return m_signed;
    case Kind::Unsigned: return static_cast<long long>(m_unsigned);
    case Kind::Double: break;
    }
    return static_cast<long long>(m_double);
}

double NSNumber::doubleValue() const
{
    switch (m_kind)
    {
    case Kind::Signed: return static_cast<double>(m_signed);
    case Kind::Unsigned: return static_cast<double>(m_unsigned);
    case Kind::Double: break;
    }
    return m_double;
}

NSString* NSNumber::stringValue() const
{
    std::string text;
    switch (m_kind)
    {
    case Kind::Signed: text = std::to_string(m_signed); break;
    case Kind::Unsigned: text = std::to_string(m_unsigned); break;
    case Kind::Double:
        // The longest text, with sign, 17 digits, point and exponent, takes 24 characters and the
        // terminating zero.
        char digits[32];
        // Finds the shortest text that reads back as the same double: 0.1 stops at precision 1,
        // 2.5 at precision 2. Seventeen digits are enough for any finite value; NaN equals nothing
        // and runs through all of them.
        for (int precision = 1; precision <= 17; ++precision)
        {
            std::snprintf(digits, sizeof digits, "%.*g", precision, m_double);
            if (std::strtod(digits, nullptr) == m_double) break;
        }
        text = digits;
        break;
    }
    return NSString::stringWithUTF8String(text.c_str());
}

BOOL NSNumber::isEqual(const NSObject* other) const
{
    const NSNumber* number = dynamic_cast<const NSNumber*>(other);
    if (!number) return NO;
    // One double is enough to compare both as doubles, so 2 equals 2.0. Two integers are compared
    // as integers, since a double would merge neighbours such as 9007199254740992 and
    // 9007199254740993.
    if (m_kind == Kind::Double || number->m_kind == Kind::Double) return doubleValue() == number->doubleValue();
    return longLongValue() == number->longLongValue();
}
