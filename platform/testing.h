// Test hooks of the platform layer: inject input and messages, force failures, read back
// what the layer did. Each family keeps its hooks in its own testing_*.h.
#pragma once

#include "platform/testing_time.h"
#include "platform/testing_debug.h"
#include "platform/testing_input.h"
#include "platform/testing_mmsystem.h"
#include "platform/testing_crash.h"
#include "platform/testing_render.h"
#include "platform/testing_sound.h"
#include "platform/testing_window.h"
