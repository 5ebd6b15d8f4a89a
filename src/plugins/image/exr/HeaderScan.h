#ifndef ZOLFB_EXRHEADERSCAN_H
#define ZOLFB_EXRHEADERSCAN_H

#include <cstdint>
#include <string>

namespace ZolFB {

// OpenEXR sizes memory from header fields before it reads what they
// describe: a text attribute of the size it declares (1.7 GB asked for by a
// 21-byte file), the chunk offset tables and line buffers of the data window,
// and we size frame buffers from the windows too. So before the library opens
// a file we walk its headers ourselves, reading each value as the library
// reads it (fixed layouts whatever the size field says, channel lists up to
// their end mark), and refuse, with ZolFB::IOException ("EXR: ..."), a file
// whose headers declare more than its bytes can hold:
// - a negative attribute size, or a value that the library sizes from the
//   file (a text, a text of a text list, a preview image, a value of an
//   unknown type) larger than the bytes left in the file;
// - a chunk count whose offset table outgrows the file;
// - data windows whose samples, at the most the part's compression can
//   expand, need more than twice the bytes the file holds (so a file cut in
//   its second half still opens, as a partial image).
// A file that is not an EXR file, or whose headers end early, is left to the
// library to report.
void scanExrHeaders(const std::string& path);

// The most bytes of pixels that one byte of a part's chunk data can give
// back with compression `compression` (an Imf::Compression value): 64 for
// run lengths, 1032 for zlib, 66048 for the DCT schemes (their run-length
// channels are zlib-compressed again); the largest for unknown values.
uint64_t exrMostExpansion(int compression);

// Bytes of the samples of a data window of `width` x `height` pixels, one of
// `sampleBytes` bytes every `xSampling` columns and `ySampling` rows (taken
// as 1 below 1), saturated at UINT64_MAX; 0 for an empty window.
uint64_t exrSampleBytes(int64_t width, int64_t height, uint64_t sampleBytes, int xSampling = 1, int ySampling = 1);

} // namespace ZolFB

#endif
