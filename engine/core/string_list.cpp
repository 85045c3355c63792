/*
 * Scans from the front, so among duplicates the lowest index wins.
 */
#include "engine/core/string_list.h"

int IndexOfString(const std::vector<std::string>& list, const std::string& text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int>(i);
  return -1;
}
