// Basic Win32-shaped types and constants that the engine is written against.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits because unsigned long is 64 bits wide on 64-bit Linux.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int32_t HRESULT;
typedef char CHAR;
typedef char16_t WCHAR;  // UTF-16 code unit; Linux wchar_t is 32 bits and never carries it
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BYTE* LPBYTE;
typedef uintptr_t WPARAM;
// Pointer-sized, because messages carry addresses here: WM_CREATE and WM_WINDOWPOSCHANGING pass a
// struct pointer through it.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t SIZE_T;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

// Kernel objects (files, mutexes, events, threads) share one handle type;
// CloseHandle releases any of them.
typedef void* HANDLE;
// All bits set, so it differs from null and a plain null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// User and GDI handles are distinct pointer types so that they cannot be mixed up.
#define PLATFORM_DECLARE_HANDLE(name) \
  struct name##__;                    \
  typedef struct name##__* name
PLATFORM_DECLARE_HANDLE(HWND);
PLATFORM_DECLARE_HANDLE(HINSTANCE);
PLATFORM_DECLARE_HANDLE(HICON);
PLATFORM_DECLARE_HANDLE(HMENU);
PLATFORM_DECLARE_HANDLE(HBRUSH);
PLATFORM_DECLARE_HANDLE(HDC);
PLATFORM_DECLARE_HANDLE(HMONITOR);
PLATFORM_DECLARE_HANDLE(HKL);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;

// Both views share the same eight bytes. On a little-endian machine QuadPart 0x100000002 reads as
// LowPart 2 and HighPart 1.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

// right and bottom lie one past the last pixel, so width is right - left; GetWindowRect fills them
// as position plus size.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *LPSIZE;

typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Only the sign bit decides. S_FALSE is 1 and counts as success, while 0x80004005 turns negative
// as a 32-bit signed value and counts as failure.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define PLATFORM_HRESULT(v) static_cast<HRESULT>(static_cast<uint32_t>(v))
#define S_OK PLATFORM_HRESULT(0x00000000u)
#define S_FALSE PLATFORM_HRESULT(0x00000001u)
#define E_NOTIMPL PLATFORM_HRESULT(0x80004001u)
#define E_NOINTERFACE PLATFORM_HRESULT(0x80004002u)
#define E_POINTER PLATFORM_HRESULT(0x80004003u)
#define E_FAIL PLATFORM_HRESULT(0x80004005u)
#define E_OUTOFMEMORY PLATFORM_HRESULT(0x8007000Eu)
#define E_INVALIDARG PLATFORM_HRESULT(0x80070057u)

// Stores a 16-bit number in the pointer itself. Such a value must never be read as a string; test
// it with IS_INTRESOURCE first.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
// True for values below 65536, which includes null.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define LOWORD(l) static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff)
// For 0x00120034 this gives 0x0012 and LOWORD gives 0x0034. Bits above the low 32 are dropped.
#define HIWORD(l) static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff)
#define LOBYTE(w) static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff)
#define HIBYTE(w) static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff)
// a becomes the low word and b the high word. Both are cut to 16 bits first, so a negative a
// cannot spill upwards: MAKELONG(-1, 2) is 0x0002FFFF. Widening b to DWORD keeps the shift
// unsigned.
#define MAKELONG(a, b) static_cast<LONG>(static_cast<WORD>(a) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16))
