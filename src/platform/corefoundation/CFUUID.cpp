#include "CFType.h"

#include <climits>
#include <cstring>
#include <list>
#include <mutex>

struct __CFUUID : __CFType
{
    CFUUIDBytes bytes{};
};

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3,
                                         uint8_t byte4, uint8_t byte5, uint8_t byte6, uint8_t byte7, uint8_t byte8,
                                         uint8_t byte9, uint8_t byte10, uint8_t byte11, uint8_t byte12,
                                         uint8_t byte13, uint8_t byte14, uint8_t byte15)
{
    // Constant identifiers live for the process and are never released: one per value.
    static std::mutex mutex;
    static std::list<__CFUUID> constants;
    const CFUUIDBytes bytes{byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                            byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
    const std::lock_guard<std::mutex> lock(mutex);
    for (const __CFUUID& uuid : constants)
        if (std::memcmp(&uuid.bytes, &bytes, sizeof bytes) == 0) return &uuid;
    constants.emplace_back();
    constants.back().bytes = bytes;
    // A release by mistake never brings the count of a constant to zero.
    constants.back().references = LONG_MAX / 2;
    return &constants.back();
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    return uuid ? uuid->bytes : CFUUIDBytes{};
}
