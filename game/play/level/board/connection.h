// Connections join two cells that exchange chips: the curve the chips travel along (in
// each direction) and a lightning strip shown along it for a moment when both cells' chips
// take part in a match. The manager owns them, the lightnings being shown and their sound.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "engine/core/level_resource.h"
#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"
#include "engine/render/resource_ref.h"
#include "engine/render/shader.h"

class BoardChip;
class Cell;
class GUIWindow;
class ModelInstance;
class MotionPath;

class Connection {
 public:
  // The records' indices must be valid (the manager checks them first).
  explicit Connection(const ConnectionRecord& record);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Cell* GetCell(int32_t end) const { return end == 0 ? cell_a : cell_b; }
  bool HasCell(const Cell* c) const { return c == cell_a || c == cell_b; }
  Cell* GetOther(const Cell* c) const { return c == cell_a ? cell_b : cell_a; }
  // Not transferred; null unless from and to are the two ends.
  MotionPath* GetPath(const Cell* from, const Cell* to) const;
  int32_t GetFlag() const { return flag; }
  float GetLength() const { return length; }
  void StartLightning();

  float length = 0.0f;
  MotionPath* path_ab = nullptr;  // owned
  MotionPath* path_ba = nullptr;  // owned
  Cell* cell_a = nullptr;
  Cell* cell_b = nullptr;
  Vec2 a, control_a, control_b, b;
  int32_t flag = 0;
  BoardChip* lightning_chips[2] = {nullptr, nullptr};
  ModelInstance* lightning = nullptr;  // owned; null when no strip is drawn
  Matrix4 lightning_transform;
  float lightning_timer = 0.0f;

 private:
  void BuildStrip();
};

class ConnectionManager : public Singletone<ConnectionManager> {
 public:
  ConnectionManager();
  ~ConnectionManager() override;

  // The records must have been checked against the cells (every index in range).
  void Load(const std::vector<ConnectionRecord>& records);
  // The first in record order joining a and b either way; null when none.
  Connection* Find(const Cell* a, const Cell* b) const;
  void AddActive(Connection& c);
  void Update();
  void Render();
  void Clear();

  const std::vector<Connection*>& Connections() const { return connections; }

  // The name of the manager's own window under the board's "connection_window".
  static const char* const kWindowName;

  GUIWindow* window = nullptr;
  std::vector<Connection*> connections;  // owned
  std::list<Connection*> active;
  SoundHandle lightning_sound;
  ResourceRef<Shader> lightning_shader;
  // Strip width and seconds shown; a value of 0 or below builds and draws no strip.
  float lightning_height = 0.0f;
  float lightning_time = 0.0f;
};
