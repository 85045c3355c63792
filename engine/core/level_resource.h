// A level of the game: type "blf", a "WZBLF" file of cells, connections, move lines,
// links and the name of the form that draws the level's path. The engine keeps these
// records as read; the board interprets them and checks their cell indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resource.h"
#include "engine/core/resource_handle.h"

struct CellRecord {
  float x;
  float y;
  int32_t type;    // 1: left out of neighbours, matching and picking
  int32_t colour;  // of the first chip; 0: the colour the chip is given
  int32_t key;     // 0 none, 1 single, 2 double
  int32_t bomb;    // 0 none, 1 simple, 2 cross, 3 discard
  int32_t tough;   // 0 or 1
  int32_t ice;     // 0 or 1
};
static_assert(sizeof(CellRecord) == 32);

struct ConnectionRecord {
  int32_t a;  // cell indices
  int32_t b;
  float control_a[2];  // offset from A to the second point of the Bezier curve A -> B
  float control_b[2];  // offset from B to the third point
  int32_t flag;        // 1: the two cells are not neighbours
};
static_assert(sizeof(ConnectionRecord) == 28);

class LevelResource : public cResourceOfKind<kLevelKind> {
 public:
  LevelResource(const std::string& name, const ResourceSource& source);
  ~LevelResource() override;
  static cResource* Create(const std::string& name, const ResourceSource& source);

  bool Load() override;
  bool Unload() override;

  uint8_t tail[8] = {};
  std::vector<CellRecord> cells;
  std::vector<ConnectionRecord> connections;
  std::vector<std::vector<uint32_t>> move_lines;
  std::vector<std::vector<uint32_t>> links;
  FormHandle path_form;
  uint32_t value_a = 0;
  uint32_t value_b = 0;
  uint8_t bytes[6] = {};
};

// Registers the "blf" kind and maps the extension "blf" to it; before groups are added.
void RegisterLevelResourceKind();
