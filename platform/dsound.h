// DirectSound-shaped sound output: a device object, a primary buffer and secondary
// buffers that the layer mixes into one SDL2 audio stream (44.1 kHz, stereo, 16-bit).
//
// Secondary buffers are rings of 16-bit PCM at 44100 Hz (mono or stereo). While a buffer
// plays, its play cursor advances as the audio device consumes mixed audio; it never moves
// anywhere else. Lock hands out memory of the layer's own, copied back into the ring under
// the mixer's lock by Unlock, so writing a locked region never races the audio thread.
#pragma once

#include "platform/win32_types.h"

#pragma pack(push, 1)
// PCM format description; 18 bytes plus cbSize extra bytes, as stored in RIFF files.
typedef struct tWAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
static_assert(sizeof(WAVEFORMATEX) == 18);

#define WAVE_FORMAT_PCM 1

typedef const GUID* LPCGUID;

// Buffer description. The layout is the one with guid3DAlgorithm; dwSize may be
// sizeof(DSBUFFERDESC) or 36, the size this layout has with 32-bit pointers.
typedef struct _DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;
#define DSBUFFERDESC_SIZE_32BIT 36u

typedef struct _DSBCAPS {
  DWORD dwSize;  // must be sizeof(DSBCAPS), 20
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
} DSBCAPS, *LPDSBCAPS;
static_assert(sizeof(DSBCAPS) == 20);

// Buffer capabilities.
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_GLOBALFOCUS 0x00008000u          // accepted; every buffer stays audible without focus
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u  // accepted; play cursors are always exact

// Cooperative levels.
#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

#define DSBPLAY_LOOPING 0x00000001u

#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u

#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0

#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu

#define DS_OK S_OK
#define PLATFORM_DSERR(code) PLATFORM_HRESULT(0x88780000u | (code))
#define DSERR_ALLOCATED PLATFORM_DSERR(10u)
#define DSERR_CONTROLUNAVAIL PLATFORM_DSERR(30u)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL PLATFORM_DSERR(50u)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED PLATFORM_DSERR(70u)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT PLATFORM_DSERR(100u)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER PLATFORM_DSERR(120u)
#define DSERR_BUFFERLOST PLATFORM_DSERR(150u)
#define DSERR_UNINITIALIZED PLATFORM_DSERR(170u)
#define DSERR_NOAGGREGATION PLATFORM_HRESULT(0x80040110u)

struct IDirectSoundBuffer {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
  virtual HRESULT GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) = 0;
  virtual HRESULT GetVolume(LPLONG volume) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  // Locks `bytes` bytes from `offset`; when the range runs past the ring's end the rest
  // comes back as a second region starting at offset 0.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD new_position) = 0;
  // Only the primary buffer takes a format; secondary buffers keep theirs (DSERR_INVALIDCALL).
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;  // hundredths of a decibel, -10000..0
  virtual HRESULT Stop() = 0;                  // keeps the play cursor
  virtual HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound {
  virtual ULONG AddRef() = 0;
  // The last release closes the audio device; buffers still held go silent.
  virtual ULONG Release() = 0;
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD level) = 0;

 protected:
  virtual ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

// Only the default device (a null GUID) exists.
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, void* outer);
