// The scene's lights as the render manager keeps them: the ambient colour and the
// lighting switch, both set on the render system.
#pragma once

#include "engine/core/maths.h"

class LightManager {
 public:
  // SetAmbient(ambient) on the render system.
  void Apply();
  void SetLighting(bool on);

  Color ambient{0, 0, 0, 1};
};

// The lighting switch of the render manager's light manager, as model drawing sets it;
// nothing while there is no render manager.
void SetSceneLighting(bool on);
