// Reporting of failed DirectDraw and Direct3D calls.
#pragma once

#include <string>

#include "platform/win32_types.h"

// The DirectX sentence for a result code, or "Unknown error (Code: N)".
std::string DirectXErrorText(HRESULT result);

// A negative result logs one error line "Direct3D Subsystem (<expression>): <sentence>"
// with the given source file and line; execution goes on.
void CheckResult(HRESULT result, const char* expression, const char* file, int line);
