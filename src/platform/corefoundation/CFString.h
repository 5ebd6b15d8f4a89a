/*
 * Holds a string's bytes, fixed at construction, behind the shared reference count.
 */
#ifndef COREFOUNDATION_CFSTRING_H
#define COREFOUNDATION_CFSTRING_H

#include "CFType.h"

#include <string>

struct __CFString : __CFType
{
    explicit __CFString(std::string value) : text(std::move(value)) {}
    const std::string text;
};

#endif
