// Inside the layer: the reference counting of its COM-shaped objects.
#pragma once

#include "platform/win32_types.h"

namespace platform {
// The one Release of the layer's counted objects: drops a reference and deletes the object
// with the last one. A Release on a count that is already 0 changes nothing and answers 0.
// destroy runs in the object's own member context, so private destructors stay private.
template <class Count, class Destroy>
ULONG ReleaseReference(Count& refs, Destroy destroy) {
  if (!(refs > 0)) return 0;
  auto left = --refs;
  if (left == 0) destroy();
  return ULONG(left);
}
}  // namespace platform
