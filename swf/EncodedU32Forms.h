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
// The block being read or written is a TEncodedU32Context that the block's owner makes and hands
// to every reader and writer of its tables; every EncodedU32 of the model goes through
// ReadKeptU32 and WriteKeptU32, which count in it.

// One kept form (TEncodedU32Form) and the forms of a block (TEncodedU32Forms): swf/KeptForms.h.

// The EncodedU32 numbers of one block being read or written. A context made by default keeps
// nothing: reading raises for a form other than the shortest, writing gives every number its
// shortest form. Not copied, so that one count runs through the whole block.
struct TEncodedU32Context {
  // Reading: the forms met are noted into `forms`, which is cleared first.
  static TEncodedU32Context Reading(TEncodedU32Forms& forms) {
    forms.clear();
    return TEncodedU32Context(&forms, nullptr, nullptr);
  }
  // Writing: `forms` are used where they fit; those written are appended to `used` when given.
  // Without forms this is the context made by default, whose writes take the short way.
  static TEncodedU32Context Writing(const TEncodedU32Forms& forms, TEncodedU32Forms* used = nullptr) {
    return TEncodedU32Context(nullptr, forms.empty() ? nullptr : &forms, used);
  }

  TEncodedU32Context() = default;
  TEncodedU32Context(const TEncodedU32Context&) = delete;
  TEncodedU32Context& operator=(const TEncodedU32Context&) = delete;

  // The EncodedU32 numbers read or written so far (writing without kept forms does not count).
  std::uint32_t Ordinal = 0;
  // Reading: forms other than the shortest are noted here; without a list they raise.
  TEncodedU32Forms* Noted = nullptr;
  // Writing: the kept forms, the first one not yet passed, and where the forms written go.
  const TEncodedU32Forms* Kept = nullptr;
  std::size_t Next = 0;
  TEncodedU32Forms* Used = nullptr;

private:
  TEncodedU32Context(TEncodedU32Forms* noted, const TEncodedU32Forms* kept, TEncodedU32Forms* used)
      : Noted(noted), Kept(kept), Used(used) {}
};

// The rest of an EncodedU32 whose first byte says more bytes follow; see ReadKeptU32.
std::uint32_t ReadLongKeptU32(TBitsEngine& be, TEncodedU32Context& u32, std::uint8_t first, const char* what);
// An EncodedU32: up to five bytes, the fifth always the last. A form other than the shortest is
// noted in the block's context; a context that notes nothing raises EConvertError naming `what`,
// since nothing could keep it.
inline std::uint32_t ReadKeptU32(TBitsEngine& be, TEncodedU32Context& u32, const char* what = "EncodedU32") {
  const std::uint8_t first = be.ReadByte();
  if (first < 0x80) [[likely]] {
    ++u32.Ordinal;
    return first;
  }
  return ReadLongKeptU32(be, u32, first, what);
}
// An EncodedU32 in a kept form while one fits, else in the shortest form.
void WriteKeptFormU32(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t value);
inline void WriteKeptU32(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t value) {
  if (u32.Kept == nullptr) [[likely]]
    be.WriteEncodedU32(value);
  else
    WriteKeptFormU32(be, u32, value);
}
// The text of an "EncodedU32Forms" attribute: "ordinal:hex" pairs, separated by blanks.
std::string EncodedU32FormsToText(const TEncodedU32Forms& forms);
// EConvertError for a text of another shape, ordinals that do not rise, or bytes that are not
// one EncodedU32 of 2 to 5 bytes; forms that are the shortest anyway are dropped.
TEncodedU32Forms EncodedU32FormsFromText(std::string_view text);

// The number of bytes of the shortest EncodedU32 of a value.
unsigned EncodedU32Size(std::uint32_t value);

}  // namespace swf
