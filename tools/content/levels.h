// The board levels: a small text source of ours, one ".level" file per level, turned into
// the "WZBLF" level files the game reads ("levels\<name>", version 11), with the checks
// that keep a level playable.
//
// Positions are pixels relative to the board's centre, y up (GUI units); the builder
// places the centre at kBoardCentre, where the game centres the board. A line holds one
// directive; "#" starts a comment.
//
//   pitch 62                 spacing of grid cells (default 62)
//   fall spawn|bridge|none   how grid columns are fed (default spawn, see below)
//   grid [X Y [PREFIX]]      a grid centred at X Y (default 0 0); one line per row, top
//     . . k .                row first, one token per column: "-" is no cell, else a cell
//     . - - .                with marks (below); "end" closes it. PREFIX starts the names
//   end                      of its cells, for a second grid
//   cell NAME X Y [MARKS]    a cell at a free position
//   spawn NAME X Y           a spawn cell: not played, chips enter the board through it
//   mark NAME MARKS          adds marks to a cell
//   connect A B [path] [curve AX AY BX BY]
//                            a connection; "path" = chips travel along it but the two
//                            cells are no neighbours; curve = the control offsets at A and B
//   line A B C ...           a move line: chips flow from A (a spawn cell) to the last cell
//   link A B C ...           a link; ending on its first cell makes a closed loop
//   ring R0 C0 R1 C1 [PREFIX]
//                            a closed link round the border of the grid's rows R0..R1 and
//                            columns C0..C1
//   circle NAME N RADIUS [X Y]
//                            N cells NAME0.. on a circle from the top, clockwise, joined by
//                            arcs (curved connections) and closed into one loop link
//   path FORM                the form that draws the level's path picture
//
// Marks: "." none; k key (a goal key), d double key, i ice, t tough, s stone, 1-4 a forced
// colour, x simple bomb, + cross bomb, * discard bomb. Several may be combined ("ik").
//
// A grid makes its cells PREFIX "rRcC" (row, column from 0), connections between side and up/down
// neighbours, and a link for every row and column run of three or more cells. With "fall
// spawn" every column run gets a spawn cell "s" + its top cell's name one pitch above it
// and a move line down the run; with "fall bridge" a column's runs are joined across holes
// by path connections and fed by one spawn cell; with "fall none" the source gives the
// move lines.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/formats/level.h"

namespace content {

// Where the game's configuration centres the board ("level_position"): left of the level
// panel, which takes the right 300 pixels of the 1024 x 768 screen.
constexpr float kBoardCentreX = 362.0f;
constexpr float kBoardCentreY = 384.0f;
// The level file version written.
constexpr int kLevelVersion = 11;

struct LevelSource {
  std::string name;  // the resource, "levels\..."
  std::string file;  // the source, as shown in diagnostics
  formats::LevelFile level;
  // The source line that made each record, for the diagnostics.
  std::vector<int> cell_lines, connection_lines, move_line_lines, link_lines;
  std::vector<std::string> cell_names;
  int path_line = 0;
  int KeyCells() const;  // cells whose key is 1 (the goal keys)
};

// Reads a source; false (with diagnostics under "level") for a syntax fault.
bool ReadLevelSource(const std::string& text, const std::string& file, const std::string& name, LevelSource& out,
                     Diagnostics& d);
// The rules every level keeps (indexes in range, move lines from spawn cells, connected
// runs, fed cells, keys on links, a swap, sane geometry); false when one is broken.
bool CheckLevel(const LevelSource& level, Diagnostics& d);
// The level file's bytes.
std::string EncodeLevelSource(const LevelSource& level);

struct ContentSet;
// The levels against the rest of the content: the path forms exist, and every stage of
// "game_config\stages" names a level whose goal can be reached (the stage's keys_count,
// or key cells in the level).
void CheckLevelsInContent(const ContentSet& set, Diagnostics& d);

}  // namespace content
