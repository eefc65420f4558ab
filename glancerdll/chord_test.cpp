// The chord rules as sequences of key events with their times.
#include "glancerdll/chord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using glancerdll::Chord;
using glancerdll::ChordRecognizer;

// Virtual-key codes. shift and a serve only as keys pressed between two strokes.
constexpr int ctrl = 17, shift = 16, ins = 45, c = 67, a = 65;

// One key event exactly as feed takes it: the key, press or release, auto-repeat, and the time in
// ms.
struct Key {
  int vk;
  bool down;
  bool repeat;
  uint32_t t;
};
Key D(int vk, uint32_t t) { return {vk, true, false, t}; }
Key U(int vk, uint32_t t) { return {vk, false, false, t}; }
// D is a fresh press, U a release and R an auto-repeated press.
Key R(int vk, uint32_t t) { return {vk, true, true, t}; }  // auto-repeat

struct Case {
  const char* name;
  std::vector<Key> keys;
  // One character per event: '.' nothing, 'C' Ctrl+C+C, 'I' Ctrl+Ins+Ins.
  const char* expect;
};

// The recognizer is taken by value, so each call starts from a fresh copy, with Ctrl as the held
// key by default. The output has one character per event.
std::string run(const std::vector<Key>& keys, ChordRecognizer recognizer = ChordRecognizer()) {
  std::string out;
  for (const Key& k : keys) {
    Chord chord = recognizer.feed(k.vk, k.down, k.repeat, k.t);
    out += chord == Chord::ctrlCC ? 'C' : chord == Chord::ctrlInsIns ? 'I' : '.';
  }
  return out;
}

TEST(ChordRecognizer, Rules) {
  // wrap lies 256 ms before the 32-bit clock rolls over. In the last case the first c comes at
  // 0xFFFFFFF0 and the second at 0x50, so the unsigned difference 0x50 - 0xFFFFFFF0 = 0x60 = 96 ms
  // is within 500.
  const uint32_t wrap = 0xFFFFFF00u;
  // Gaps are measured from the first press: 510 - 10 = 500 still counts as a chord, while 511 - 10
  // = 501 does not. After a chord the first stroke is cleared, so the third of four strokes starts
  // a new pair.
  const Case cases[] = {
      {"ctrl held", {D(ctrl, 0), D(c, 10), U(c, 60), D(c, 200), U(c, 250), U(ctrl, 300)}, "...C.."},
      {"one stroke", {D(ctrl, 0), D(c, 10), U(c, 60), U(ctrl, 100)}, "...."},
      {"500 ms is in time", {D(ctrl, 0), D(c, 10), U(c, 60), D(c, 510)}, "...C"},
      {"501 ms is too late", {D(ctrl, 0), D(c, 10), U(c, 60), D(c, 511)}, "...."},
      {"a late stroke is a new first one", {D(ctrl, 0), D(c, 10), D(c, 600), D(c, 700)}, "...C"},
      {"ctrl released and pressed again",
       {D(ctrl, 0), D(c, 10), U(c, 50), U(ctrl, 80), D(ctrl, 150), D(c, 200)},
       ".....C"},
      {"second stroke without ctrl", {D(ctrl, 0), D(c, 10), U(ctrl, 50), D(c, 100)}, "...."},
      {"c without ctrl starts over",
       {D(ctrl, 0), D(c, 10), U(ctrl, 50), D(c, 100), D(ctrl, 150), D(c, 200)},
       "......"},
      {"no ctrl at all", {D(c, 0), U(c, 20), D(c, 40)}, "..."},
      {"auto-repeat is no second stroke",
       {D(ctrl, 0), D(c, 10), R(c, 300), R(c, 340), R(c, 380), U(c, 400)},
       "......"},
      {"a real stroke after the repeats",
       {D(ctrl, 0), D(c, 10), R(c, 300), R(c, 340), U(c, 400), D(c, 450)},
       ".....C"},
      {"ctrl's own repeat changes nothing",
       {D(ctrl, 0), D(c, 10), U(c, 50), R(ctrl, 100), R(ctrl, 130), D(c, 160)},
       ".....C"},
      {"another key between",
       {D(ctrl, 0), D(c, 10), U(c, 50), D(shift, 80), U(shift, 100), D(c, 150)},
       "......"},
      {"a letter between", {D(ctrl, 0), D(c, 10), D(a, 50), D(c, 100)}, "...."},
      {"release of a key held before is no key between",
       {D(a, 0), D(ctrl, 10), D(c, 20), U(a, 40), D(c, 100)},
       "....C"},
      {"insert twice", {D(ctrl, 0), D(ins, 10), U(ins, 60), D(ins, 200)}, "...I"},
      {"insert with ctrl pressed again",
       {D(ctrl, 0), D(ins, 10), U(ctrl, 40), D(ctrl, 90), D(ins, 120)},
       "....I"},
      {"insert auto-repeat", {D(ctrl, 0), D(ins, 10), R(ins, 300), R(ins, 330)}, "...."},
      {"c then insert is no chord", {D(ctrl, 0), D(c, 10), D(ins, 100)}, "..."},
      {"c then insert twice", {D(ctrl, 0), D(c, 10), D(ins, 100), D(ins, 200)}, "...I"},
      {"four strokes are two chords",
       {D(ctrl, 0), D(c, 10), D(c, 100), D(c, 200), D(c, 300)},
       "..C.C"},
      {"three strokes are one chord", {D(ctrl, 0), D(c, 10), D(c, 100), D(c, 200)}, "..C."},
      {"the clock wraps around", {D(ctrl, wrap), D(c, wrap + 0xF0), D(c, 0x50)}, "..C"},
  };
  // The case name is streamed into the failure message, so a failing sequence is identified.
  for (const Case& k : cases) EXPECT_EQ(run(k.keys), k.expect) << k.name;
}

TEST(ChordRecognizer, HeldKeyCanBeAnother) {
  // With held key 18, Ctrl (17) is just another key, so the held key is never down and the second
  // sequence yields nothing.
  ChordRecognizer alt(18);
  EXPECT_EQ(run({D(18, 0), D(c, 10), D(c, 100)}, alt), "..C");
  EXPECT_EQ(run({D(ctrl, 0), D(c, 10), D(c, 100)}, alt), "...");
}

}  // namespace
