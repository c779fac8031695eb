// Showing the judge's bytes to a person: code page 866 as UTF-8, with the
// bytes that stand for no printable character as escapes.
#ifndef TRIPREPLAY_SHOWN_H
#define TRIPREPLAY_SHOWN_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// Appends the n bytes as UTF-8: a control byte, 127 and a backslash become
// escapes such as \x1A and \\.
void appendShown(std::string &to, const uint8_t *bytes, size_t n);

// Appends what vprintf would print.
void appendFormat(std::string &to, const char *format, va_list args) __attribute__((format(printf, 2, 0)));

// Appends UTF-8 text with the five characters XML gives a meaning escaped.
void appendXml(std::string &to, const std::string &text);

#endif
