// The ABC model on its own: the pool's accessors and setters, deep copies, the code text of a
// body, a trait's metadata list, the method writer's parameter names, the XML of multinames, and
// the EncodedU32 forms kept by ordinal.
#include "swf/abc/ABCConstantPool.h"
#include "swf/abc/ABCTables.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace swf;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

// Serializes the pool with a default context, which writes each number in its shortest form as the
// last EncodedU32 test shows, and returns the bytes taken out of the engine.
Bytes Written(const TSWFAS3ConstantPool& pool) {
  TBitsEngine out;
  TEncodedU32Context u32;
  pool.WriteToStream(out, u32);
  return out.TakeBytes();
}

TEST(ABCConstantPool, EmptyPoolIsEightZeroBytes) { EXPECT_EQ(Written(TSWFAS3ConstantPool()), Bytes(8, 0)); }

// Index -1 appends and any index inside the list replaces; an index past the end raises EListError
// instead of growing the list.
TEST(ABCConstantPool, SettersAppendAtMinusOneAndReplaceElsewhere) {
  TSWFAS3ConstantPool pool;
  pool.SetNameSpace(-1, {0x16, 3});
  pool.SetNameSpace(-1, {0x08, 4});
  EXPECT_EQ(pool.NameSpace(pool.NameSpaceCount() - 1).Name, 4);
  pool.SetStrings(-1, "one");
  pool.SetStrings(-1, "two");
  // Replaces the entry at 0, so "one" is gone and "two" stays at index 1.
  pool.SetStrings(0, "first");
  EXPECT_EQ(pool.Strings(0), "first");
  EXPECT_EQ(pool.Strings(1), "two");
  pool.SetDouble(-1, 1.5);
  // A replace does not add an entry, so the count stays at the one value appended at 408.
  pool.SetDouble(0, 2.5);
  EXPECT_EQ(pool.Double(0), 2.5);
  EXPECT_EQ(pool.DoubleCount(), 1u);
  pool.SetInt(-1, -1);
  pool.SetUInt(-1, 7);
  TSWFIntegerList set;
  set.Add(1);
  pool.SetNameSpaceSET(-1, set);
  EXPECT_EQ(pool.NameSpaceSET(0).Items(0), 1);
  // Two strings exist, so index 5 is refused; the int list holds only index 0, and no multiname
  // was ever added.
  EXPECT_THROW(pool.SetStrings(5, "x"), platform::EListError);
  EXPECT_THROW(pool.Int(1), platform::EListError);
  EXPECT_THROW(pool.Multiname(0), platform::EListError);
  // -1 takes five bytes as its 32-bit pattern.
  const Bytes bytes = Written(pool);
  // The slice skips the first byte. In the rest, 02 comes before -1, which is written as FF FF FF
  // FF 0F: the unsigned 32-bit value 0xFFFFFFFF in seven-bit groups.
  EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 7), Hex("02 FF FF FF FF 0F"));
}

TEST(ABCConstantPool, CopiesAreDeep) {
  TSWFAS3ConstantPool pool;
  auto qname = std::make_unique<TSWFmnQName>(mnQName);
  qname->Name = 5;
  pool.MultinameList.push_back(std::move(qname));
  pool.MultinameList.push_back(std::make_unique<TSWFmnTypeName>());
  TSWFAS3ConstantPool copy;
  // After the assignment, the original's QName is changed. The copy must keep 5, and its second
  // entry must still be a TypeName, so copying clones each element with its dynamic type.
  copy = pool;
  dynamic_cast<TSWFmnQName&>(*pool.MultinameList[0]).Name = 6;
  EXPECT_EQ(dynamic_cast<const TSWFmnQName&>(copy.Multiname(0)).Name, 5);
  EXPECT_NE(dynamic_cast<const TSWFmnTypeName*>(&copy.Multiname(1)), nullptr);
}

TEST(ABCConstantPool, MultinameXMLOrderAndKinds) {
  platform::TXMLDocument doc;
  const platform::IXMLNode root = doc.CreateDocumentElement("Pool");
  TSWFmnMultiname multiname(mnMultinameA);
  multiname.Name = 1;
  // INT32_MIN is spelled this way because the literal 2147483648 does not fit in int.
  multiname.NameSpaceSET = -2147483647 - 1;
  multiname.WriteToXML(root.AddChild("Multiname"));
  TSWFBasedMultiNameObject late(mnRTQNameLA);
  late.WriteToXML(root.AddChild("Multiname"));
  // The expected text fixes the attribute order Kind, NameSpaceSET, Name; a late-bound RTQName
  // writes only its Kind.
  EXPECT_EQ(root.XML(), "<Pool><Multiname Kind=\"14\" NameSpaceSET=\"-2147483648\" Name=\"1\"/>"
                        "<Multiname Kind=\"18\"/></Pool>");
  // Each listed kind byte builds a multiname that reports the same kind; 0x00, 0x01, 0x1E and 0xFF
  // raise EConvertError.
  for (const int kind : {0x07, 0x0D, 0x09, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x1B, 0x1C, 0x1D})
    EXPECT_EQ(CreateMultiname(static_cast<std::uint8_t>(kind))->Kind, kind);
  for (const int kind : {0x00, 0x01, 0x1E, 0xFF})
    EXPECT_THROW(CreateMultiname(static_cast<std::uint8_t>(kind)), platform::EConvertError);
}

TEST(ABCTables, CodeText) {
  TSWFAS3MethodBodyInfo body;
  body.Code = {0x00, 0xAB};
  EXPECT_EQ(body.GetCodeText(), "00AB");
  body.SetCodeText("00ab");
  EXPECT_EQ(body.Code, (Bytes{0x00, 0xAB}));
  // 150001 digits: the odd last digit is not read, which leaves 75000 bytes.
  body.SetCodeText(std::string(150000, 'F') + "1");
  EXPECT_EQ(body.Code.size(), 75000u);
  EXPECT_THROW(body.SetCodeText("0G"), platform::EConvertError);
  // A failed SetCodeText leaves the earlier code unchanged.
  EXPECT_EQ(body.Code.size(), 75000u);
  body.SetCodeText("");
  EXPECT_TRUE(body.Code.empty());
}

TEST(ABCTables, TraitMetadataList) {
  TSWFAS3Trait trait;
  // The metadata flag follows whether the list is empty; turning it off clears the list.
  EXPECT_FALSE(trait.IsMetadata());
  trait.Metadata().Add(3);
  EXPECT_TRUE(trait.IsMetadata());
  EXPECT_EQ(trait.KindByte(), 0x40);
  trait.SetIsMetadata(false);
  EXPECT_EQ(trait.MetadataList().Count(), 0u);
  trait.SetIsMetadata(true);
  trait.TraitType = ttMethod;
  TBitsEngine out;
  TEncodedU32Context u32;
  // The kind byte combines the metadata bit 0x40 with the method trait type in its low bits,
  // giving 0x41.
  trait.WriteToStream(out, u32);
  // Name 0, kind 0x41, ID 0, SpecID 0, an empty metadata list.
  EXPECT_EQ(out.TakeBytes(), Hex("00 41 00 00 00"));
}

TEST(ABCTables, MethodOptionsAndParameterNames) {
  TSWFAS3Method method;
  method.ParamTypes.Add(1);
  method.AddOption().Value = 2;
  method.AddOption().Value = 3;
  EXPECT_TRUE(method.HasOptional);
  EXPECT_EQ(method.Option(1).Value, 3);
  method.HasParamNames = true;
  TBitsEngine out;
  TEncodedU32Context u32;
  // One parameter with HasParamNames but no names is refused at write time; adding one name at 498
  // makes the write succeed.
  EXPECT_THROW(method.WriteToStream(out, u32), platform::ERangeError);
  method.ParamNames.Add(9);
  TBitsEngine again;
  TEncodedU32Context againU32;
  method.WriteToStream(again, againU32);
  // One parameter, return 0, type 1, name 0, flags 0x88, two options, the parameter's name.
  EXPECT_EQ(again.TakeBytes(), Hex("01 00 01 00 88 02 02 00 03 00 09"));
}

// Each input declares a count that the remaining bytes cannot hold, for example 0xFFFFFFFF
// parameters, and the reader raises EReadError.
TEST(ABCTables, ReadersStopAtCountsTheBytesCannotHold) {
  struct Case {
    const char* Name;
    Bytes Input;
  };
  const Case cases[] = {
      {"parameters", Hex("FF FF FF FF 0F 00")},
      {"options", Hex("00 00 00 08 FF FF 03 00")},
      {"parameter names", Hex("02 00 01 01 00 80 01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitsEngine in(c.Input);
    TSWFAS3Method method;
    TEncodedU32Context u32;
    EXPECT_THROW(method.ReadFromStream(in, u32), platform::EReadError);
  }
  // Five zero fields, then a code length of 0xFFFFFFFF with no bytes behind it.
  const Bytes bodyBytes = Hex("00 00 00 00 00 FF FF FF FF 0F");
  TBitsEngine in(bodyBytes);
  TSWFAS3MethodBodyInfo body;
  TEncodedU32Context u32;
  EXPECT_THROW(body.ReadFromStream(in, u32), platform::EReadError);
}

// ---- EncodedU32 forms -----------------------------------------------------------------------

TEST(ABCEncodedForms, NotedByOrdinalAndWrittenWhileTheValueStays) {
  // A list of three: the count, 1 in two bytes, 2, 0xFFFFFFFF with bits above bit 31.
  const Bytes bytes = Hex("03 81 00 02 FF FF FF FF 1F");
  TSWFIntegerList list;
  {
    TBitsEngine in(bytes);
    TEncodedU32Context u32;
    // A context with no forms store refuses a number with bits above bit 31.
    EXPECT_THROW(list.ReadFromStream(in, u32, "list"), platform::EConvertError);
  }
  list.Clear();
  TEncodedU32Forms forms;
  {
    TBitsEngine in(bytes);
    // The reading context notes each non-shortest encoding by its ordinal among the numbers read,
    // with the count at ordinal 0: 1 as 81 00 at ordinal 1, and the five-byte 1F form at ordinal
    // 3.
    TEncodedU32Context u32 = TEncodedU32Context::Reading(forms);
    list.ReadFromStream(in, u32, "list");
  }
  EXPECT_EQ(list.Values().size(), 3u);
  // 0xFFFFFFFF is stored in the integer list as -1.
  EXPECT_EQ(list.Items(2), -1);
  EXPECT_EQ(EncodedU32FormsToText(forms), "1:8100 3:FFFFFFFF1F");
  const auto written = [&list](const TEncodedU32Forms& kept, TEncodedU32Forms* used = nullptr) {
    TBitsEngine out;
    TEncodedU32Context u32 = TEncodedU32Context::Writing(kept, used);
    list.WriteToStream(out, u32);
    return out.TakeBytes();
  };
  TEncodedU32Forms used;
  // Writing with the kept forms gives back the input byte for byte, and `used` collects the forms
  // that were actually applied.
  EXPECT_EQ(written(forms, &used), bytes);
  EXPECT_EQ(used, forms);
  // The form of a changed value is passed over, the others still hold.
  list.SetItems(0, 5);
  used.clear();
  EXPECT_EQ(written(forms, &used), Hex("03 05 02 FF FF FF FF 1F"));
  EXPECT_EQ(EncodedU32FormsToText(used), "3:FFFFFFFF1F");
  // A context without kept forms writes every number in its shortest form.
  TBitsEngine plain;
  TEncodedU32Context plainU32;
  list.WriteToStream(plain, plainU32);
  // The shortest form of 0xFFFFFFFF ends in 0F, not 1F.
  EXPECT_EQ(plain.TakeBytes(), Hex("03 05 02 FF FF FF FF 0F"));
}

TEST(ABCEncodedForms, Text) {
  // Tokens are ordinal:hex pairs separated by any spaces. The value is decoded from the bytes, so
  // 8180808080 reads as 1.
  const TEncodedU32Forms forms = EncodedU32FormsFromText(" 0:8000  7:8180808080 12:FFFFFFFF7F ");
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[1].Ordinal, 7u);
  EXPECT_EQ(forms[1].Value, 1u);
  EXPECT_EQ(forms[2].Value, 0xFFFFFFFFu);
  EXPECT_EQ(EncodedU32FormsToText(forms), "0:8000 7:8180808080 12:FFFFFFFF7F");
  // Forms that are the shortest anyway are dropped.
  EXPECT_TRUE(EncodedU32FormsFromText("4:8001 5:FFFFFFFF0F").empty());
  EXPECT_TRUE(EncodedU32FormsFromText("").empty());
  // Refused: tokens without an ordinal or colon, non-decimal, negative or 33-bit ordinals,
  // ordinals that do not strictly rise, malformed byte texts, and a wrong separator.
  for (const char* text : {"8000", ":8000", "x:8000", "-1:8000", "4294967296:8000", "3:8000 2:8000", "3:8000 3:8000",
                           "3:00", "3:0101", "3:8080", "3:808080808000", "3:8G", "3;8000"})
    EXPECT_THROW(EncodedU32FormsFromText(text), platform::EConvertError) << text;
}

}  // namespace
