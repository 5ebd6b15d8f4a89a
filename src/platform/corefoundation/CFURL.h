/*
 * Keeps a URL as its plain path, fixed at construction and reference counted.
 */
#ifndef COREFOUNDATION_CFURL_H
#define COREFOUNDATION_CFURL_H

#include "CFType.h"

#include <string>

struct __CFURL : __CFType
{
    explicit __CFURL(std::string value) : path(std::move(value)) {}
    const std::string path;
};

#endif
