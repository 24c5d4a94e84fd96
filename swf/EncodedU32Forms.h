// EncodedU32 numbers kept in the form they were read in.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/KeptForms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

// The writer gives every EncodedU32 its shortest form, a fifth byte holding bits 28 to 31 only.
// Other tools sometimes store a number in more bytes than it needs, or with bits above the 32 of
// the value in its fifth byte. A tag (a DoABC block, a scene list) keeps each such form beside its
// values: the ordinal
// of the number among all EncodedU32 numbers of the block (from 0, in file order), the value and
// the bytes. The block's reader notes them, and its writer writes the kept bytes at that ordinal
// while the value written there is still the value read; any other value gets the shortest form.
// A block written in the shortest form throughout keeps nothing.
//
// The block being read or written on this thread is found through a scope (TEncodedU32Scope) that
// the DoABC tag opens around its tables, so the tables' readers and writers keep their one
// argument; every EncodedU32 of the model goes through ReadKeptU32 and WriteKeptU32, which count.

// One kept form (TEncodedU32Form) and the forms of a block (TEncodedU32Forms): swf/KeptForms.h.

// What the scope of this thread reads into or writes from. Ordinal counts the EncodedU32 numbers
// read or written since the scope opened (reading counts outside a scope too, unread).
struct TEncodedU32State {
  std::uint32_t Ordinal = 0;
  // Reading: forms other than the shortest are noted here; without a list they raise.
  TEncodedU32Forms* Reading = nullptr;
  // Writing: the kept forms, the first one not yet passed, and where the forms written go.
  const TEncodedU32Forms* Writing = nullptr;
  std::size_t Next = 0;
  TEncodedU32Forms* Used = nullptr;
};
constinit inline thread_local TEncodedU32State EncodedU32State;

// Opens the reading or writing of one block on this thread, from ordinal 0; the state before it
// comes back when the scope ends.
class TEncodedU32Scope {
public:
  // Reading: the forms met are noted into `forms`, which is cleared first.
  static TEncodedU32Scope Reading(TEncodedU32Forms& forms);
  // Writing: `forms` are used where they fit; those written are appended to `used` when given.
  static TEncodedU32Scope Writing(const TEncodedU32Forms& forms, TEncodedU32Forms* used = nullptr);
  ~TEncodedU32Scope() { EncodedU32State = saved_; }
  TEncodedU32Scope(const TEncodedU32Scope&) = delete;
  TEncodedU32Scope& operator=(const TEncodedU32Scope&) = delete;

private:
  explicit TEncodedU32Scope(const TEncodedU32State& state) : saved_(EncodedU32State) { EncodedU32State = state; }
  TEncodedU32State saved_;
};

// The rest of an EncodedU32 whose first byte says more bytes follow; see ReadKeptU32.
std::uint32_t ReadLongKeptU32(TBitsEngine& be, std::uint8_t first, const char* what);
// An EncodedU32: up to five bytes, the fifth always the last. A form other than the shortest is
// noted in the block being read; outside a block's reading it raises EConvertError naming
// `what`, since nothing could keep it.
inline std::uint32_t ReadKeptU32(TBitsEngine& be, const char* what = "EncodedU32") {
  const std::uint8_t first = be.ReadByte();
  if (first < 0x80) [[likely]] {
    ++EncodedU32State.Ordinal;
    return first;
  }
  return ReadLongKeptU32(be, first, what);
}
// An EncodedU32 in a kept form while one fits, else in the shortest form.
void WriteKeptFormU32(TBitsEngine& be, std::uint32_t value);
inline void WriteKeptU32(TBitsEngine& be, std::uint32_t value) {
  if (EncodedU32State.Writing == nullptr) [[likely]]
    be.WriteEncodedU32(value);
  else
    WriteKeptFormU32(be, value);
}
// The text of an "EncodedU32Forms" attribute: "ordinal:hex" pairs, separated by blanks.
std::string EncodedU32FormsToText(const TEncodedU32Forms& forms);
// EConvertError for a text of another shape, ordinals that do not rise, or bytes that are not
// one EncodedU32 of 2 to 5 bytes; forms that are the shortest anyway are dropped.
TEncodedU32Forms EncodedU32FormsFromText(std::string_view text);

// The number of bytes of the shortest EncodedU32 of a value.
unsigned EncodedU32Size(std::uint32_t value);

}  // namespace swf
