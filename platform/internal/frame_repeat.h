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
  // ends): the record is drawn now and the frame goes on drawn as usual.
  void Flush();
  // Something touches a target's pixels or the display's state (a lock, a copy, a readback,
  // another render target, a loss or restore, a mode change): as Flush, and the frame is
  // presented whatever it hashes.
  void Disturb();

  // At a present of source (source_rect, dest_client as the present has them) into
  // window. True when the frame repeats the picture on screen: nothing is to be drawn or
  // swapped. Otherwise the record, if any, has been drawn; the caller presents and then
  // calls Presented.
  bool Repeats(Surface& source, const RECT* source_rect, const RECT* dest_client, SDL_Window* window, bool paced);
  // After a present that was not a repeat: ok, whether it succeeded; paced, as for Repeats.
  void Presented(bool ok, bool paced);

 private:
  struct Op;
  // A frame's calls; the vectors keep their capacity from frame to frame.
  struct Record {
    std::vector<Op> ops;
    std::vector<DeviceState> states;
    std::vector<uint8_t> vertices;
    std::vector<WORD> indices;
    std::vector<D3DRECT> rects;
    void Clear();
  };
  struct Op {
    bool clear;
    uint32_t state;  // index into m_states
    // Clear
    DWORD count, flags, stencil;
    D3DCOLOR color;
    float z;
    size_t rects_at;
    // Draw
    D3DPRIMITIVETYPE type;
    VertexLayout layout;
    size_t vertices_at;
    DWORD vertex_count;
    size_t indices_at;
    DWORD index_count;
  };

  void Fold(const void* bytes, size_t size);
  void Fold(uint64_t value);
  void NoteTarget(const Surface* target);
  uint32_t Snapshot(const DeviceState& state);
  void Replay(const Record& record);
  void StartFrame(bool paced);

  bool m_hashing = false;
  bool m_recording = false;
  uint64_t m_hash = 0;
  bool m_clean = true;                // nothing disqualified the frame
  const Surface* m_target = nullptr;  // the one target the frame drew into
  uint64_t m_last_hash = 0;           // of the last qualifying presented frame
  int m_repeats = 0;                  // qualifying presented frames in a row that hashed alike
  int m_changes = 0;                  // qualifying presented frames in a row that changed
  unsigned m_damage = 0;              // WindowDamage() at the last present

  Record m_record;  // the frame's, while recording
  Record m_held;    // a frame left out whose picture the back buffer may lack
  bool m_holding = false;
  std::vector<uint8_t> m_colour_scratch;
};

}  // namespace platform::ddraw
