/*
 * Turns the text of a level into cells, connections, move lines and links, checks that such a
 * level can be played, and checks levels against the stages that name them. Parser reads line by
 * line and appends to a LevelSource, keeping the source line of each item in lists parallel to the
 * level's own; shorthands such as grids and circles expand into the same four kinds of item.
 * Checker then reads a filled LevelSource without changing it and uses those lists to place its
 * errors. Reading does not run the checker, so callers need ReadLevelSource first and CheckLevel
 * after it.
 */
#include "tools/content/levels.h"

#include "tools/content/builder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
// The board's room: the screen left of the level panel, less a margin.
constexpr float kBoardWidth = 664.0f;
// Both limits are compared with the distance between the outermost cell centres. At the default
// pitch of 62 a grid fits 11 columns (10 x 62 = 620) but not 12 (682), and 12 rows (682) but not
// 13 (744).
constexpr float kBoardHeight = 700.0f;
// Cells closer than this would overlap their 38 x 38 pick boxes.
constexpr float kCellSpacing = 40.0f;

// The whole word must be a number: "12px" stops strtof at the "p" and is refused. The finite test
// refuses "inf", "nan" and values too large for a float. The output may be overwritten even when
// the result is false.
bool ParseNumber(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return *end == '\0' && std::isfinite(out);
}

// Digits only, so signs are refused, and at most six of them, which keeps atoi far from overflow.
bool ParseCount(const std::string& text, int& out) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = std::atoi(text.c_str());
  return true;
}

// Orders the pair so that a connection from 5 to 2 and a lookup of 2 and 5 meet on the same key.
std::pair<int, int> PairOf(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// One pass over the text, with each directive applied as it is met. A name must therefore be
// defined above the line that uses it, and "pitch" and "fall" affect only what follows them. An
// error clears m_ok but does not stop the pass, so one run can report several mistakes; the output
// is then only partly filled.
class Parser {
 public:
  Parser(const std::string& file, const std::string& name, LevelSource& out, Diagnostics& d)
      : m_file(file), m_name(name), m_out(out), m_d(d) {}

  // Splits each line into words and sends it either to the open grid or to Directive. Rows are
  // gathered first and built at "end", because centring the grid needs its full height.
  bool Run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool in_grid = false;
    int grid_line = 0;
    float grid_x = 0, grid_y = 0;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> row_lines;
    while (std::getline(in, raw)) {
      ++number;
      // The comment is cut before the words are split, so a "#" ends the line even in the middle
      // of a word.
      const size_t hash = raw.find('#');
      if (hash != std::string::npos) raw.erase(hash);
      std::istringstream words(raw);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      // Blank lines are skipped inside a grid too; a row made only of holes has to be written out
      // with "-" in every column.
      if (w.empty()) continue;
      if (in_grid) {
        // Only a lone "end" closes the grid. No other directive is recognised in here: each other
        // line is taken as a row of marks.
        if (w[0] == "end" && w.size() == 1) {
          in_grid = false;
          Grid(rows, row_lines, grid_x, grid_y, grid_line);
        } else {
          rows.push_back(w);
          row_lines.push_back(number);
        }
        continue;
      }
      Directive(w, number, in_grid, grid_line, grid_x, grid_y, rows, row_lines);
    }
    if (in_grid) Fail(grid_line, "the grid has no \"end\"");
    if (m_out.level.cells.empty() && m_ok) Fail(0, "the level has no cells");
    return m_ok;
  }

 private:
  void Fail(int line, const std::string& message) {
    m_d.Error(m_file, line, "level", "level \"" + m_name + "\": " + message);
    m_ok = false;
  }

  // Handles one line outside a grid. The grid state belongs to Run and comes in by reference: the
  // "grid" directive only opens it, and Run collects the rows and calls Grid.
  void Directive(const std::vector<std::string>& w, int line, bool& in_grid, int& grid_line, float& gx, float& gy,
                 std::vector<std::vector<std::string>>& rows, std::vector<int>& row_lines) {
    const std::string& what = w[0];
    // Has to pass before any word is indexed, since the number helper below reads w[i] without a
    // bounds check.
    auto arity = [&](size_t least, size_t most, const char* form) {
      if (w.size() < least || w.size() > most) {
        Fail(line, std::string("write \"") + form + "\"");
        return false;
      }
      return true;
    };
    auto number = [&](size_t i, float& v) {
      if (ParseNumber(w[i], v)) return true;
      Fail(line, "\"" + w[i] + "\" is not a number");
      return false;
    };
    if (what == "pitch") {
      float p = 0;
      if (arity(2, 2, "pitch P") && number(1, p)) {
        if (p < kCellSpacing || p > 200) Fail(line, "the pitch is 40 to 200 pixels");
        else m_pitch = p;
      }
    } else if (what == "fall") {
      if (arity(2, 2, "fall spawn|bridge|none")) {
        if (w[1] != "spawn" && w[1] != "bridge" && w[1] != "none") Fail(line, "\"fall\" is spawn, bridge or none");
        else m_fall = w[1];
      }
    } else if (what == "grid") {
      if (!arity(1, 4, "grid [X Y [PREFIX]]")) return;
      // Reset for each grid, so a bare "grid" is centred on the board and does not inherit the
      // prefix of the grid before it.
      gx = gy = 0;
      m_grid_prefix.clear();
      // The arity range of 1 to 4 lets two words through, but an X without a Y has no meaning, so
      // that case is refused by hand.
      if (w.size() == 2) {
        Fail(line, "write \"grid [X Y [PREFIX]]\"");
        return;
      }
      if (w.size() >= 3 && !(number(1, gx) && number(2, gy))) return;
      if (w.size() == 4) m_grid_prefix = w[3];
      in_grid = true;
      grid_line = line;
      rows.clear();
      row_lines.clear();
    } else if (what == "cell" || what == "spawn") {
      float x = 0, y = 0;
      if (what == "cell" ? !arity(4, 5, "cell NAME X Y [MARKS]") : !arity(4, 4, "spawn NAME X Y")) return;
      if (!number(2, x) || !number(3, y)) return;
      formats::LevelCell c;
      c.x = x;
      c.y = y;
      // Type 1 marks a spawn cell, which feeds a move line and is never played; the rest of the
      // code treats every other type as played.
      c.type = what == "spawn" ? 1 : 0;
      if (w.size() == 5 && !Marks(w[4], c, line)) return;
      AddCell(w[1], c, line);
    } else if (what == "mark") {
      if (!arity(3, 3, "mark NAME MARKS")) return;
      const int i = CellIndex(w[1], line);
      if (i < 0) return;
      formats::LevelCell& c = m_out.level.cells[static_cast<size_t>(i)];
      // Marks are refused here because a spawn cell only brings chips in: the checker lets it
      // neither lie on a link nor be fed.
      if (c.type == 1) {
        Fail(line, "\"" + w[1] + "\" is a spawn cell and takes no marks");
        return;
      }
      Marks(w[2], c, line);
    } else if (what == "connect") {
      if (w.size() < 3) {
        Fail(line, "write \"connect A B [path] [curve AX AY BX BY]\"");
        return;
      }
      // Both names are looked up before the options are read, so two unknown cells give two
      // errors; the connection itself waits for the test at the end.
      const int a = CellIndex(w[1], line), b = CellIndex(w[2], line);
      int flag = 0;
      float control[4] = {0, 0, 0, 0};
      for (size_t i = 3; i < w.size(); ++i) {
        if (w[i] == "path") {
          // Flag 1 makes a connection that chips travel along but that does not count as a
          // possible swap; without "path" the flag stays 0.
          flag = 1;
        } else if (w[i] == "curve" && i + 4 < w.size()) {
          for (int k = 0; k < 4; ++k)
            if (!number(i + 1 + static_cast<size_t>(k), control[k])) return;
          // Steps over the four numbers just read; the loop's own increment then passes the word
          // "curve".
          i += 4;
        } else {
          Fail(line, "write \"connect A B [path] [curve AX AY BX BY]\"");
          return;
        }
      }
      if (a >= 0 && b >= 0) Connect(a, b, flag, control, line);
    } else if (what == "line" || what == "link") {
      std::vector<uint32_t> list;
      for (size_t i = 1; i < w.size(); ++i) {
        const int c = CellIndex(w[i], line);
        if (c < 0) return;
        list.push_back(static_cast<uint32_t>(c));
      }
      if (what == "line") AddMoveLine(list, line);
      else AddLink(list, line);
    } else if (what == "ring") {
      int r0, c0, r1, c1;
      if (!arity(5, 6, "ring R0 C0 R1 C1 [PREFIX]")) return;
      const std::string prefix = w.size() == 6 ? w[5] : "";
      if (!ParseCount(w[1], r0) || !ParseCount(w[2], c0) || !ParseCount(w[3], r1) || !ParseCount(w[4], c1) ||
          r1 <= r0 || c1 <= c0) {
        Fail(line, "a ring spans rows R0 < R1 and columns C0 < C1 of the grid");
        return;
      }
      // Walks the border clockwise, each side leaving its last corner to the next side, so no cell
      // comes twice. "ring 0 0 2 2" gives r0c0 r0c1, r0c2 r1c2, r2c2 r2c1, r2c0 r1c0: eight cells.
      // The cells must exist already, and a hole on the border is an error.
      std::vector<uint32_t> list;
      auto add = [&](int r, int c) {
        const int i = CellIndex(prefix + "r" + std::to_string(r) + "c" + std::to_string(c), line);
        if (i >= 0) list.push_back(static_cast<uint32_t>(i));
        return i >= 0;
      };
      for (int c = c0; c < c1; ++c)
        if (!add(r0, c)) return;
      for (int r = r0; r < r1; ++r)
        if (!add(r, c1)) return;
      for (int c = c1; c > c0; --c)
        if (!add(r1, c)) return;
      for (int r = r1; r > r0; --r)
        if (!add(r, c0)) return;
      // Repeating the first cell is how a link says that it is closed; the checker tests front
      // against back to recognise it. The ring above thus becomes nine entries for eight cells.
      list.push_back(list.front());
      AddLink(list, line);
    } else if (what == "circle") {
      int n = 0;
      float radius = 0, x = 0, y = 0;
      // Five words would be a centre with an X but no Y. They pass the arity test, so they need an
      // error of their own, while other wrong counts have been reported by then.
      if (!arity(4, 6, "circle NAME N RADIUS [X Y]") || w.size() == 5) {
        if (w.size() == 5) Fail(line, "write \"circle NAME N RADIUS [X Y]\"");
        return;
      }
      if (!ParseCount(w[2], n) || n < 3 || n > 64) {
        Fail(line, "a circle has 3 to 64 cells");
        return;
      }
      if (!number(3, radius) || (w.size() == 6 && !(number(4, x) && number(5, y)))) return;
      Circle(w[1], n, radius, x, y, line);
    } else if (what == "path") {
      if (arity(2, 2, "path FORM")) {
        m_out.level.path_form = w[1];
        m_out.path_line = line;
      }
    } else if (what == "end") {
      Fail(line, "\"end\" without a grid");
    } else {
      Fail(line, "unknown directive \"" + what +
                     "\" (pitch, fall, grid, cell, spawn, mark, connect, line, link, ring, circle, path)");
    }
  }

  // Adds the marks of one token to a cell that may already carry some. A key, colour or bomb is
  // accepted only while its field is still 0, so "kd" fails, and so does a "mark" directive giving
  // "d" to a cell that has "k". Ice and tough are plain switches and may be repeated.
  bool Marks(const std::string& token, formats::LevelCell& c, int line) {
    if (token == ".") return true;
    for (char m : token) {
      switch (m) {
        case 'k':
        case 'd':
          if (c.key != 0) return Bad(token, "one key", line);
          c.key = m == 'k' ? 1 : 2;
          break;
        case 'i': c.ice = 1; break;
        case 't': c.tough = 1; break;
        case 's':
        case '1':
        case '2':
        case '3':
        case '4':
          if (c.colour != 0) return Bad(token, "one colour or stone", line);
          // Stone shares the field with the colours, as 9 next to 1 to 4, which is why a cell
          // cannot have both.
          c.colour = m == 's' ? 9 : m - '0';
          break;
        case 'x':
        case '+':
        case '*':
          if (c.bomb != 0) return Bad(token, "one bomb", line);
          c.bomb = m == 'x' ? 1 : m == '+' ? 2 : 3;
          break;
        default:
          Fail(line, "unknown mark \"" + std::string(1, m) + "\" in \"" + token + "\" (. k d i t s 1-4 x + *)");
          return false;
      }
    }
    return true;
  }

  // Returns false in every case so that Marks can report and leave in one statement.
  bool Bad(const std::string& token, const char* what, int line) {
    Fail(line, "\"" + token + "\" gives a cell more than " + what);
    return false;
  }

  // Coordinates arrive relative to the board's centre and are moved to their final place here, so
  // callers must not add the centre themselves. Returns the new index, or -1 for a name already
  // taken. Cells are only ever appended, which keeps every index handed out earlier valid.
  int AddCell(const std::string& name, formats::LevelCell c, int line) {
    if (m_index.count(name)) {
      Fail(line, "a second cell \"" + name + "\"");
      return -1;
    }
    const int index = static_cast<int>(m_out.level.cells.size());
    m_index[name] = index;
    c.x += kBoardCentreX;
    c.y += kBoardCentreY;
    m_out.level.cells.push_back(c);
    // The three lists grow together: the checker uses one cell index for the cell, its line and
    // its name.
    m_out.cell_lines.push_back(line);
    m_out.cell_names.push_back(name);
    return index;
  }

  // Reports an unknown name itself; callers only have to stop on -1.
  int CellIndex(const std::string& name, int line) {
    auto found = m_index.find(name);
    if (found != m_index.end()) return found->second;
    Fail(line, "no cell \"" + name + "\"");
    return -1;
  }

  // The control values come as AX AY BX BY and are offsets from the two cells, so four zeros give
  // a straight connection. The indexes must be valid, since neither is tested here.
  void Connect(int a, int b, int flag, const float control[4], int line) {
    formats::LevelConnection c;
    c.a = a;
    c.b = b;
    c.control_a[0] = control[0];
    c.control_a[1] = control[1];
    c.control_b[0] = control[2];
    c.control_b[1] = control[3];
    c.flag = flag;
    m_out.level.connections.push_back(c);
    m_out.connection_lines.push_back(line);
  }

  void AddMoveLine(const std::vector<uint32_t>& list, int line) {
    m_out.level.move_lines.push_back(list);
    m_out.move_line_lines.push_back(line);
  }

  void AddLink(const std::vector<uint32_t>& list, int line) {
    m_out.level.links.push_back(list);
    m_out.link_lines.push_back(line);
  }

  // Expands a finished grid into cells, connections between neighbours, links along rows and
  // columns and, unless "fall" is "none", spawn cells with a move line down each column. Row r and
  // column c give the name "r0c0" after the prefix, so a second grid in the same level needs a
  // prefix of its own.
  void Grid(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& lines, float x0, float y0,
            int line) {
    if (rows.empty()) {
      Fail(line, "the grid has no rows");
      return;
    }
    const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
    // Checked before any cell is made, because the column count is taken from the first row and
    // the loops below index every row by it.
    for (size_t r = 0; r < rows.size(); ++r)
      if (static_cast<int>(rows[r].size()) != width) {
        Fail(lines[r], "every row of the grid has " + std::to_string(width) + " columns");
        return;
      }
    // Cell indexes by row and column; -1 stands for a hole, and also for a cell whose marks or
    // name were refused.
    std::vector<std::vector<int>> at(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width), -1));
    auto name = [&](int r, int c) { return m_grid_prefix + "r" + std::to_string(r) + "c" + std::to_string(c); };
    // Centres the grid on its X and Y, with y growing upwards so that row 0 is on top. With a
    // pitch of 62, three columns lie at -62, 0 and 62 and two rows at 31 and -31.
    auto x_of = [&](int c) { return x0 + (static_cast<float>(c) - (width - 1) / 2.0f) * m_pitch; };
    auto y_of = [&](int r) { return y0 + ((height - 1) / 2.0f - static_cast<float>(r)) * m_pitch; };
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        const std::string& token = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
        if (token == "-") continue;
        formats::LevelCell cell;
        cell.x = x_of(c);
        cell.y = y_of(r);
        if (!Marks(token, cell, lines[static_cast<size_t>(r)])) continue;
        at[static_cast<size_t>(r)][static_cast<size_t>(c)] = AddCell(name(r, c), cell, lines[static_cast<size_t>(r)]);
      }
    // Positions outside the grid answer -1 like holes, so the loops below can look past an edge
    // without a special case.
    auto cell = [&](int r, int c) {
      return r >= 0 && c >= 0 && r < height && c < width ? at[static_cast<size_t>(r)][static_cast<size_t>(c)] : -1;
    };
    const float straight[4] = {0, 0, 0, 0};
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        if (cell(r, c) < 0) continue;
        // Each cell looks only right and down, so every pair of neighbours is joined once. These
        // connections have flag 0 and are the ones that allow swaps.
        if (cell(r, c + 1) >= 0) Connect(cell(r, c), cell(r, c + 1), 0, straight, lines[static_cast<size_t>(r)]);
        if (cell(r + 1, c) >= 0) Connect(cell(r, c), cell(r + 1, c), 0, straight, lines[static_cast<size_t>(r)]);
      }
    // Links along the runs of three or more: shorter runs can never match.
    auto runs = [&](bool rows_first) {
      const int outer = rows_first ? height : width, inner = rows_first ? width : height;
      for (int o = 0; o < outer; ++o) {
        std::vector<uint32_t> run;
        // Goes one step past the end on purpose: the extra -1 closes a run that reaches the edge,
        // just as a hole would.
        for (int i = 0; i <= inner; ++i) {
          const int index = i < inner ? (rows_first ? cell(o, i) : cell(i, o)) : -1;
          if (index >= 0) {
            run.push_back(static_cast<uint32_t>(index));
            continue;
          }
          // A link along a row is reported at that row's line; a column has no single line, so its
          // link takes the line of "grid".
          if (run.size() >= 3) AddLink(run, rows_first ? lines[static_cast<size_t>(o)] : line);
          run.clear();
        }
      }
    };
    runs(true);
    runs(false);
    // The grid's cells are then fed by nothing, and the source has to add its own "line"
    // directives: the checker refuses a played cell that no move line reaches.
    if (m_fall == "none") return;
    // Builds the move lines from top to bottom. For a column of cell, hole, cell, "spawn" gives
    // two lines, each with its own spawn cell, while "bridge" gives one line of spawn, first cell
    // and third cell, with an extra connection over the hole.
    for (int c = 0; c < width; ++c) {
      std::vector<uint32_t> fed;
      int last_row = -1;
      for (int r = 0; r < height; ++r) {
        const int index = cell(r, c);
        if (index < 0) {
          // "spawn": a hole ends the run; the next run gets a spawn cell of its own.
          if (m_fall == "spawn" && fed.size() > 1) AddMoveLine(fed, line);
          if (m_fall == "spawn") fed.clear();
          continue;
        }
        // The first cell of a run gets its spawn cell one pitch above it. For r0c0 that is
        // "sr0c0"; after a hole it takes the place of the hole itself.
        if (fed.empty()) {
          formats::LevelCell spawn;
          spawn.type = 1;
          spawn.x = x_of(c);
          spawn.y = y_of(r) + m_pitch;
          const int s = AddCell("s" + name(r, c), spawn, line);
          if (s < 0) return;
          // Flag 1, as chips only pass along here. Cells directly below each other need nothing
          // more, since the neighbour loop has joined them already.
          Connect(s, index, 1, straight, line);
          fed.push_back(static_cast<uint32_t>(s));
        } else if (r != last_row + 1) {
          // "bridge": the chips pass the hole on a path of their own.
          Connect(cell(last_row, c), index, 1, straight, line);
        }
        fed.push_back(static_cast<uint32_t>(index));
        last_row = r;
      }
      if (fed.size() > 1) AddMoveLine(fed, line);
    }
  }

  // Places the cells clockwise from the top, names them from NAME0 on, joins each to the next by a
  // curve and puts them all on one closed link. It makes no spawn cell and no move line, so the
  // source must feed the circle with "spawn", "connect" and "line".
  void Circle(const std::string& name, int n, float radius, float x, float y, int line) {
    // With four cells the step is 90 degrees, and a radius of 100 gives a reach of 4/3 x tan(22.5
    // degrees) x 100, about 55.2. The first curve then leaves the top cell by (55.2, 0) and meets
    // the right one from (0, 55.2).
    const float step = 2.0f * kPi / static_cast<float>(n);
    // The control length that makes a cubic curve follow an arc of the circle.
    const float reach = 4.0f / 3.0f * std::tan(step / 4.0f) * radius;
    std::vector<int> cells;
    for (int k = 0; k < n; ++k) {
      const float a = kPi / 2.0f - step * static_cast<float>(k);
      formats::LevelCell c;
      c.x = x + radius * std::cos(a);
      c.y = y + radius * std::sin(a);
      cells.push_back(AddCell(name + std::to_string(k), c, line));
      if (cells.back() < 0) return;
    }
    std::vector<uint32_t> loop;
    for (int k = 0; k < n; ++k) {
      const float a = kPi / 2.0f - step * static_cast<float>(k), b = a - step;
      // Clockwise tangents: forward at A, back towards A at B.
      const float control[4] = {reach * std::sin(a), -reach * std::cos(a), -reach * std::sin(b), reach * std::cos(b)};
      // The modulo joins the last cell back to the first, which the closing entry of the link
      // relies on.
      Connect(cells[static_cast<size_t>(k)], cells[static_cast<size_t>((k + 1) % n)], 0, control, line);
      loop.push_back(static_cast<uint32_t>(cells[static_cast<size_t>(k)]));
    }
    loop.push_back(loop.front());
    AddLink(loop, line);
  }

  const std::string& m_file;
  const std::string& m_name;
  LevelSource& m_out;
  Diagnostics& m_d;
  std::map<std::string, int> m_index;
  float m_pitch = 62.0f;
  std::string m_fall = "spawn";
  std::string m_grid_prefix;
  bool m_ok = true;
};

// Works in two stages. The first tests each connection, move line and link by itself and notes
// which cells are fed, linked and swappable; the second judges the level as a whole from those
// notes. Connections come first because both kinds of list are checked against the joined pairs.
class Checker {
 public:
  Checker(const LevelSource& level, Diagnostics& d) : m_l(level), m_d(d) {}

  bool Run() {
    const auto& cells = m_l.level.cells;
    const int n = static_cast<int>(cells.size());
    for (size_t i = 0; i < m_l.level.connections.size(); ++i) {
      const formats::LevelConnection& c = m_l.level.connections[i];
      const int line = LineOf(m_l.connection_lines, i);
      if (!InRange(c.a) || !InRange(c.b)) {
        Fail(line, "level-index",
             "connection " + std::to_string(i) + " joins cells " + std::to_string(c.a) + " and " + std::to_string(c.b) +
                 " of " + std::to_string(n));
        // A bad index must not go on to Played or Swappable, which index the cells without a test.
        continue;
      }
      if (c.a == c.b) Fail(line, "level-connection", "connection " + std::to_string(i) + " joins a cell to itself");
      if (c.flag != 0 && c.flag != 1)
        Fail(line, "level-connection", "connection " + std::to_string(i) + " has the flag " + std::to_string(c.flag));
      m_connected.insert(PairOf(c.a, c.b));
      // One plain connection between two played cells, neither with ice nor stone, is enough for
      // the level to count as having a swap. It is not tested whether that swap would make a
      // match.
      if (c.flag == 0 && Played(c.a) && Played(c.b) && Swappable(c.a) && Swappable(c.b)) m_swaps = true;
    }
    std::vector<bool> fed(static_cast<size_t>(n), false), linked(static_cast<size_t>(n), false);
    for (size_t i = 0; i < m_l.level.move_lines.size(); ++i) {
      const std::vector<uint32_t>& list = m_l.level.move_lines[i];
      const int line = LineOf(m_l.move_line_lines, i);
      const std::string what = "move line " + std::to_string(i);
      if (list.size() < 2) {
        Fail(line, "level-move-line", what + " has " + std::to_string(list.size()) + " cells; it needs two or more");
        continue;
      }
      // Guards the subscripts below; a list with a bad index is dropped after its first error.
      if (!Indexes(list, line, what)) continue;
      if (cells[list[0]].type != 1)
        Fail(line, "level-move-line",
             what + " starts at \"" + Name(list[0]) + "\", which is played; it starts at a spawn cell");
      for (size_t k = 1; k < list.size(); ++k) {
        if (!Played(static_cast<int>(list[k])))
          Fail(line, "level-move-line", what + " runs through the spawn cell \"" + Name(list[k]) + "\"");
        // The first entry is the spawn cell and is left out, so only cells that receive chips
        // count as fed.
        fed[list[k]] = true;
      }
      Joined(list, line, what);
    }
    for (size_t i = 0; i < m_l.level.links.size(); ++i) {
      const std::vector<uint32_t>& list = m_l.level.links[i];
      const int line = LineOf(m_l.link_lines, i);
      const std::string what = "link " + std::to_string(i);
      if (!Indexes(list, line, what)) continue;
      // A closed link repeats its first cell at the end. That copy is not counted: a list of four
      // entries such as a b c a has three distinct cells, just enough for a match.
      const bool closed = list.size() > 1 && list.front() == list.back();
      const size_t distinct = closed ? list.size() - 1 : list.size();
      if (distinct < 3) {
        Fail(line, "level-link", what + " has " + std::to_string(distinct) + " cells; a match needs three");
        continue;
      }
      std::set<uint32_t> seen;
      for (size_t k = 0; k < distinct; ++k) {
        if (!seen.insert(list[k]).second) Fail(line, "level-link", what + " holds \"" + Name(list[k]) + "\" twice");
        if (!Played(static_cast<int>(list[k])))
          Fail(line, "level-link", what + " holds the spawn cell \"" + Name(list[k]) + "\", which never matches");
        linked[list[k]] = true;
      }
      Joined(list, line, what);
    }
    // The notes on fed and linked cells are incomplete once a list has been skipped, so the rules
    // below would report faults that only follow from the first ones.
    if (!m_ok) return false;
    for (int i = 0; i < n; ++i) {
      if (!Played(i)) continue;
      const int line = LineOf(m_l.cell_lines, static_cast<size_t>(i));
      if (!fed[static_cast<size_t>(i)])
        Fail(line, "level-fed",
             "no move line feeds \"" + Name(static_cast<uint32_t>(i)) + "\"; once cleared it stays empty");
      // Holds for both kinds of key, "k" and "d".
      if (cells[static_cast<size_t>(i)].key != 0 && !linked[static_cast<size_t>(i)])
        Fail(line, "level-goal",
             "the key of \"" + Name(static_cast<uint32_t>(i)) + "\" lies on no link and can never be collected");
    }
    if (!m_swaps) Fail(0, "level-swap", "no two neighbours without ice or stone can swap");
    Geometry();
    return m_ok;
  }

 private:
  void Fail(int line, const std::string& rule, const std::string& message) {
    m_d.Error(m_l.file, line, rule, "level \"" + m_l.name + "\": " + message);
    m_ok = false;
  }
  // Gives 0 when no line was recorded for an item, so a level without source lines can still be
  // checked.
  static int LineOf(const std::vector<int>& lines, size_t i) { return i < lines.size() ? lines[i] : 0; }
  // Takes 64 bits so that both the signed ends of a connection and the unsigned entries of a list
  // fit without wrapping; a negative index stays negative and a huge one stays huge.
  bool InRange(int64_t i) const { return i >= 0 && i < static_cast<int64_t>(m_l.level.cells.size()); }
  bool Played(int i) const { return m_l.level.cells[static_cast<size_t>(i)].type != 1; }
  bool Swappable(int i) const {
    const formats::LevelCell& c = m_l.level.cells[static_cast<size_t>(i)];
    return c.ice == 0 && c.colour != 9;
  }
  std::string Name(uint32_t i) const {
    return i < m_l.cell_names.size() ? m_l.cell_names[i] : "cell " + std::to_string(i);
  }
  bool Indexes(const std::vector<uint32_t>& list, int line, const std::string& what) {
    for (uint32_t i : list)
      if (!InRange(i)) {
        Fail(line, "level-index",
             what + " names cell " + std::to_string(i) + " of " + std::to_string(m_l.level.cells.size()));
        return false;
      }
    return true;
  }
  // Every two cells in a row must share a connection, in either direction and with either flag.
  // The repeated cell of a closed link makes the closing step part of this test. The list must
  // have passed Indexes.
  void Joined(const std::vector<uint32_t>& list, int line, const std::string& what) {
    for (size_t k = 0; k + 1 < list.size(); ++k)
      if (!m_connected.count(PairOf(static_cast<int>(list[k]), static_cast<int>(list[k + 1]))))
        Fail(line, "level-connection",
             what + ": no connection joins \"" + Name(list[k]) + "\" and \"" + Name(list[k + 1]) + "\"");
  }
  // Spawn cells are left out of both tests: they may lie beyond the board's room or close to other
  // cells.
  void Geometry() {
    const auto& cells = m_l.level.cells;
    // Starts inside out so that the first played cell sets all four bounds. With no played cell
    // the span stays negative and passes the size test.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!Played(static_cast<int>(i))) continue;
      x0 = std::min(x0, cells[i].x);
      x1 = std::max(x1, cells[i].x);
      y0 = std::min(y0, cells[i].y);
      y1 = std::max(y1, cells[i].y);
      // Looks only at earlier cells, so each pair is measured once and reported at the line of the
      // later cell.
      for (size_t j = 0; j < i; ++j) {
        if (!Played(static_cast<int>(j))) continue;
        if (std::hypot(cells[i].x - cells[j].x, cells[i].y - cells[j].y) < kCellSpacing)
          Fail(LineOf(m_l.cell_lines, i), "level-geometry",
               "\"" + Name(static_cast<uint32_t>(i)) + "\" and \"" + Name(static_cast<uint32_t>(j)) +
                   "\" overlap; cells stand 40 pixels apart or more");
      }
    }
    if (x1 - x0 > kBoardWidth || y1 - y0 > kBoardHeight)
      Fail(0, "level-geometry",
           "the cells span " + std::to_string(static_cast<int>(x1 - x0)) + " x " +
               std::to_string(static_cast<int>(y1 - y0)) + " pixels; the board has room for " +
               std::to_string(static_cast<int>(kBoardWidth)) + " x " + std::to_string(static_cast<int>(kBoardHeight)));
  }

  // Held by reference, so the level must outlive the checker.
  const LevelSource& m_l;
  Diagnostics& m_d;
  std::set<std::pair<int, int>> m_connected;
  bool m_swaps = false;
  bool m_ok = true;
};
}  // namespace

// Counts the cells marked "k" only; those marked "d" hold the value 2 and are left out.
int LevelSource::KeyCells() const {
  int n = 0;
  for (const formats::LevelCell& c : level.cells) n += c.key == 1 ? 1 : 0;
  return n;
}

// Starts from an empty LevelSource, so nothing of an earlier level remains. On false the output
// holds whatever was read despite the errors and should not be encoded.
bool ReadLevelSource(const std::string& text, const std::string& file, const std::string& name, LevelSource& out,
                     Diagnostics& d) {
  out = LevelSource();
  out.name = name;
  out.file = file;
  out.level.version = kLevelVersion;
  Parser parser(file, name, out, d);
  return parser.Run(text);
}

bool CheckLevel(const LevelSource& level, Diagnostics& d) { return Checker(level, d).Run(); }

// Passes on the level alone; the names and source lines kept beside it serve the diagnostics and
// take no part in the encoding.
std::string EncodeLevelSource(const LevelSource& level) { return formats::EncodeLevel(level.level); }

// Checks what a single level cannot know: that the form drawing its path exists, that each named
// stage has a level, and that the stage can be won. The map points into the set, which stays
// unchanged for the whole call.
void CheckLevelsInContent(const ContentSet& set, Diagnostics& d) {
  std::map<std::string, const LevelSource*> levels;
  for (const LevelSource& level : set.levels) {
    levels[level.name] = &level;
    if (!level.level.path_form.empty() && !set.resources.count({"form", level.level.path_form}))
      d.Error(level.file, level.path_line, "missing-name",
              "level \"" + level.name + "\": no form \"" + level.level.path_form + "\" draws its path");
  }
  const std::string stages_file = "data/game_config/stages.xml";
  auto stages = set.documents.find(stages_file);
  // Without a stages document there is nothing to compare, and that is not an error here.
  if (stages == set.documents.end()) return;
  for (const SourceElement& location : stages->second.children)
    for (const SourceElement& stage : location.children) {
      if (!stage.Has("name")) continue;
      // Levels are registered under the folder and a backslash: a stage "a1" looks for the level
      // "levels\a1".
      const std::string name = "levels\\" + stage.Get("name");
      auto level = levels.find(name);
      if (level == levels.end()) {
        d.Error(stages_file, stage.LineOf("name"), "missing-name",
                "the stage \"" + stage.Get("name") + "\" plays the level \"" + name + "\", which no source makes");
        continue;
      }
      // A stage needs a positive keys_count or a level with at least one "k" cell. A missing count
      // reads as 0, and so does text that atoi cannot read.
      if (std::atoi(stage.Get("keys_count", "0").c_str()) <= 0 && level->second->KeyCells() == 0)
        d.Error(stages_file, stage.LineOf("keys_count"), "level-goal",
                "the stage \"" + stage.Get("name") + "\" can never be won: its keys_count is 0 and the level \"" +
                    name + "\" has no key cells");
    }
}

}  // namespace content
