#ifndef FILMSCAN_HEADERTEXT_H
#define FILMSCAN_HEADERTEXT_H

#include <cstddef>
#include <string>

// The text fields of film-scan file headers: fixed-width byte arrays holding
// text that ends at the first NUL or at the field's end.
namespace ZolFB {
namespace FilmScan {
namespace HeaderText {

// The field's bytes up to its first NUL, never past its `width`.
std::string read(const char* field, size_t width);
template <size_t N> std::string read(const char (&field)[N]) { return read(field, N); }

// Fills the field with `fill`, then writes `text` at its start, cut to fit.
// With `terminated` the text takes at most width - 1 bytes and a NUL follows it.
void write(char* field, size_t width, const std::string& text, char fill, bool terminated);
template <size_t N> void write(char (&field)[N], const std::string& text, char fill, bool terminated)
{
    write(field, N, text, fill, terminated);
}

} // namespace HeaderText
} // namespace FilmScan
} // namespace ZolFB

#endif
