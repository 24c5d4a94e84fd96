// Random action streams of every class (random data, branches to random targets, unknown codes,
// data longer or shorter than its class reads): each is read, written, copied and sent through
// the XML form of its list, and must come back byte for byte.
#include "ActionFixtures.h"

#include "swf/XMLSettings.h"
#include "swf/actions/ActionListXML.h"
#include "swf/actions/PlainActions.h"

#include <gtest/gtest.h>

#include <random>

using namespace swf;
using namespace actiontest;

namespace {

class TStreamMaker {
public:
  explicit TStreamMaker(std::uint32_t seed) : random_(seed) {}

  Bytes Make(int actions) {
    Bytes out;
    for (int i = 0; i < actions; ++i) AddAction(out);
    out.push_back(0);
    return out;
  }

private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }
  // A 0-terminated string of random bytes (blanks, line breaks, control and non-UTF-8 bytes).
  void String(Bytes& data) {
    const int length = Below(5);
    for (int i = 0; i < length; ++i) data.push_back(static_cast<std::uint8_t>(1 + Below(255)));
    data.push_back(0);
  }
  void Word(Bytes& data, int value) {
    data.push_back(static_cast<std::uint8_t>(value & 0xFF));
    data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  void Record(Bytes& out, std::uint8_t code, Bytes data) {
    // Now and then bytes the class does not read, or a length that cuts the class's data.
    const int twist = Below(12);
    if (twist == 0) data.push_back(Byte());
    if (twist == 1 && !data.empty()) data.pop_back();
    out.push_back(code);
    Word(out, static_cast<int>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }

  void AddAction(Bytes& out) {
    Bytes data;
    const int kind = Below(20);
    switch (kind) {
      case 0:
      case 1:
      case 2: {
        const auto rows = PlainActionRows();
        const TPlainActionRow& row = rows[static_cast<std::size_t>(Below(static_cast<int>(rows.size())))];
        if (row.Code < 0x80)
          out.push_back(row.Code);
        else
          Record(out, row.Code, {});
        return;
      }
      case 3:  // a code that no class has
        if (Below(2) == 0) {
          out.push_back(static_cast<std::uint8_t>(0x70 + Below(16)));
        } else {
          for (int i = Below(4); i > 0; --i) data.push_back(Byte());
          Record(out, static_cast<std::uint8_t>(0xC0 + Below(0x3E)), data);
        }
        return;
      case 4:  // GotoFrame, WaitForFrame, StoreRegister, GetURL2, WaitForFrame2
      {
        const std::uint8_t codes[] = {0x81, 0x8A, 0x87, 0x9A, 0x8D};
        const int sizes[] = {2, 3, 1, 1, 1};
        const int which = Below(5);
        for (int i = 0; i < sizes[which]; ++i) data.push_back(Byte());
        Record(out, codes[which], data);
        return;
      }
      case 5: {  // GetURL, SetTarget, GoToLabel
        const int which = Below(3);
        String(data);
        if (which == 0) String(data);
        Record(out, which == 0 ? 0x83 : which == 1 ? 0x8B : 0x8C, data);
        return;
      }
      case 6: {  // GotoFrame2
        const std::uint8_t flags = Byte();
        data.push_back(flags);
        if (flags & 2) Word(data, Below(65536));
        Record(out, 0x9F, data);
        return;
      }
      case 7:
      case 8: {  // Push
        for (int n = Below(4); n >= 0; --n) {
          const std::uint8_t type = static_cast<std::uint8_t>(Below(10));
          data.push_back(type);
          static const int sizes[] = {-1, 4, 0, 0, 1, 1, 8, 4, 1, 2};
          if (sizes[type] < 0) String(data);
          for (int i = 0; i < sizes[type]; ++i) data.push_back(type == 5 ? static_cast<std::uint8_t>(Below(3)) : Byte());
        }
        Record(out, 0x96, data);
        return;
      }
      case 9: {  // ConstantPool
        const int count = Below(4);
        Word(data, count);
        for (int i = 0; i < count; ++i) String(data);
        Record(out, 0x88, data);
        return;
      }
      case 10:
      case 11:
      case 12:  // Jump, If
        Word(data, Below(81) - 40);
        Record(out, Below(2) == 0 ? 0x99 : 0x9D, data);
        return;
      case 13:  // With
        Word(data, Below(25));
        Record(out, 0x94, data);
        return;
      case 14:
      case 15: {  // DefineFunction, DefineFunction2: the name, the parameters, the body's size
        const bool second = kind == 15;
        String(data);
        const int count = Below(3);
        Word(data, count);
        if (second)
          for (int i = 0; i < 3; ++i) data.push_back(Byte());  // RegisterCount and the flag bytes
        for (int i = 0; i < count; ++i) {
          if (second) data.push_back(Byte());  // the parameter's register
          String(data);
        }
        Word(data, Below(25));
        Record(out, second ? 0x8E : 0x9B, data);
        return;
      }
      default: {  // Try
        const std::uint8_t flags = static_cast<std::uint8_t>(Below(8) | (Below(8) == 0 ? Byte() & 0xF8 : 0));
        data.push_back(flags);
        for (int i = 0; i < 3; ++i) Word(data, Below(3) == 0 ? 0 : Below(12));
        if (flags & 4)
          data.push_back(Byte());
        else
          String(data);
        Record(out, 0x8F, data);
        return;
      }
    }
  }

  std::mt19937 random_;
};

Bytes ThroughListXML(const TSWFActionList& list) {
  TXMLReadWriteSettings settings;
  platform::TXMLDocument doc;
  WriteActionListToXML(doc.CreateDocumentElement("DoAction"), list, settings);
  platform::TXMLDocument back;
  back.LoadFromXML(doc.SaveToXML());
  TSWFActionList read;
  ReadActionListFromXML(back.DocumentElement(), read, settings);
  return WriteBytes(read);
}

TEST(ActionRandomStreams, ComeBackByteForByteThroughFileXMLAndCopies) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    TStreamMaker maker(seed);
    const Bytes body = maker.Make(1 + static_cast<int>(seed % 30));
    SCOPED_TRACE("seed " + std::to_string(seed));
    TSWFActionList list;
    ASSERT_TRUE(ReadBytes(body, list));
    ASSERT_EQ(WriteBytes(list), body);
    TSWFActionList copy;
    CopyActionList(list, copy);
    ASSERT_EQ(WriteBytes(copy), body);
    ASSERT_EQ(ThroughListXML(list), body) << ListXML(list);
    ASSERT_EQ(ThroughListXML(copy), body);
  }
}

}  // namespace
