// The body of the empty operations without arguments that are named so (an empty slot of
// a widget, a spell's empty steps).
#pragma once

inline void DoNothing() {}
