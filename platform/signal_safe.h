// Helpers of the crash family that are safe inside a signal handler: no heap, no stdio, no
// locks, only system calls on descriptors and memory that the caller owns.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace platform::signal_safe {
// printf-style formatting into buffer (capacity bytes, at least 1), always terminated; what
// does not fit is cut. Returns the length written. Conversions: d i u x X c s and %%, with the
// flags '-' and '0', a field width, and the length modifiers l, ll and z. Anything else is
// copied as it stands.
std::size_t Format(char* buffer, std::size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
std::size_t FormatV(char* buffer, std::size_t capacity, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Copies src into dst (capacity bytes, at least 1), always terminated; returns the length copied.
std::size_t CopyText(char* dst, std::size_t capacity, const char* src);
// The part after the last '/' (or '\\').
const char* BaseName(const char* path);
// Reads the whole file into buffer (capacity - 1 bytes at most, terminated); -1 on failure.
long ReadWholeFile(const char* path, char* buffer, std::size_t capacity);
// readlink into a terminated buffer; the length, or -1.
long ReadLink(const char* path, char* buffer, std::size_t capacity);
// The full path of the program file into buffer; 0 when it cannot be read or does not fit
// (a path is never cut), else its length.
std::size_t ProgramPath(char* buffer, std::size_t capacity);

// The two ways the crash path opens its files, for callers above the platform layer.
enum class EngineFileMode {
  kAppend,   // write-only, appending, created when missing
  kReplace,  // read and write, created or truncated
};
int OpenEngineFile(const char* engine_path, EngineFileMode mode);
void CloseFile(int fd);
constexpr int kStandardError = 2;
// The POSIX path of a file opened from engine_path: its POSIX form when that names it
// exactly, else the name the system holds for the descriptor (folders matched in another
// case). False when neither can be had.
bool NativePathOfOpenFile(const char* engine_path, int fd, char* buffer, std::size_t capacity);

// Writes all of data to the descriptor, retrying short writes; false on failure.
bool WriteAll(int fd, const void* data, std::size_t size);
}  // namespace platform::signal_safe
