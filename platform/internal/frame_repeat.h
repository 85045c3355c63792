// Frames that repeat the picture already on screen, as a driver with damage tracking sees
// them: an idle program redraws the same still picture at the display's rate, and under a
// software rasteriser every such frame costs whole cores. While presents are paced, each
// frame's clears and draws are folded into a hash with everything that decides their pixels,
// and after a presented frame the next frame's clears and draws are recorded instead of drawn
// (unless the picture keeps changing). At its present nothing is drawn or swapped when the
// frame hashed as the last presented one (the pacer still waits for the refresh); otherwise
// the record is drawn then, and presented as usual. Whatever needs the GL state or a target's
// pixels while a frame is recorded draws the record at once, and the frame goes on drawn as
// usual.
//
// A frame that differs from the picture on screen only in some draws is drawn again only
// where those draws fall, as a compositor-aware driver does with damage: the record keeps a
// hash and the place on the target of each op, the new frame's ops are lined up with the
// last presented frame's by their common beginning and end, and the record is drawn under
// a scissor around the ops in between, old and new. That needs the back buffer to hold the
// last presented picture (a buffer age of 1, or a store of the target's own); otherwise,
// or when a clear, the target or the present differs, or the damage covers much of the
// target, the whole frame is drawn. Inside the damage the same ops run in the same order
// with the same state, so the pixels are those of a whole redraw. Two records take turns
// as the frame's and the last presented one's: an op that hashes as the one at its place
// in the other keeps that one's bytes instead of copying its own.
//
// After a swap the window's back buffer may hold an older picture (swaps that exchange the
// buffers). Two swaps of one picture leave it there in either buffer; until then the record
// of a frame left out is held, and drawn before anything reads the back buffer or changes
// what the record uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/internal/d3d7_state.h"

struct SDL_Window;

namespace platform::ddraw {

// Moved on by each event that spoils what the window shows (an expose, a resize): a frame
// after one is presented whatever it hashes.
void NoteWindowDamage();
unsigned WindowDamage();

// A new identity for a surface group, never handed out twice in the process.
uint64_t NewSurfaceIdentity();

class FrameRepeat {
 public:
  // Whether this frame's clears and draws are folded into its hash: the last present was
  // paced. The device skips the folding when not.
  bool hashing() const { return m_hashing; }
  // Whether they are recorded (tested by the device before it draws).
  bool recording() const { return m_recording; }

  // Folding. state_hash: the hash of the device state's values (StateHash makes it).
  void FoldClear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil);
  void FoldDraw(const DeviceState& state, uint64_t state_hash, D3DPRIMITIVETYPE type, DWORD fvf,
                const uint8_t* vertices, size_t vertex_bytes, const WORD* indices, DWORD index_count);
  static uint64_t StateHash(const DeviceState& state);

  // Recording, in place of drawing (the target is prepared: bound and placed).
  void RecordClear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                   DWORD stencil);
  void RecordDraw(const DeviceState& state, D3DPRIMITIVETYPE type, const VertexLayout& layout, const uint8_t* vertices,
                  DWORD vertex_count, const WORD* indices, DWORD index_count);

  // Something needs what was drawn so far (a texture is about to change or go, a device
  // ends): the record is drawn now and the frame goes on drawn as usual; before the frame's
  // first clear or draw it goes on recorded.
  void Flush();
  // Something touches a target's pixels or the display's state (a lock, a copy, a readback,
  // another render target, a loss or restore, a mode change): as Flush, the frame goes on
  // drawn as usual even before its first call, and it is presented whatever it hashes.
  void Disturb();

  // At a present of source (source_rect, dest_client as the present has them) into
  // window. True when the frame repeats the picture on screen: nothing is to be drawn or
  // swapped. Otherwise the record, if any, has been drawn; the caller presents and then
  // calls Presented.
  bool Repeats(Surface& source, const RECT* source_rect, const RECT* dest_client, SDL_Window* window, bool paced);
  // After a present that was not a repeat: ok, whether it succeeded; paced, as for Repeats.
  void Presented(bool ok, bool paced);

 private:
  struct Op {
    bool clear;
    bool borrowed;      // its bytes are in the other record's slot at its place
    bool bounds_known;  // bounds is computed
    uint32_t state;     // index into the record's states
    uint64_t hash;      // of everything that decides its pixels
    RECT bounds;        // where it draws on the target, y from the top
    // Clear
    DWORD count, flags, stencil;
    D3DCOLOR color;
    float z;
    size_t rects_at;
    // Draw
    D3DPRIMITIVETYPE type;
    VertexLayout layout;
    DWORD vertex_count;
    DWORD index_count;
  };
  // A draw's vertex and index bytes, kept at the draw's place in the frame.
  struct Slot {
    std::vector<uint8_t> vertices;
    std::vector<WORD> indices;
  };
  // A frame's calls; the vectors keep their capacity from frame to frame.
  struct Record {
    std::vector<Op> ops;
    std::vector<DeviceState> states;
    std::vector<D3DRECT> rects;
    std::vector<Slot> slots;  // slot i holds op i's bytes unless it is borrowed
    const Surface* target = nullptr;
    uint64_t identity = 0;  // of the target's group
    uint64_t present = 0;   // the hash of its present's source, rectangles and drawable size
    void Clear();           // all but the slots, which the other record may use
  };

  void Fold(uint64_t value);
  void NoteTarget(const Surface* target);
  uint32_t Snapshot(const DeviceState& state);
  Record& Other(const Record& record);
  const Slot& SlotOf(const Record& record, size_t op);
  void Replay(const Record& record, const RECT* clip = nullptr);
  RECT Bounds(Record& record, size_t op);
  bool Damage(Surface& source, SDL_Window* window, RECT* damage);
  void StartFrame(bool paced);

  bool m_hashing = false;
  bool m_recording = false;
  uint64_t m_hash = 0;
  uint64_t m_op_hash = 0;             // of the op folded last
  bool m_clean = true;                // nothing disqualified the frame
  const Surface* m_target = nullptr;  // the one target the frame drew into
  uint64_t m_last_hash = 0;           // of the last qualifying presented frame
  int m_repeats = 0;                  // qualifying presented frames in a row that hashed alike
  int m_changes = 0;                  // qualifying presented frames in a row that changed
  unsigned m_damage = 0;              // WindowDamage() at the last present

  Record m_records[2];
  Record* m_record = &m_records[0];  // the frame's, while recording
  Record* m_last = &m_records[1];    // the last presented frame's, when m_last_valid
  bool m_last_valid = false;
  bool m_becomes_last = false;  // the present under way shows m_record's picture
  bool m_holding = false;       // m_last is a frame left out whose picture the back buffer may lack
  std::vector<uint8_t> m_colour_scratch;
};

}  // namespace platform::ddraw
