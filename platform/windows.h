// The Win32-shaped interfaces of the platform layer in one include.
#pragma once

#include "platform/mmsystem.h"
#include "platform/win32_cursor.h"
#include "platform/win32_cursor_resource.h"
#include "platform/win32_debug.h"
#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_gdi.h"
#include "platform/win32_handle.h"
#include "platform/win32_process.h"
#include "platform/win32_shell.h"
#include "platform/win32_string.h"
#include "platform/win32_sync.h"
#include "platform/win32_thread.h"
#include "platform/win32_time.h"
#include "platform/win32_types.h"
#include "platform/win32_window.h"
