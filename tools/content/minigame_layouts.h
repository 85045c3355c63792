// The rules the minigames' layouts keep beyond every layout's: each puzzle piece comes
// with its place and its shadow.
#pragma once

#include "tools/content/builder.h"

namespace content {

void CheckMinigameLayouts(const ContentSet& set, Diagnostics& d);

}  // namespace content
