#ifndef FOUNDATION_NSNUMBER_H
#define FOUNDATION_NSNUMBER_H

#include <Foundation/NSObject.h>

class NSString;

// A signed or unsigned integer or a double.
class NSNumber : public NSObject
{
  public:
    // Autoreleased.
    static NSNumber* numberWithLongLong(long long value);
    static NSNumber* numberWithUnsignedLongLong(unsigned long long value);
    static NSNumber* numberWithDouble(double value);

    long long longLongValue() const;
    double doubleValue() const;
    // Autoreleased: integers in decimal, doubles in the fewest digits that
    // give the same double back ("0.004", "2.8", "5").
    NSString* stringValue() const;

    BOOL isEqual(const NSObject* other) const override;
    const char* className() const override { return "NSNumber"; }

  protected:
    NSNumber() = default;

  private:
    enum class Kind
    {
        Signed,
        Unsigned,
        Double
    };
    static NSNumber* make(Kind kind);

    Kind m_kind = Kind::Signed;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_double = 0.0;
};

#endif
