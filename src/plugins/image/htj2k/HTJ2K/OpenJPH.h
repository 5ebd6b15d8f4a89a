#ifndef HTJ2K_OPENJPH_H
#define HTJ2K_OPENJPH_H

// OpenJPH's headers in the order they depend on one another (ojph_codestream.h
// does not include what it uses).
#include <openjph/ojph_arch.h>
#include <openjph/ojph_file.h>
#include <openjph/ojph_mem.h>
#include <openjph/ojph_params.h>
#include <openjph/ojph_codestream.h>

#endif
