// Painters of the screens between the levels: the trophies of the trophy room in their
// grades and the room itself, the rays behind a trophy on show, the speakers' portraits
// and speech bubbles, and the comic panels that tell the story. pictures.cpp offers them
// beside its own.
#pragma once

#include <map>
#include <string>

#include "tools/content/panel_painters.h"

namespace content {

// "trophy" (`kind` 0-9, `grade` inactive, bronze, silver or gold), "trophy_room",
// "rays", "portrait" (`who` hero, old_man, shaman, guide or chief), "bubble" (`tail`, the
// tail's x as a fraction of the width), "comic_panel" (`setting` meadow, forest, marsh,
// mountain, temple or village; `night`, `lanterns` lit, dark or none, `figures` as
// "who:x ..." with x a fraction of the width, `key` an ember key's x, `caption` 1 for the
// caption box along the top) and "comic_page" (the paper behind a page's panels).
const std::map<std::string, ExtraPainter>& StoryPainters();

}  // namespace content
