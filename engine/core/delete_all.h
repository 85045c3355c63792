// Two small routines the engine shares with the game's own code.
#pragma once

#include <vector>

// Deletes every non-null element, first to last, through its virtual destructor, then
// empties the list (its storage stays allocated).
template <class T>
void DeleteAllAndClear(std::vector<T*>& list) {
  for (T* item : list) delete item;
  list.clear();
}

// The body of the empty operations that are named so.
inline void DoNothing() {}
