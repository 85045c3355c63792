// A device texture as the engine sees it: a name, the size of its top level and whether
// it carries mip levels. The Direct3D form is Texture2D_D3D7.
#pragma once

#include <string>

class Image;

class Texture2D {
 public:
  virtual ~Texture2D() = default;
  virtual void Create(Image* image) = 0;
  // Binds the texture to the stage; one without a surface unbinds the stage.
  virtual void SetToStage(int stage) = 0;

  std::string name;
  int width = 0;  // 0 until a surface exists
  int height = 0;
  bool mipmapped = false;
};
