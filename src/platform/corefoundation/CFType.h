#ifndef COREFOUNDATION_CFTYPE_H
#define COREFOUNDATION_CFTYPE_H

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>

// The common part of every object: its reference count.
struct __CFType
{
    virtual ~__CFType() = default;
    mutable std::atomic<long> references{1};
};

#endif
