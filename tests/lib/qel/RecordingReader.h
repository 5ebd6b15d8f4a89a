#ifndef QEL_TEST_RECORDINGREADER_H
#define QEL_TEST_RECORDINGREADER_H

// A reader that logs every callback as a line of text and keeps the bytes of
// every property it reads, keyed by full name.

#include <Qel/Reader.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

class RecordingReader : public Qel::Reader
{
  public:
    explicit RecordingReader(unsigned mode = NONE) : Qel::Reader(mode) {}

    std::vector<std::string> log;
    std::map<std::string, std::vector<unsigned char>> values;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    Qel::Header seenHeader;
    // Properties whose data buffer is refused (null).
    std::vector<std::string> refuse;
    // Fails the read from within dataRead of this property.
    std::string failIn;

    void header(const Qel::Header& h) override
    {
        seenHeader = h;
        log.push_back("header " + std::to_string(h.version));
    }
    void descriptionComplete() override { log.push_back("descriptionComplete"); }
    Reply object(const std::string& name, const std::string& protocol, unsigned version,
                 const ObjectInfo&) override
    {
        log.push_back("object " + name + " " + protocol + " " + std::to_string(version));
        return Reply();
    }
    Reply component(const std::string& name, const std::string& interpretation, const ComponentInfo& info) override
    {
        log.push_back("component " + info.fullName + " '" + interpretation + "' level "
                      + std::to_string(info.childLevel));
        return Reply();
    }
    Reply component(const std::string& name, const ComponentInfo& info) override
    {
        log.push_back("component " + info.fullName);
        return Reply();
    }
    Reply property(const std::string& name, const std::string& interpretation, const PropertyInfo& info) override
    {
        log.push_back("property " + info.fullName + " '" + interpretation + "' " + Qel::typeName(info.type));
        return Reply();
    }
    void* data(const PropertyInfo& info, size_t bytes) override
    {
        log.push_back("data " + info.fullName + " " + std::to_string(bytes));
        for (const std::string& name : refuse)
            if (name == info.fullName) return nullptr;
        std::vector<unsigned char>& buffer = values[info.fullName];
        buffer.assign(bytes, 0xEE);
        static unsigned char none;
        return bytes ? buffer.data() : &none;
    }
    void dataRead(const PropertyInfo& info) override
    {
        log.push_back("dataRead " + info.fullName);
        if (info.fullName == failIn) fail("stopped by the caller");
    }
    void parseError(const char* message) override
    {
        errors.push_back(message);
        Qel::Reader::parseError(message);
    }
    void parseWarning(const char* message) override { warnings.push_back(message); }

    template <typename T> std::vector<T> as(const std::string& fullName) const
    {
        const auto found = values.find(fullName);
        std::vector<T> result;
        if (found == values.end()) return result;
        result.resize(found->second.size() / sizeof(T));
        std::memcpy(result.data(), found->second.data(), result.size() * sizeof(T));
        return result;
    }
};

#endif
