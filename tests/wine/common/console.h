// Output of the small Windows test programs: one line at a time, straight to the handle.
#ifndef FERNHOLD_TESTS_WINE_CONSOLE_H
#define FERNHOLD_TESTS_WINE_CONSOLE_H

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

// printf-style, with a line feed added. WriteFile, not printf: nothing buffered is lost when
// the program ends on a failure.
inline void Print(const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::string text = std::string(line) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

#endif
