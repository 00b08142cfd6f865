// The formatter of wide printf-style formats, shared by every log that takes one (the engine's
// error log, the traffic history log). The format is UTF-16 and so are its text arguments:
//   %s, %ls  take const char16_t* (converted to UTF-8; null prints "(null)"; a precision
//            counts UTF-16 units),
//   %hs      takes const char* (8-bit text as it is),
//   %c, %lc  take a char16_t (passed as int), %hc an 8-bit char.
// Numbers and pointers follow printf (flags, width, precision, '*', length modifiers). %n is
// not supported: the format's text from an unknown conversion on is written literally and no
// further argument is read. The result is UTF-8.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// The number of bytes of text[0, length) that end on a whole UTF-8 character.
size_t jWholeUtf8Prefix(const char* text, size_t length);
// Cuts text to at most maxBytes without splitting a UTF-8 character.
void jCutToWholeUtf8(std::string& text, size_t maxBytes);

// Formats format (null: "") with the arguments args points at. The format is cut to
// maxFormatBytes and the result to maxBytes after their conversion to UTF-8, both on character
// boundaries. The list travels by pointer: va_list is an array on some ABIs and a struct on
// others, and only a pointer lets every helper consume arguments from the same list. May throw
// std::bad_alloc.
std::string jFormatWide(const char16_t* format, va_list* args, size_t maxFormatBytes,
                        size_t maxBytes);
