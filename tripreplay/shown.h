// Text for the replay's words and picture: printf into a string, and XML's
// escapes.
#ifndef TRIPREPLAY_SHOWN_H
#define TRIPREPLAY_SHOWN_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// Appends what vprintf would print.
void appendFormat(std::string &to, const char *format, va_list args) __attribute__((format(printf, 2, 0)));

// Appends UTF-8 text with the five characters XML gives a meaning escaped.
void appendXml(std::string &to, const std::string &text);

#endif
