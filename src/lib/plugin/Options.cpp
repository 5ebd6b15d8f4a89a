#include "ZolPlugin/Options.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace po = boost::program_options;

namespace ZolPlugin {

namespace {

// Every blank separates: two blanks in a row give an empty word (dropped later
// as a positional argument); tabs do not split.
std::vector<std::string> splitAtBlanks(const std::string& value)
{
    std::vector<std::string> words;
    size_t start = 0;
    for (;;)
    {
        const size_t blank = value.find(' ', start);
        words.push_back(value.substr(start, blank - start));
        if (blank == std::string::npos) return words;
        start = blank + 1;
    }
}

} // namespace

bool parseOptionsVariable(const char* variable, const po::options_description& options, std::ostream& out)
{
    const char* raw = std::getenv(variable);
    if (!raw) return false;
    const std::string value = raw;
    try
    {
        std::vector<std::string> words = splitAtBlanks(value);
        std::vector<const char*> argv{""};
        for (const std::string& w : words) argv.push_back(w.c_str());
        po::variables_map map;
        po::store(po::command_line_parser(static_cast<int>(argv.size()), argv.data())
                      .options(options)
                      .run(),
                  map);
        po::notify(map);
        return true;
    }
    catch (const std::exception& e)
    {
        out << "ERROR: " << variable << ": " << optionErrorText(e) << std::endl;
        out << "ERROR: " << variable << " = \"" << value << "\"" << std::endl;
    }
    catch (...)
    {
        out << "ERROR: bad " << variable << " = \"" << value << "\"" << std::endl;
    }
    return false;
}

po::variables_map parseDeviceOptions(const po::options_description& options, const std::vector<std::string>& args,
                                     const std::function<std::string(std::string)>& optionOfVariable,
                                     const char* label)
{
    po::variables_map values;
    try
    {
        po::store(po::command_line_parser(args).options(options).run(), values);
        po::store(po::parse_environment(options, optionOfVariable), values);
        po::notify(values);
    }
    catch (const std::exception& e)
    {
        std::cout << "ERROR: " << label << ": " << optionErrorText(e) << std::endl;
    }
    catch (...)
    {
        std::cout << "ERROR: " << label << ": exception" << std::endl;
    }
    return values;
}

} // namespace ZolPlugin
