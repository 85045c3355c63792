// Test hooks of the platform layer: inject input and messages, force failures, read back
// what the layer did. Each family keeps its hooks in its own header beside this one.
#pragma once

#include "platform/testing/crash.h"
#include "platform/testing/debug.h"
#include "platform/testing/input.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/testing/sound.h"
#include "platform/testing/time.h"
#include "platform/testing/window.h"
