#ifndef ZOLUTIL_NAMEDVALUES_H
#define ZOLUTIL_NAMEDVALUES_H

#include <map>
#include <string>

namespace ZolUtil {

// The named bool, int, string and double settings that the host's plug-in
// and movie objects keep: a value is stored under its name, and reading a
// name never stored gives the type's zero (false, 0, "", 0.0).
class NamedValues
{
  public:
    template <typename T>
    T get(const std::string& name) const
    {
        const auto& values = store<T>();
        auto it = values.find(name);
        return it == values.end() ? T() : it->second;
    }

    template <typename T>
    void set(const std::string& name, const T& value)
    {
        store<T>()[name] = value;
    }

  private:
    template <typename T> std::map<std::string, T>& store();
    template <typename T> const std::map<std::string, T>& store() const
    {
        return const_cast<NamedValues*>(this)->store<T>();
    }

    std::map<std::string, bool> m_bools;
    std::map<std::string, int> m_ints;
    std::map<std::string, std::string> m_strings;
    std::map<std::string, double> m_doubles;
};

template <> inline std::map<std::string, bool>& NamedValues::store<bool>() { return m_bools; }
template <> inline std::map<std::string, int>& NamedValues::store<int>() { return m_ints; }
template <> inline std::map<std::string, std::string>& NamedValues::store<std::string>() { return m_strings; }
template <> inline std::map<std::string, double>& NamedValues::store<double>() { return m_doubles; }

} // namespace ZolUtil

#endif
