#include "ZolPlugin/Options.h"

#include <map>
#include <string>

namespace po = boost::program_options;

namespace ZolPlugin {

namespace {

// The parser's own message fills %name% placeholders with the words it was
// given and repeats until none is left, so a word holding a placeholder (such
// as "%value%") never ends. In a copy of the error, every '%' of those words
// becomes "%25", which can hold no placeholder.
class QuotedOptionError : public po::error_with_option_name
{
  public:
    explicit QuotedOptionError(const po::error_with_option_name& error) : po::error_with_option_name(error)
    {
        for (auto& substitution : m_substitutions) quote(substitution.second);
        for (auto& substitution : m_substitution_defaults)
        {
            quote(substitution.second.first);
            quote(substitution.second.second);
        }
    }

  private:
    static void quote(std::string& text)
    {
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 3))
            text.replace(at, 1, "%25");
    }
};

} // namespace

std::string optionErrorText(const std::exception& error)
{
    if (const auto* named = dynamic_cast<const po::error_with_option_name*>(&error))
        return QuotedOptionError(*named).what();
    return error.what();
}

} // namespace ZolPlugin
