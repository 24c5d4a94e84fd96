/*
 * Reads and writes EncodedU32 numbers so that forms other than the shortest, once read, can be
 * written again byte for byte, and turns a block's kept forms into attribute text and back.
 * ReadLongKeptU32 decodes numbers longer than one byte, counts each one in the context's ordinal
 * and notes forms that are not the shortest. WriteKeptFormU32 counts ordinals the same way and
 * moves through the kept list alongside them, so a kept form is written only at its own ordinal.
 * EncodedU32FormsFromText runs each pair through the reader to check it.
 */
#include "swf/EncodedU32Forms.h"

#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <charconv>

namespace swf {

// Counts 7-bit groups: 300 shifts to 2, then to 0, giving 2 bytes; a value of 0 still takes 1
// byte.
unsigned EncodedU32Size(std::uint32_t value) {
  unsigned size = 1;
  while (value >>= 7) ++size;
  return size;
}

std::uint32_t ReadLongKeptU32(TBitsEngine& be, TEncodedU32Context& u32, std::uint8_t first, const char* what) {
  TEncodedU32Form form;
  form.Bytes[0] = first;
  std::uint32_t value = first & 0x7Fu;
  std::uint8_t byte = first;
  unsigned used = 1;
  // Reading stops after five bytes even if the fifth has its high bit set, so the fifth byte is
  // always the last.
  while ((byte & 0x80) != 0 && used < 5) {
    byte = be.ReadByte();
    form.Bytes[used] = byte;
    // When used is 4 the shift is 28, so only the low 4 bits of the fifth byte land in the 32-bit
    // value.
    value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * used);
    ++used;
  }
  // The ordinal is counted before the check, so shortest and kept forms share one count, matching
  // the writer's count.
  const std::uint32_t ordinal = u32.Ordinal++;
  // A form is the shortest only if its byte count matches the value and a fifth byte holds nothing
  // above bit 31; for example, 0x80 0x00 decodes to 0 in 2 bytes while 0 needs 1, so it is kept.
  if (used == EncodedU32Size(value) && (used < 5 || byte <= 0x0F)) return value;
  if (u32.Noted == nullptr)
    throw platform::EConvertError(std::string(what) + ": EncodedU32 " + std::to_string(value) + " in " +
                                  std::to_string(used) + " bytes is not in its shortest form, and no block keeps it");
  form.Ordinal = ordinal;
  form.Value = value;
  form.Size = static_cast<std::uint8_t>(used);
  u32.Noted->push_back(form);
  return value;
}

void WriteKeptFormU32(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t value) {
  const std::uint32_t ordinal = u32.Ordinal++;
  const TEncodedU32Forms& forms = *u32.Kept;
  while (u32.Next < forms.size() && forms[u32.Next].Ordinal < ordinal) ++u32.Next;
  // The kept bytes are written only where the value is still the value read; any other value falls
  // through to the shortest form.
  if (u32.Next < forms.size() && forms[u32.Next].Ordinal == ordinal && forms[u32.Next].Value == value) {
    const TEncodedU32Form& form = forms[u32.Next];
    be.WriteBytes(form.Encoded());
    if (u32.Used != nullptr) u32.Used->push_back(form);
    return;
  }
  be.WriteEncodedU32(value);
}

std::string EncodedU32FormsToText(const TEncodedU32Forms& forms) {
  std::string text;
  for (const TEncodedU32Form& form : forms) {
    if (!text.empty()) text += ' ';
    text += std::to_string(form.Ordinal);
    text += ':';
    text += BytesToHex(form.Bytes.data(), form.Size);
  }
  return text;
}

TEncodedU32Forms EncodedU32FormsFromText(std::string_view text) {
  const auto refuse = [text](const std::string& why) {
    return platform::EConvertError("EncodedU32 forms \"" + std::string(text) + "\": " + why);
  };
  TEncodedU32Forms forms;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(at, end - at);
    at = end;
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) throw refuse("no \"ordinal:bytes\" pair");
    std::uint32_t ordinal = 0;
    const char* last = pair.data() + colon;
    const auto [ptr, error] = std::from_chars(pair.data(), last, ordinal);
    if (colon == 0 || error != std::errc() || ptr != last) throw refuse("no ordinal before \":\"");
    // Ordinals must rise strictly, because the writer's forward-only scan depends on that order.
    if (!forms.empty() && ordinal <= forms.back().Ordinal) throw refuse("ordinals do not rise");
    const std::vector<std::uint8_t> bytes = HexToBytes(pair.substr(colon + 1));
    // One EncodedU32: every byte but the last says another follows, the fifth is always the last.
    bool whole = bytes.size() >= 2 && bytes.size() <= 5;
    for (std::size_t i = 0; whole && i + 1 < bytes.size(); ++i) whole = (bytes[i] & 0x80) != 0;
    if (whole && bytes.size() < 5) whole = (bytes.back() & 0x80) == 0;
    if (!whole) throw refuse("bytes that are not one EncodedU32 of 2 to 5 bytes");
    // The bytes are decoded with a noting context, so a form that is already the shortest notes
    // nothing and is dropped below.
    TBitsEngine be(bytes);
    TEncodedU32Forms one;
    TEncodedU32Context u32 = TEncodedU32Context::Reading(one);
    ReadKeptU32(be, u32);
    if (one.empty()) continue;  // the shortest form, which the writer gives anyway
    one.front().Ordinal = ordinal;
    forms.push_back(one.front());
  }
  return forms;
}

}  // namespace swf
