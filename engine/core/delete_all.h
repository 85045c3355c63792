// Emptying a list of owned pointers. The design names the one routine twice: the render
// and model code call it DeleteAllAndClear, the GUI and the game's window lists
// DeleteAllInVector.
#pragma once

#include <vector>

// Deletes every non-null element, first to last, through its virtual destructor, then
// empties the list (its storage stays allocated).
template <class T>
void DeleteAllAndClear(std::vector<T*>& list) {
  for (T* item : list) delete item;
  list.clear();
}

template <class T>
void DeleteAllInVector(std::vector<T*>& list) {
  DeleteAllAndClear(list);
}
