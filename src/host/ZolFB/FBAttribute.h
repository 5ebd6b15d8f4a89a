#ifndef ZOLFB_FBATTRIBUTE_H
#define ZOLFB_FBATTRIBUTE_H

#include <Imath/half.h>
#include <ZolMath/Mat44.h>
#include <ZolMath/Vec2.h>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace ZolFB {

// A named metadata value attached to a frame buffer.
class FBAttribute
{
  public:
    explicit FBAttribute(const std::string& name) : m_name(name) {}
    virtual ~FBAttribute() = default;
    FBAttribute(const FBAttribute&) = delete;
    FBAttribute& operator=(const FBAttribute&) = delete;

    const std::string& name() const { return m_name; }

    // The value as text (numbers as a default std::ostringstream prints them,
    // bool as "true"/"false", vectors as "(x, y)", lists joined by ", ").
    virtual std::string valueAsString() const = 0;

    // A new attribute of the same type and value; the caller owns it.
    FBAttribute* copy() const { return copyWithName(m_name); }
    // The same under another name.
    virtual FBAttribute* copyWithName(const std::string& name) const = 0;
    // The same under `prefix` followed by this attribute's name.
    FBAttribute* copyWithPrefix(const std::string& prefix) const { return copyWithName(prefix + m_name); }

  private:
    std::string m_name;
};

namespace detail {

template <typename T>
struct IsVector : std::false_type
{
};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type
{
};

template <typename T>
void printValue(std::ostream& out, const T& value)
{
    if constexpr (IsVector<T>::value)
    {
        for (size_t i = 0; i < value.size(); ++i)
        {
            if (i) out << ", ";
            printValue(out, value[i]);
        }
    }
    else if constexpr (std::is_same_v<T, bool>)
        out << (value ? "true" : "false");
    else if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, signed char> ||
                       std::is_same_v<T, char>)
        out << int(value);
    else if constexpr (std::is_same_v<T, half>)
        out << float(value);
    else
        out << value;
}

} // namespace detail

// One value of type T. Value types in use: std::string, int, unsigned int, float,
// double, bool, half, short, unsigned char, uint64_t, ZolMath::Vec2<float>,
// ZolMath::Vec2<int>, ZolMath::Mat44<float>, and lists (TypedFBVectorAttribute).
template <typename T>
class TypedFBAttribute : public FBAttribute
{
  public:
    TypedFBAttribute(const std::string& name, const T& value) : FBAttribute(name), m_value(value) {}

    const T& value() const { return m_value; }
    T& value() { return m_value; }
    void setValue(const T& value) { m_value = value; }

    std::string valueAsString() const override
    {
        std::ostringstream out;
        detail::printValue(out, m_value);
        return out.str();
    }

    FBAttribute* copyWithName(const std::string& name) const override
    {
        return new TypedFBAttribute<T>(name, m_value);
    }

  private:
    T m_value;
};

// A list of values of type T; a TypedFBAttribute of std::vector<T>, so that
// attribute<std::vector<T>>(name) finds it.
template <typename T>
class TypedFBVectorAttribute : public TypedFBAttribute<std::vector<T>>
{
  public:
    TypedFBVectorAttribute(const std::string& name, const std::vector<T>& value)
        : TypedFBAttribute<std::vector<T>>(name, value) {}

    FBAttribute* copyWithName(const std::string& name) const override
    {
        return new TypedFBVectorAttribute<T>(name, this->value());
    }
};

// The attribute class that holds a value of type T.
template <typename T>
struct AttributeClass
{
    using type = TypedFBAttribute<T>;
};
template <typename T>
struct AttributeClass<std::vector<T>>
{
    using type = TypedFBVectorAttribute<T>;
};

} // namespace ZolFB

#endif
