// Test hooks of the platform layer: inject input and messages, force failures, read back
// what the layer did. Each family keeps its hooks in its own testing_*.h.
#pragma once

#include "platform/testing_time.h"
#include "platform/testing_debug.h"
