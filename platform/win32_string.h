// Code-page conversion between narrow text and UTF-16. CP_ACP is Windows-1252.
#pragma once

#include "platform/win32_types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u

// Same contract as Windows: cchWideChar == 0 asks for the needed length; cbMultiByte == -1
// converts up to and including the terminator. Returns 0 and sets the last error on failure.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int cb_multi_byte, LPWSTR wide_char,
                        int cch_wide_char);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide_char, int cch_wide_char, LPSTR multi_byte,
                        int cb_multi_byte, LPCSTR default_char, BOOL* used_default_char);
