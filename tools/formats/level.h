// "WZBLF" level files written from their format table: the content builder's levels and
// the level reader's test files, damaged ones included.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/bytes.h"

namespace formats {

struct LevelCell {
  float x = 0, y = 0;
  int32_t type = 0, colour = 0, key = 0, bomb = 0, tough = 0, ice = 0;
};

struct LevelConnection {
  int32_t a = 0, b = 0;
  float control_a[2] = {0, 0};
  float control_b[2] = {0, 0};
  int32_t flag = 0;
};

struct LevelFile {
  int32_t version = 12;
  std::string magic = "WZBLF";
  std::vector<LevelCell> cells;
  std::vector<std::string> cell_strings;  // section 2, versions up to 10
  std::vector<LevelConnection> connections;
  std::vector<std::vector<uint32_t>> move_lines;
  std::vector<std::vector<uint32_t>> links;
  std::string path_form;                 // section 6, versions from 11
  std::vector<std::string> old_strings;  // section 6, versions up to 10
  uint32_t value_a = 0, value_b = 0;
  std::array<uint8_t, 6> bytes{};
  std::array<uint8_t, 8> tail{};
};

// The file's bytes. `boundaries`, when given, receives the offset at which each part
// starts (header, then every section present) and finally the file size.
inline std::string EncodeLevel(const LevelFile& level, std::vector<size_t>* boundaries = nullptr) {
  const bool old_layout = level.version <= 10;
  Bytes w;
  auto mark = [&] {
    if (boundaries) boundaries->push_back(w.size());
  };
  auto index_lists = [&](const std::vector<std::vector<uint32_t>>& lists) {
    mark();
    w.U32(static_cast<uint32_t>(lists.size()));
    for (const auto& list : lists) {
      w.U32(static_cast<uint32_t>(list.size()));
      for (uint32_t i : list) w.U32(i);
    }
  };

  mark();
  w.U32(0).Raw(level.magic.substr(0, 5)).I32(level.version);
  mark();
  w.U32(static_cast<uint32_t>(level.cells.size()));
  for (const auto& c : level.cells)
    w.F32(c.x).F32(c.y).I32(c.type).I32(c.colour).I32(c.key).I32(c.bomb).I32(c.tough).I32(c.ice);
  if (old_layout) {
    mark();
    w.U32(static_cast<uint32_t>(level.cell_strings.size()));
    for (const auto& s : level.cell_strings) w.ShortStr(s);
  }
  mark();
  w.U32(static_cast<uint32_t>(level.connections.size()));
  for (const auto& c : level.connections) {
    w.I32(c.a).I32(c.b).F32(c.control_a[0]).F32(c.control_a[1]).F32(c.control_b[0]).F32(c.control_b[1]).I32(c.flag);
    if (old_layout) w.U32(0xDEADBEEF);
  }
  index_lists(level.move_lines);
  index_lists(level.links);
  mark();
  if (old_layout) {
    w.U32(static_cast<uint32_t>(level.old_strings.size()));
    for (const auto& s : level.old_strings) w.ShortStr(s);
  } else {
    w.Str(level.path_form);
  }
  mark();
  w.U32(level.value_a).U32(level.value_b);
  for (uint8_t b : level.bytes) w.U8(b);
  for (uint8_t b : level.tail) w.U8(b);
  w.PatchU32(0, static_cast<uint32_t>(w.size()));
  if (boundaries) boundaries->push_back(w.size());
  return w.str();
}

}  // namespace formats
