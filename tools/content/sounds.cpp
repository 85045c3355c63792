/*
 * Turns recipe elements into audio samples and hands them to the Ogg encoder. CheckSoundRecipe
 * walks an element and reports what it finds wrong; RenderSound expects a recipe that has passed
 * it, since it ignores the parse results. Rendering sums float samples into a Mixer: tones and
 * noise layers into a mono buffer for a sound, instrument notes into a looping stereo one for
 * music. One Random runs through a whole render, so the noise depends on the seed and on the order
 * of the layers, parts and notes. The summed buffer is scaled and softly limited by Normalise,
 * then EncodeOgg reads it frame by frame.
 */
#include "tools/content/sounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/formats/ogg.h"

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 32000;

// The fallback applies only when the key is absent. Present text goes through strtof, which gives
// 0 for text with no leading number and ignores anything after one.
float Number(const SourceElement& e, const std::string& key, float fallback) {
  return e.Has(key) ? std::strtof(e.Get(key).c_str(), nullptr) : fallback;
}

// Stricter than Number: the whole text must be consumed and the value finite, so "2x", "inf" and
// "" fail. out is overwritten even on failure.
bool ParseNumber(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// "A4" = 440 Hz; sharps with '#', flats with 'b'.
bool NoteFrequency(const std::string& note, float& hz) {
  // Semitones from the A of the same octave. Octaves start at C, so C to G lie below A and only B
  // above it: "C5" is -9 + 12 = 3 semitones over A4, about 523 Hz.
  static const std::map<char, int> kSteps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
  if (note.size() < 2) return false;
  auto step = kSteps.find(note[0]);
  if (step == kSteps.end()) return false;
  int semis = step->second;
  size_t i = 1;
  if (note[i] == '#') ++semis, ++i;
  else if (note[i] == 'b') --semis, ++i;
  // Exactly one octave digit must end the name, so "A", "A#" and "A10" are refused.
  if (i >= note.size() || !std::isdigit(static_cast<unsigned char>(note[i])) || i + 1 != note.size()) return false;
  const int octave = note[i] - '0';
  hz = 440.0f * std::pow(2.0f, static_cast<float>(semis + (octave - 4) * 12) / 12.0f);
  return true;
}

struct Note {
  std::vector<float> hz;  // empty for a rest
  float beats = 1;
};

// "C4:1 E4+G4:2 -:1"; false with the bad token.
bool ParseNotes(const std::string& text, std::vector<Note>& out, std::string& bad) {
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    Note n;
    std::string pitch = token;
    const size_t colon = token.find(':');
    if (colon != std::string::npos) {
      pitch = token.substr(0, colon);
      // Beats must be above zero because the repeat loop in RenderSound advances by them.
      if (!ParseNumber(token.substr(colon + 1), n.beats) || n.beats <= 0) {
        bad = token;
        return false;
      }
    }
    // A "-" skips pitch parsing, which leaves hz empty: the note takes up its time but nothing is
    // mixed. With '+' each pitch of the chord lands in the same note.
    if (pitch != "-") {
      std::istringstream parts(pitch);
      std::string one;
      while (std::getline(parts, one, '+')) {
        float hz = 0;
        if (!NoteFrequency(one, hz)) {
          bad = token;
          return false;
        }
        n.hz.push_back(hz);
      }
    }
    out.push_back(n);
  }
  return true;
}

// A small linear congruential generator, so a seed gives the same noise on each run. Seeds 0 and 1
// share one sequence.
class Random {
 public:
  explicit Random(uint32_t seed) : m_state(seed ? seed : 1) {}
  float Next() {
    m_state = m_state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 up to just under 2, shifted to
    // -1 up to just under 1.
    return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t m_state;
};

enum WaveKind { kSine, kTriangle, kSquare, kSaw };

WaveKind WaveOf(const std::string& name) {
  if (name == "triangle") return kTriangle;
  if (name == "square") return kSquare;
  if (name == "saw") return kSaw;
  return kSine;
}

float Wave(WaveKind kind, float phase) {
  const float s = std::sin(2 * kPi * phase);
  if (kind == kTriangle) {
    const float p = phase - std::floor(phase);
    return 4 * std::fabs(p - 0.5f) - 1;
  }
  if (kind == kSquare) return std::tanh(3.0f * s) * 0.8f;
  if (kind == kSaw) {
    float v = 0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * phase * h) / h;
    return v * 0.55f;
  }
  return s;
}

// Attack, then an exponential fall with time constant `decay`, and a short fade at the end.
float Envelope(float t, float length, float attack, float decay) {
  if (t < 0 || t >= length) return 0;
  // A zero attack skips the ramp and its division. The fall is counted from the end of the attack:
  // with attack 0.01 and decay 0.1, the level at 0.11 s is 1/e, about 0.37.
  float v = attack > 0 && t < attack ? t / attack : std::exp(-(t - attack) / std::max(decay, 0.001f));
  const float tail = length - t;
  // The exponential never reaches zero by itself, so the last 6 ms are pulled down linearly to
  // avoid a click at the cut.
  if (tail < 0.006f) v *= tail / 0.006f;
  return v;
}

// Adds into a mono or stereo buffer; with wrap the buffer is a loop.
class Mixer {
 public:
  Mixer(int rate, int channels, size_t frames, bool wrap)
      : rate(rate), channels(channels), m_wrap(wrap), m_frames(frames), m_data(frames * channels, 0.0f) {}
  void Add(long frame, float value, float pan) {
    // The second modulo brings negative frames into range too: in a loop of 100 frames, 105 lands
    // on 5 and -3 on 97. Without wrap, frames outside the buffer are dropped below.
    if (m_wrap) frame = static_cast<long>(((frame % static_cast<long>(m_frames)) + m_frames) % m_frames);
    if (frame < 0 || static_cast<size_t>(frame) >= m_frames) return;
    if (channels == 1) {
      m_data[frame] += value;
    } else {
      // Equal-power panning: the squares of the two gains add up to 1, so loudness holds as pan
      // moves. Centre gives about 0.71 on both sides, -1 gives left only.
      m_data[frame * 2] += value * std::sqrt(0.5f * (1 - pan));
      m_data[frame * 2 + 1] += value * std::sqrt(0.5f * (1 + pan));
    }
  }
  std::vector<float>& Data() { return m_data; }
  const int rate, channels;

 private:
  bool m_wrap;
  size_t m_frames;
  std::vector<float> m_data;
};

void Tone(Mixer& mix, const SourceElement& e) {
  const WaveKind wave = WaveOf(e.Get("wave", "sine"));
  const float f0 = Number(e, "freq", 440), f1 = Number(e, "to", f0);
  const float at = Number(e, "at", 0), length = Number(e, "length", 0.2f);
  const float attack = Number(e, "attack", 0.004f), decay = Number(e, "decay", length / 3);
  const float gain = Number(e, "gain", 0.5f), vibrato = Number(e, "vibrato", 0);
  const long start = std::lround(at * mix.rate), n = std::lround(length * mix.rate);
  float phase = 0;
  for (long i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / mix.rate;
    // The sweep is geometric, so it covers equal musical intervals in equal time: 880 to 440
    // passes about 622 at the halfway point. Both ends must be above zero.
    float f = f0 * std::pow(f1 / f0, t / length);
    if (vibrato > 0) f *= 1 + 0.012f * std::sin(2 * kPi * vibrato * t);
    // Phase is accumulated from the current frequency; computing it as f * t would bend the pitch
    // wrongly while f changes.
    phase += f / mix.rate;
    mix.Add(start + i, gain * Envelope(t, length, attack, decay) * Wave(wave, phase), 0);
  }
}

void NoiseLayer(Mixer& mix, const SourceElement& e, Random& random) {
  const std::string filter = e.Get("filter", "low");
  const float c0 = Number(e, "cutoff", 3000), c1 = Number(e, "to", c0);
  const float at = Number(e, "at", 0), length = Number(e, "length", 0.1f);
  const float attack = Number(e, "attack", 0.002f), decay = Number(e, "decay", length / 3);
  const float gain = Number(e, "gain", 0.3f);
  const long start = std::lround(at * mix.rate), n = std::lround(length * mix.rate);
  float low = 0, lower = 0;
  for (long i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / mix.rate;
    const float cutoff = c0 * std::pow(c1 / c0, t / length);
    // One-pole low-pass coefficient for this cutoff, recomputed per sample because the cutoff
    // sweeps. At 3000 Hz and 44100 frames a second k is about 0.35.
    const float k = 1 - std::exp(-2 * kPi * cutoff / mix.rate);
    const float x = random.Next();
    low += k * (x - low);
    lower += k * 0.25f * (low - lower);
    float v = low;
    // What the low-pass removed is the high band. The band is the gap between two low-passes, the
    // second slower at a quarter of k, doubled in level.
    if (filter == "high") v = x - low;
    else if (filter == "band") v = (low - lower) * 2;
    mix.Add(start + i, gain * Envelope(t, length, attack, decay) * v, 0);
  }
}

// One struck or held note of a music instrument.
void Instrument(Mixer& mix, const std::string& kind_name, float hz, long start, float length, float gain, float pan,
                Random& random) {
  enum Kind { kPluck, kBell, kMarimba, kPad, kBass, kFlute, kKick, kSnare, kHat } kind = kPluck;
  static const std::map<std::string, Kind> kKinds = {{"pluck", kPluck}, {"bell", kBell},   {"marimba", kMarimba},
                                                     {"pad", kPad},     {"bass", kBass},   {"flute", kFlute},
                                                     {"kick", kKick},   {"snare", kSnare}, {"hat", kHat}};
  if (auto found = kKinds.find(kind_name); found != kKinds.end()) kind = found->second;
  // Extra time after the held length in which the note rings out. It may overlap later notes, and
  // near the loop's end the Mixer wraps it to the start.
  float tail = 0.6f;
  if (kind == kPad) tail = 0.5f;
  if (kind == kKick || kind == kSnare || kind == kHat) tail = 0.3f;
  const long n = std::lround((length + tail) * mix.rate);
  float low = 0;
  float phase = 0;
  for (long i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / mix.rate;
    float v = 0;
    if (kind == kPluck) {
      const float p = hz * t;
      // The second and third harmonics die faster than the fundamental, so the note begins bright
      // and mellows.
      v = (std::sin(2 * kPi * p) * 0.6f + std::sin(4 * kPi * p) * 0.25f * std::exp(-t * 9) +
           std::sin(6 * kPi * p) * 0.12f * std::exp(-t * 14)) *
          std::exp(-t * 3.5f) * std::min(1.0f, t / 0.003f);
    } else if (kind == kBell) {
      const float p = hz * t;
      // Frequency modulation at 3.5 times the pitch gives inharmonic partials; its depth falls
      // from 2.2, so the clang settles towards a plain sine.
      v = std::sin(2 * kPi * p + 2.2f * std::exp(-t * 3) * std::sin(2 * kPi * p * 3.5f)) * std::exp(-t * 2.2f) *
          std::min(1.0f, t / 0.002f);
    } else if (kind == kMarimba) {
      const float p = hz * t;
      v = (std::sin(2 * kPi * p) + 0.25f * std::sin(2 * kPi * p * 4) * std::exp(-t * 20)) * std::exp(-t * 6) *
          std::min(1.0f, t / 0.002f);
    } else if (kind == kPad) {
      const float rise = std::min(1.0f, t / 0.25f), fall = t > length ? std::exp(-(t - length) / 0.15f) : 1.0f;
      // Two saws 0.6% apart beat slowly against each other (440 against about 442.6 Hz), over a
      // sine an octave lower.
      v = (Wave(kSaw, hz * t) + Wave(kSaw, hz * 1.006f * t) + Wave(kSine, hz * 0.5f * t)) * 0.3f * rise * fall;
      const float k = 1 - std::exp(-2 * kPi * 1400 / mix.rate);
      low += k * (v - low);
      v = low;
    } else if (kind == kBass) {
      const float fall = t > length ? std::exp(-(t - length) / 0.05f) : 1.0f;
      v = (Wave(kTriangle, hz * t) * 0.7f + std::sin(2 * kPi * hz * 0.5f * t) * 0.4f) * std::exp(-t * 1.5f) * fall *
          std::min(1.0f, t / 0.004f);
    } else if (kind == kFlute) {
      const float rise = std::min(1.0f, t / 0.06f), fall = t > length ? std::exp(-(t - length) / 0.08f) : 1.0f;
      phase += hz * (1 + 0.01f * std::sin(2 * kPi * 5.0f * t)) / mix.rate;
      v = (std::sin(2 * kPi * phase) + 0.15f * std::sin(4 * kPi * phase) + 0.04f * random.Next()) * rise * fall * 0.8f;
    } else if (kind == kKick) {
      // The pitch drops from 155 Hz towards 45 Hz. Like the snare and hat, the kick ignores hz.
      phase += (45 + 110 * std::exp(-t * 30)) / mix.rate;
      v = std::sin(2 * kPi * phase) * std::exp(-t * 12) * 1.2f;
    } else if (kind == kSnare) {
      const float x = random.Next();
      low += 0.5f * (x - low);
      v = ((x - low) * 0.8f + std::sin(2 * kPi * 190 * t) * 0.4f) * std::exp(-t * 22);
    } else if (kind == kHat) {
      const float x = random.Next();
      low += 0.6f * (x - low);
      v = (x - low) * std::exp(-t * 60) * 0.7f;
    }
    mix.Add(start + i, v * gain, pan);
  }
}

// Must name the same kinds as kKinds in Instrument: a name added only here passes the check but
// plays as a pluck.
const char* const kInstruments[] = {"pluck", "bell", "marimba", "pad", "bass", "flute", "kick", "snare", "hat"};

bool KnownInstrument(const std::string& kind) {
  for (const char* k : kInstruments)
    if (kind == k) return true;
  return false;
}

void Normalise(std::vector<float>& data, float peak) {
  float most = 0;
  for (float v : data) most = std::max(most, std::fabs(v));
  if (most <= 0) return;
  const float k = peak / most;
  // Scales the loudest sample to peak, then bends the curve with tanh. The division maps 1 to 1,
  // so with peak at most 1 the result stays within -1..1; 0.8 comes out near 0.88. Silence
  // returned earlier, before the division by most.
  for (float& v : data) v = std::tanh(v * k * 1.1f) / std::tanh(1.1f);
}
}  // namespace

bool CheckSoundRecipe(const SourceElement& e, const std::string& file, Diagnostics& d) {
  bool ok = true;
  // Records the error and carries on, so one pass can report several faults in a recipe.
  auto fail = [&](int line, const std::string& message) {
    d.Error(file, line, "sound", message);
    ok = false;
  };
  // An absent key passes, as rendering has a default for it.
  auto positive = [&](const SourceElement& el, const std::string& key, float limit) {
    if (!el.Has(key)) return;
    float v = 0;
    if (!ParseNumber(el.Get(key), v) || v <= 0 || v > limit)
      fail(el.LineOf(key),
           "\"" + key + "\" must be a number above 0 and at most " + std::to_string(static_cast<int>(limit)));
  };
  if (e.Get("name").empty()) fail(e.line, "a " + e.name + " needs a \"name\"");
  if (e.name == "sound") {
    if (e.children.empty()) fail(e.line, "a sound needs at least one layer");
    for (const SourceElement& layer : e.children) {
      if (layer.name != "tone" && layer.name != "noise" && layer.name != "notes") {
        fail(layer.line, "unknown layer <" + layer.name + "> (tone, noise, notes)");
        continue;
      }
      for (const char* key : {"freq", "to", "cutoff", "length", "attack", "decay", "step"}) positive(layer, key, 20000);
      if (layer.Has("at")) {
        float v = 0;
        if (!ParseNumber(layer.Get("at"), v) || v < 0 || v > 10)
          fail(layer.LineOf("at"), "\"at\" must be 0 to 10 seconds");
      }
      if (layer.Has("length") && Number(layer, "length", 0) > 10)
        fail(layer.LineOf("length"), "a layer lasts 10 seconds at most");
      if (layer.name == "notes") {
        std::vector<Note> notes;
        std::string bad;
        if (!ParseNotes(layer.Get("notes"), notes, bad)) fail(layer.LineOf("notes"), "bad note \"" + bad + "\"");
      }
    }
  } else if (e.name == "music") {
    positive(e, "tempo", 300);
    positive(e, "beats", 256);
    if (!e.Has("tempo") || !e.Has("beats")) fail(e.line, "music needs \"tempo\" and \"beats\"");
    else if (Number(e, "beats", 0) * 60 / Number(e, "tempo", 1) > 30)
      fail(e.line, "a music loop lasts 30 seconds at most");
    for (const SourceElement& part : e.children) {
      if (part.name != "part") {
        fail(part.line, "unknown element <" + part.name + "> in music (part)");
        continue;
      }
      if (!KnownInstrument(part.Get("instrument")))
        fail(part.LineOf("instrument"), "unknown instrument \"" + part.Get("instrument") + "\"");
      std::vector<Note> notes;
      std::string bad;
      if (!ParseNotes(part.Get("notes"), notes, bad)) fail(part.LineOf("notes"), "bad note \"" + bad + "\"");
    }
  } else {
    fail(e.line, "unknown element <" + e.name + "> (sound, music)");
  }
  return ok;
}

Pcm RenderSound(const SourceElement& e, uint32_t seed) {
  Pcm pcm;
  Random random(seed);
  if (e.name == "music") {
    const float tempo = Number(e, "tempo", 100), beats = Number(e, "beats", 16);
    const float beat = 60.0f / tempo;
    pcm.rate = kMusicRate;
    pcm.channels = 2;
    const size_t frames = static_cast<size_t>(std::lround(beats * beat * pcm.rate));
    Mixer mix(pcm.rate, 2, frames, true);
    for (const SourceElement& part : e.children) {
      std::vector<Note> notes;
      std::string bad;
      ParseNotes(part.Get("notes"), notes, bad);
      const std::string kind = part.Get("instrument");
      const float gain = Number(part, "gain", 0.3f), pan = std::clamp(Number(part, "pan", 0), -1.0f, 1.0f);
      // The share of its beats that a note is held: 0.9 leaves a small gap before the next, above
      // 1 overlaps it.
      const float hold = std::clamp(Number(part, "hold", 0.9f), 0.05f, 4.0f);
      float at = 0;
      // A part shorter than the loop repeats until the loop is full.
      while (at < beats - 1e-4f && !notes.empty()) {
        for (const Note& n : notes) {
          if (at >= beats - 1e-4f) break;
          // Drums also need a pitch in their notes, though any will do, because a note without hz
          // plays nothing.
          for (float hz : n.hz)
            Instrument(mix, kind, hz, std::lround(at * beat * pcm.rate), n.beats * beat * hold, gain, pan, random);
          at += n.beats;
        }
      }
    }
    pcm.samples = std::move(mix.Data());
    Normalise(pcm.samples, Number(e, "peak", 0.6f));
    return pcm;
  }
  float length = 0;
  for (const SourceElement& layer : e.children) {
    // These defaults must match those in Tone and NoiseLayer, or the buffer would be cut short or
    // end in silence.
    float end = Number(layer, "at", 0) + Number(layer, "length", layer.name == "noise" ? 0.1f : 0.2f);
    if (layer.name == "notes") {
      std::vector<Note> notes;
      std::string bad;
      ParseNotes(layer.Get("notes"), notes, bad);
      // The last note starts at (count - 1) steps: four notes at step 0.08 and length 0.2 end at
      // 0.44 s. The empty case is split off because the unsigned size minus 1 would wrap.
      end = Number(layer, "at", 0) + Number(layer, "step", 0.08f) * (notes.size() ? notes.size() - 1 : 0) +
            Number(layer, "length", 0.2f);
    }
    length = std::max(length, end);
  }
  pcm.rate = kEffectRate;
  pcm.channels = 1;
  // The spare frame covers start and length being rounded separately in the layers.
  Mixer mix(pcm.rate, 1, static_cast<size_t>(std::lround(length * pcm.rate)) + 1, false);
  for (const SourceElement& layer : e.children) {
    if (layer.name == "tone") {
      Tone(mix, layer);
    } else if (layer.name == "noise") {
      NoiseLayer(mix, layer, random);
    } else if (layer.name == "notes") {
      std::vector<Note> notes;
      std::string bad;
      ParseNotes(layer.Get("notes"), notes, bad);
      const float step = Number(layer, "step", 0.08f);
      float at = Number(layer, "at", 0);
      // Notes here are evenly spaced by step and their beats are not used; a rest only moves the
      // time on.
      for (const Note& n : notes) {
        for (float hz : n.hz) {
          SourceElement tone;
          tone.name = "tone";
          // Each pitch becomes a synthetic tone element so that Tone does the work. The values are
          // set explicitly because the defaults of a notes layer differ from Tone's, such as the
          // triangle wave and gain 0.4.
          auto set = [&](const std::string& k, float v) { tone.attributes.push_back({k, std::to_string(v), 0}); };
          tone.attributes.push_back({"wave", layer.Get("wave", "triangle"), 0});
          set("freq", hz);
          set("at", at);
          set("length", Number(layer, "length", 0.2f));
          set("attack", Number(layer, "attack", 0.003f));
          set("decay", Number(layer, "decay", Number(layer, "length", 0.2f) / 3));
          set("gain", Number(layer, "gain", 0.4f));
          Tone(mix, tone);
        }
        at += step;
      }
    }
  }
  pcm.samples = std::move(mix.Data());
  Normalise(pcm.samples, Number(e, "peak", 0.8f));
  return pcm;
}

// Samples are interleaved, so the frame count is the sample count divided by channels, which must
// not be zero.
std::string EncodeOgg(const Pcm& pcm, float quality, int serial) {
  const size_t channels = static_cast<size_t>(pcm.channels);
  return formats::EncodeOgg(pcm.samples.size() / channels, pcm.channels, pcm.rate, quality, serial,
                            [&](size_t frame, int c) { return pcm.samples[frame * channels + c]; });
}

}  // namespace content
