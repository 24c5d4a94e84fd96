// The control and metadata tags: the round-trip rows of every class, then what the harness cannot
// show: tables of tags read, written, sent through XML and written again; the protection
// password; asset lists kept whole by XML; XML texts written by hand; malformed bodies kept raw; and
// End and ShowFrame in the walk's frame counting and inside sprites.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/MD5Crypt.h"
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Sprite.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace swf;
using swftest::Tag;
using swftest::TagBytes;
using swftest::TagElement;
using swftest::TagFromXML;
using swftest::TagThroughXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::ToBytes;

namespace {

// The hash of "secret" with the salt "ab", as the system's crypt gives it.
const std::string SecretHash = "$1$ab$dslkcXxVH.x8LwW1W/oAB/";

// Builds a hash body: the reserved bytes given as hex, the hash text, and its 0 terminator.
Bytes HashBody(std::string_view reserved, const std::string& hash) {
  return Concat({Hex(std::string(reserved)), ToBytes(hash), Hex("00")});
}

// Each row names XML attributes the tag must show. A hash is escaped in XML, so % becomes %25 and
// the tab %09. FileAttributes keeps in Reserved the bits other than HasMetadata 0x10 and
// UseNetwork 0x01: 0x19 leaves 8, and 86 01 00 80, the 32-bit 0x80000186, gives 2147483648 + 390.
// ProductInfo shows its IDs signed, so FF FF FF FF is -1. A RECT starts with five bits of bit
// count: 0x58 gives 01011, 11 bits, enough for 200 and 800 and, signed, for -1024 to 1023.
const TTagCase ControlTagRows[] = {
    {"End", tagEnd, 10, {}, {}},
    {"ShowFrame", tagShowFrame, 10, {}, {}},
    {"FrameLabel", tagFrameLabel, 3, Hex("61 62 63 00"), {{"Name", "abc"}, {"isAnchor", "false"}}},
    {"FrameLabelAnchor", tagFrameLabel, 6, Hex("61 62 63 00 01"), {{"Name", "abc"}, {"isAnchor", "true"}}},
    {"FrameLabelUTF8", tagFrameLabel, 8, Hex("E2 9D A4 61 00"), {{"Name", "\xE2\x9D\xA4" "a"}}},
    {"ProtectEmpty", tagProtect, 2, {}, {}},
    {"ProtectHash", tagProtect, 5, HashBody("00 00", SecretHash), {{"Hash", SecretHash}}},
    {"ProtectEmptyHash", tagProtect, 5, Hex("00 00 00"), {{"Hash", ""}}},
    {"ProtectReservedKept", tagProtect, 5, HashBody("07 01", SecretHash), {{"Reserved", "263"}}},
    {"ProtectHashWithControlCharacter", tagProtect, 5, HashBody("00 00", "a%\tb"), {{"Hash", "a%25%09b"}}},
    {"EnableDebugger", tagEnableDebugger, 5, HashBody("00 00", SecretHash), {{"Hash", SecretHash}}},
    {"EnableDebugger2", tagEnableDebugger2, 6, HashBody("00 00", SecretHash), {{"Hash", SecretHash}}},
    {"EnableDebugger2Empty", tagEnableDebugger2, 6, {}, {}},
    {"ProductInfo", tagProductInfo, 9,
     Hex("03 00 00 00 06 00 00 00 0A 00 02 00 01 00 04 00 03 00 00 11 22 33 44 55 66 77"),
     {{"ProductId", "3"}, {"Edition", "6"}, {"Version", "10.0"}, {"BuildNumber", "1.2.3.4"},
      {"Date", "77665544:33221100"}}},
    {"ProductInfoHighValues", tagProductInfo, 9,
     Hex("FF FF FF FF 00 00 00 80 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"),
     {{"ProductId", "-1"}, {"Edition", "-2147483648"}, {"Version", "255.255"},
      {"BuildNumber", "65535.65535.65535.65535"}, {"Date", "FFFFFFFF:FFFFFFFF"}}},
    {"ExportAssetsNone", tagExportAssets, 5, Hex("00 00"), {}},
    {"ExportAssetsTwo", tagExportAssets, 5, Hex("02 00 01 00 61 00 02 00 F0 9F 92 AF 00"), {}},
    {"ImportAssets", tagImportAssets, 5, Hex("61 2E 73 77 66 00 01 00 07 00 62 00"), {{"URL", "a.swf"}}},
    {"ImportAssetsNoURL", tagImportAssets, 5, Hex("00 00 00"), {{"URL", ""}}},
    {"ImportAssets2", tagImportAssets2, 8, Hex("61 2E 73 77 66 00 01 00 01 00 07 00 62 00"), {{"URL", "a.swf"}}},
    {"ImportAssets2ReservedKept", tagImportAssets2, 8, Hex("00 00 00 00 00"), {{"Reserved", "0"}}},
    {"SymbolClass", tagSymbolClass, 9, Hex("02 00 02 00 66 2E 54 00 00 00 4D 61 69 6E 00"), {}},
    // Names that repeat, in any letter case, are separate assets through XML as in the file.
    {"ExportAssetsRepeatedNames", tagExportAssets, 10, Hex("02 00 01 00 61 00 02 00 41 00"),
     {{"Object/Name", "a"}}},
    {"ImportAssetsRepeatedNames", tagImportAssets, 5, Hex("00 02 00 01 00 61 00 01 00 61 00"), {{"URL", ""}}},
    {"ImportAssets2RepeatedNames", tagImportAssets2, 8, Hex("00 01 00 02 00 05 00 78 00 06 00 58 00"), {}},
    {"SymbolClassRepeatedNames", tagSymbolClass, 9, Hex("03 00 00 00 4D 00 01 00 6D 00 00 00 4D 00"), {}},
    {"ScriptLimits", tagScriptLimits, 7, Hex("00 01 3C 00"),
     {{"MaxRecursionDepth", "256"}, {"ScriptTimeoutSeconds", "60"}}},
    {"SetTabIndex", tagSetTabIndex, 7, Hex("05 00 02 00"), {{"Depth", "5"}, {"TabIndex", "2"}}},
    {"FileAttributesNone", tagFileAttributes, 8, Hex("00 00 00 00"),
     {{"HasMetadata", "false"}, {"UseNetwork", "false"}}},
    // HasMetadata 0x10, ActionScript3 0x08 (held in Reserved in XML), UseNetwork 0x01.
    {"FileAttributes19", tagFileAttributes, 8, Hex("19 00 00 00"),
     {{"HasMetadata", "true"}, {"UseNetwork", "true"}, {"Reserved", "8"}}},
    // The flag byte of a plain ActionScript 3 movie: no metadata.
    {"FileAttributesActionScript3", tagFileAttributes, 9, Hex("08 00 00 00"),
     {{"HasMetadata", "false"}, {"UseNetwork", "false"}, {"Reserved", "8"}}},
    {"FileAttributesMetadataOnly", tagFileAttributes, 8, Hex("10 00 00 00"),
     {{"HasMetadata", "true"}, {"UseNetwork", "false"}}},
    // UseDirectBlit 0x40, UseGPU 0x20 and ActionScript3: kept as other flags.
    {"FileAttributes68", tagFileAttributes, 10, Hex("68 00 00 00"),
     {{"HasMetadata", "false"}, {"UseNetwork", "false"}, {"Reserved", "104"}}},
    // The reserved bits 0x80, 0x04 and 0x02 of the first byte, and bits of the other bytes.
    {"FileAttributesReservedAndHighBits", tagFileAttributes, 8, Hex("86 01 00 80"),
     {{"HasMetadata", "false"}, {"Reserved", "2147484038"}}},
    {"MetadataEmpty", tagMetadata, 8, Hex("00"), {}},
    {"MetadataUTF8Lines", tagMetadata, 8, Concat({ToBytes("<rdf a='1'>\n  \xC3\xA4\r\n]]></rdf>"), Hex("00")}), {}},
    {"ScalingGrid", tagDefineScalingGrid, 8, Hex("02 00 58 C8 64 03 21 90 00"),
     {{"ID", "2"}, {"XMin", "200"}, {"XMax", "800"}, {"YMin", "200"}, {"YMax", "800"}}},
    {"ScalingGridWideBits", tagDefineScalingGrid, 8, Hex("02 00 78 0C 80 64 00 32 01 90 00"), {{"RectBits", "15"}}},
    {"ScalingGridTighterThanTheRule", tagDefineScalingGrid, 8, Hex("03 00 5C 00 00 00 01 FF 80"),
     {{"RectBits", "11"}, {"XMin", "-1024"}, {"YMax", "1023"}}},
    {"ScalingGridEmpty", tagDefineScalingGrid, 8, Hex("04 00 00"), {{"ID", "4"}}},
    // Numbers of a scene list in longer forms than they need, and with bits above bit 31.
    {"ScenesLongForms", tagDefineSceneAndFrameLabelData, 9, Hex("01 80 00 41 00 80 80 00"),
     {{"EncodedU32Forms", "1:8000 2:808000"}}},
    {"ScenesCountBitsAbove32", tagDefineSceneAndFrameLabelData, 9, Hex("80 80 80 80 10 00"),
     {{"EncodedU32Forms", "0:8080808010"}}},
    // A RECT with an axis stored max first, and one with bits set in its padding, come back as read.
    {"ScalingGridXAxisReversed", tagDefineScalingGrid, 8, Hex("02 00 5B 20 19 03 21 90 00"),
     {{"XMin", "200"}, {"XMax", "800"}, {"Reversed", "X"}}},
    {"ScalingGridPaddingBitsSet", tagDefineScalingGrid, 8, Hex("02 00 58 C8 64 03 21 90 01"), {{"RectPadding", "1"}}},
    {"ScenesEmpty", tagDefineSceneAndFrameLabelData, 9, Hex("00 00"), {}},
    {"ScenesAndLabels", tagDefineSceneAndFrameLabelData, 9, Hex("01 00 41 00 01 05 42 00"), {}},
    {"ScenesTwoWithOffsets", tagDefineSceneAndFrameLabelData, 9, Hex("02 00 53 31 00 0A 53 32 00 00"), {}},
    {"ScenesLongNumbers", tagDefineSceneAndFrameLabelData, 9,
     Hex("01 AC 02 00 02 FF FF FF FF 0F 61 00 80 01 62 00"), {}},
    // Bytes after those a class reads are the tag's extra bytes.
    {"EndWithABody", tagEnd, 10, Hex("01"), {{"ExtraBytes", "01"}}},
    {"ShowFrameWithABody", tagShowFrame, 10, Hex("AA BB"), {{"ExtraBytes", "AABB"}}},
    {"FrameLabelTwoBytesAfterTheName", tagFrameLabel, 6, Hex("61 62 63 00 01 01"),
     {{"Name", "abc"}, {"isAnchor", "false"}, {"ExtraBytes", "0101"}}},
    {"FrameLabelAnchorByte2", tagFrameLabel, 6, Hex("61 00 02"), {{"isAnchor", "false"}, {"ExtraBytes", "02"}}},
    {"FrameLabelAnchorByte0", tagFrameLabel, 6, Hex("61 00 00"), {{"isAnchor", "false"}, {"ExtraBytes", "00"}}},
    {"SetTabIndexAByteTooMany", tagSetTabIndex, 7, Hex("05 00 02 00 00"), {{"TabIndex", "2"}, {"ExtraBytes", "00"}}},
    {"FileAttributesOfFiveBytes", tagFileAttributes, 8, Hex("19 00 00 00 00"), {{"ExtraBytes", "00"}}},
    {"MetadataAByteAfterThe0", tagMetadata, 8, Hex("41 00 42"), {{"ExtraBytes", "42"}}},
};

}  // namespace

// Turns each row of ControlTagRows into the harness's round-trip tests.
QUILLON_TAG_HARNESS(ControlTags, ControlTagRows);

namespace {

// Has the reader write its tag list into a new body and returns those bytes, for comparison with
// the body it read.
Bytes Rebuilt(TSWFStreamReader& reader) {
  reader.RebuildBody();
  return reader.GetBodyStream().Bytes();
}

// dynamic_cast to a reference throws std::bad_cast when the tag is of another class, which fails
// the test.
template <typename T>
T& As(TSWFObject& tag) {
  return dynamic_cast<T&>(tag);
}

}  // namespace

// Each row: a whole tag (header and body) read in a movie, its fields, then written, sent through
// XML and written again.
TEST(ControlTags, TagsReadWrittenAndSentThroughXML) {
  struct Row {
    const char* name;
    Bytes tag;
    std::function<void(TSWFObject&)> fields;
    // The bytes written; the tag as read when empty.
    Bytes written;
  };
  // The first two bytes of each tag are the short header, the code shifted left six bits with the
  // length in the low six: C4 0A is 0x0AC4, code 43 and length 4. A length of 0x3F, as in FF 0A,
  // announces a long header whose next four bytes hold the length. Protect with SecretHash is 1F
  // 06: code 24, length 2 + 28 + 1 = 31.
  const Row rows[] = {
      {"label without anchor", Hex("C4 0A 61 62 63 00"),
       [](TSWFObject& t) {
         EXPECT_EQ(As<TSWFFrameLabel>(t).Name, "abc");
         EXPECT_FALSE(As<TSWFFrameLabel>(t).IsAnchor);
         // A label without an anchor byte needs version 3; with the anchor byte it needs 6.
         EXPECT_EQ(t.MinVersion(), 3);
       }, {}},
      {"label with anchor", Hex("C5 0A 61 62 63 00 01"),
       [](TSWFObject& t) {
         EXPECT_TRUE(As<TSWFFrameLabel>(t).IsAnchor);
         EXPECT_EQ(t.MinVersion(), 6);
       }, {}},
      {"label in a long header", Hex("FF 0A 02 00 00 00 61 00"),
       [](TSWFObject& t) { EXPECT_EQ(As<TSWFFrameLabel>(t).Name, "a"); }, {}},
      {"protect empty", Hex("00 06"),
       [](TSWFObject& t) {
         EXPECT_EQ(As<TSWFProtect>(t).Hash, "");
         // An empty Protect needs version 2, and one with a hash needs 5.
         EXPECT_EQ(t.MinVersion(), 2);
       }, {}},
      {"protect with hash", Concat({Hex("1F 06 00 00"), ToBytes(SecretHash), Hex("00")}),
       [](TSWFObject& t) {
         EXPECT_EQ(As<TSWFProtect>(t).Hash, SecretHash);
         EXPECT_EQ(t.MinVersion(), 5);
       }, {}},
      {"export assets a and A", Hex("0A 0E 02 00 01 00 61 00 02 00 41 00"),
       [](TSWFObject& t) {
         // Names differing only in letter case stay separate assets when read from a file.
         EXPECT_EQ(As<TSWFExportAssets>(t).Assets, (std::vector<TSWFAsset>{{1, "a"}, {2, "A"}}));
       },
       // Both stay through XML too: names that repeat are separate assets of the file.
       {}},
      {"file attributes 19", Hex("44 11 19 00 00 00"),
       [](TSWFObject& t) {
         const auto& f = As<TSWFFileAttributes>(t);
         EXPECT_TRUE(f.HasMetadata);
         EXPECT_TRUE(f.UseNetwork);
         // 0x19 is HasMetadata 0x10, UseNetwork 0x01 and bit 0x08, which the class holds in
         // ExtraFlag, leaving Reserved 0.
         EXPECT_TRUE(f.ExtraFlag);
         EXPECT_EQ(f.Reserved, 0u);
       }, {}},
      {"file attributes 68", Hex("44 11 68 00 00 00"),
       [](TSWFObject& t) {
         const auto& f = As<TSWFFileAttributes>(t);
         EXPECT_FALSE(f.HasMetadata);
         EXPECT_FALSE(f.UseNetwork);
         EXPECT_TRUE(f.ExtraFlag);
         // 0x68 is 0x08 for ExtraFlag plus 0x60, kept in Reserved at its place in the byte.
         EXPECT_EQ(f.Reserved, 0x60u);
       }, {}},
      {"file attributes 08", Hex("44 11 08 00 00 00"),
       [](TSWFObject& t) {
         const auto& f = As<TSWFFileAttributes>(t);
         EXPECT_FALSE(f.HasMetadata);
         EXPECT_TRUE(f.ExtraFlag);
         EXPECT_EQ(f.Reserved, 0u);
       }, {}},
      {"product info", Hex("5A 0A 03 00 00 00 06 00 00 00 0A 00 02 00 01 00 04 00 03 00 00 11 22 33 44 55 66 77"),
       [](TSWFObject& t) {
         const auto& p = As<TSWFProductInfo>(t);
         // The build number's four 16-bit parts come as two 32-bit words, each the high part times
         // 65536 plus the low: 02 00 01 00 is 1 * 65536 + 2. The date is the last 8 bytes read
         // little-endian.
         EXPECT_EQ(p.BuildNumberHi, 1u * 65536 + 2);
         EXPECT_EQ(p.BuildNumberLo, 3u * 65536 + 4);
         EXPECT_EQ(p.CompileDate, 0x7766554433221100u);
       }, {}},
      {"script limits", Hex("44 10 00 01 3C 00"),
       [](TSWFObject& t) {
         EXPECT_EQ(As<TSWFScriptLimits>(t).MaxRecursionDepth, 256);
         EXPECT_EQ(As<TSWFScriptLimits>(t).ScriptTimeoutSeconds, 60);
       }, {}},
      {"tab index", Hex("84 10 05 00 02 00"),
       [](TSWFObject& t) {
         EXPECT_EQ(As<TSWFSetTabIndex>(t).Depth, 5);
         EXPECT_EQ(As<TSWFSetTabIndex>(t).TabIndex, 2);
       }, {}},
      {"scenes and labels", Hex("88 15 01 00 41 00 01 05 42 00"),
       [](TSWFObject& t) {
         const auto& s = As<TSWFDefineSceneAndFrameLabelData>(t);
         EXPECT_EQ(s.Scenes, (std::vector<TSWFScene>{{0, "A"}}));
         EXPECT_EQ(s.FrameLabels, (std::vector<TSWFFrameLabelEntry>{{5, "B"}}));
       }, {}},
      {"two scenes", Hex("8A 15 02 00 53 31 00 0A 53 32 00 00"),
       [](TSWFObject& t) {
         EXPECT_EQ(As<TSWFDefineSceneAndFrameLabelData>(t).Scenes, (std::vector<TSWFScene>{{0, "S1"}, {10, "S2"}}));
       }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto reader = testsupport::ReadMovie(swftest::MovieOfTags(row.tag, 10));
    // MovieOfTags closes the movie with an End, so the list holds the row's tag and that End.
    ASSERT_EQ(reader->TagList.size(), 2u);
    TSWFObject& tag = *reader->TagList[0]->TagObject();
    // The tag must be read into its class, not kept raw as a byte-code tag.
    ASSERT_EQ(dynamic_cast<TSWFByteCodeTag*>(&tag), nullptr);
    row.fields(tag);
    EXPECT_EQ(TagBytes(tag), row.tag);
    auto back = TagThroughXML(tag);
    // Written from its XML form, the tag must give the bytes it was read from, unless the row
    // names others.
    EXPECT_EQ(TagBytes(*back), row.written.empty() ? row.tag : row.written);
    // Written a second time from the XML form: the same again.
    EXPECT_EQ(TagBytes(*TagThroughXML(*back)), TagBytes(*back));
  }
}

TEST(ControlTags, AssignKeepsEveryAssetAndCopiesTheScenes) {
  TSWFExportAssets assets;
  assets.Assets = {{1, "a"}, {2, "A"}};
  TSWFExportAssets copy;
  copy.Assign(assets);
  EXPECT_EQ(copy.Assets, assets.Assets);

  TSWFImportAssets2 import;
  import.URL = "lib.swf";
  import.Reserved = 7;
  import.Assets = {{3, "x"}};
  TSWFImportAssets2 importCopy;
  importCopy.Assign(import);
  // Comparing the bytes covers the URL, Reserved and the assets at once.
  EXPECT_EQ(TagBytes(importCopy), TagBytes(import));

  TSWFDefineSceneAndFrameLabelData scenes;
  scenes.Scenes = {{0, "S1"}, {10, "S2"}};
  scenes.FrameLabels = {{3, "L"}};
  TSWFDefineSceneAndFrameLabelData scenesCopy;
  scenesCopy.Scenes = {{1, "old"}};
  // Assign replaces the target's scene list rather than adding to it.
  scenesCopy.Assign(scenes);
  EXPECT_EQ(scenesCopy.Scenes, scenes.Scenes);
  EXPECT_EQ(scenesCopy.FrameLabels, scenes.FrameLabels);

  TSWFEnableDebugger2 debugger;
  // Assign from a tag of another class throws.
  EXPECT_THROW(debugger.Assign(assets), platform::EConvertError);
}

TEST(ControlTags, AddAssetReplacesTheIDOfANameInAnyLetterCaseWhileXMLKeepsEveryAsset) {
  TSWFExportAssets tag;
  tag.AddAsset("Sym", 1);
  tag.AddAsset("other", 2);
  tag.AddAsset("SYM", 9);
  // AddAsset finds a name without regard to letter case and replaces only its ID. "SYM" therefore
  // sets 9 on the first entry, which keeps its spelling "Sym" and its place.
  EXPECT_EQ(tag.Assets, (std::vector<TSWFAsset>{{9, "Sym"}, {2, "other"}}));
  // Every child element is an asset, whatever its name, appended in order as the file reader
  // appends them (a repeated name stays); both attributes are required.
  auto read = TagFromXML(
      "<ExportAssets><Object ID=\"1\" Name=\"a\"/><Thing ID=\"2\" Name=\"A\"/>"
      "<Object ID=\"3\" Name=\"b\"/><Object ID=\"4\" Name=\"a\"/></ExportAssets>");
  EXPECT_EQ(As<TSWFExportAssets>(*read).Assets, (std::vector<TSWFAsset>{{1, "a"}, {2, "A"}, {3, "b"}, {4, "a"}}));
  EXPECT_THROW(TagFromXML("<SymbolClass><Object ID=\"1\"/></SymbolClass>"), platform::EVariantError);
  EXPECT_THROW(TagFromXML("<ImportAssets><Object ID=\"1\" Name=\"a\"/></ImportAssets>"), platform::EVariantError);
}

TEST(ControlTags, MoreAssetsThanTheCountHoldsAreRefused) {
  TSWFExportAssets tag;
  // The asset count is a 16-bit word, so 65536 assets are refused.
  tag.Assets.resize(65536, TSWFAsset{1, "a"});
  EXPECT_THROW(TagBytes(tag), platform::ERangeError);
  tag.Assets.pop_back();
  // 65535 assets of 4 bytes each (a 2-byte ID, "a" and its 0), after the 2-byte count and the
  // 6-byte long header.
  EXPECT_EQ(TagBytes(tag).size(), 6u + 2u + 65535u * 4u);
}

TEST(ControlTags, TextsWithAZeroByteAreRefusedOnWriting) {
  TSWFFrameLabel label;
  label.Name = std::string("a\0b", 3);
  // A 0 byte ends a string in the file, so a text holding one could not be read back the same, and
  // writing throws.
  EXPECT_THROW(TagBytes(label), platform::EConvertError);
  TSWFMetadata metadata;
  metadata.Value = std::string("x\0", 2);
  EXPECT_THROW(TagBytes(metadata), platform::EConvertError);
  TSWFDefineSceneAndFrameLabelData scenes;
  scenes.Scenes = {{0, std::string("s\0", 2)}};
  EXPECT_THROW(TagBytes(scenes), platform::EConvertError);
}

// The password from XML is hashed with a new salt and is written nowhere.
TEST(ControlTags, APasswordIsWrittenOnlyAsItsHash) {
  for (const char* name : {"Protect", "EnableDebugger", "EnableDebugger2"}) {
    SCOPED_TRACE(name);
    auto tag = TagFromXML(std::string("<") + name + " Password=\"secret\"/>");
    auto& protect = As<TSWFProtect>(*tag);
    EXPECT_EQ(protect.Password, "secret");
    // A password makes the tag write a hash, which needs version 5.
    EXPECT_GE(tag->MinVersion(), 5);
    const Bytes bytes = TagBytes(*tag);
    // A 2-byte header, the 00 00 reserved word, the 28-character hash and its 0.
    ASSERT_EQ(bytes.size(), 2u + 2u + 28u + 1u);
    const std::string hash(bytes.begin() + 4, bytes.end() - 1);
    EXPECT_EQ(hash.substr(0, 3), "$1$");
    // The hash starts with $1$ and a two-character salt; hashing "secret" again with that salt
    // must give the same text.
    EXPECT_EQ(MD5Crypt("secret", hash.substr(3, 2)), hash);
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 4), Hex("00 00"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("secret"), std::string::npos);

    TXMLReadWriteSettings settings;
    TXMLDocument doc;
    const IXMLNode element = TagElement(doc, *tag, settings);
    // The XML keeps the hash under Hash and holds the password nowhere.
    EXPECT_FALSE(element.HasAttribute("Password"));
    EXPECT_EQ(doc.SaveToXML().find("secret"), std::string::npos);
    const std::string xmlHash = element.Attribute("Hash");
    EXPECT_EQ(MD5Crypt("secret", xmlHash.substr(3, 2)), xmlHash);
  }
  // A hash given with the password wins; the password is then not kept.
  auto both = TagFromXML("<Protect Hash=\"" + SecretHash + "\" Password=\"other\"/>");
  EXPECT_EQ(As<TSWFProtect>(*both).Password, "");
  EXPECT_EQ(TagBytes(*both), Concat({Hex("1F 06 00 00"), ToBytes(SecretHash), Hex("00")}));
}

TEST(ControlTags, APasswordInAnElementThatFailsIsNotInTheMessage) {
  TSWFStreamReader movie;
  std::vector<std::string> texts;
  movie.OnXMLError = [&](TBasedSWFStream&, const TBasedSWFStream::TXMLNodeError& error) {
    texts.push_back(error.Text + "|" + error.Reason);
  };
  TXMLDocument doc;
  doc.LoadFromXML("<SWF SystemCoord=\"Twips\" XMax=\"20\" YMax=\"20\" FPS=\"12\" Version=\"8\">"
                  "<Protect Password=\"secret\" Reserved=\"bad\"/>"
                  "<DefineSprite ID=\"1\"><EnableDebugger Password='secret' LongHeader=\"maybe\"/></DefineSprite>"
                  "</SWF>");
  // Both elements fail on a bad attribute, one of them inside a sprite. Each message names the
  // Password attribute but never its value.
  EXPECT_FALSE(movie.LoadFromXML(doc, true));
  ASSERT_EQ(texts.size(), 2u);
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("Password"), std::string::npos) << text;
  }
}

TEST(ControlTags, FileAttributesKeepEveryBitThroughXML) {
  auto tag = TagFromXML("<FileAttributes HasMetadata=\"true\" UseNetwork=\"false\" OtherFlags=\"12\"/>");
  EXPECT_TRUE(As<TSWFFileAttributes>(*tag).ExtraFlag);
  EXPECT_EQ(As<TSWFFileAttributes>(*tag).Reserved, 4u);
  // OtherFlags 12 is 0x08 for ExtraFlag and 0x04 for Reserved; with HasMetadata 0x10 the flag byte
  // is 0x1C.
  EXPECT_EQ(TagBytes(*tag), Hex("44 11 1C 00 00 00"));
  // The attribute's present name, and the former one ("OtherFlags") above, read the same bits.
  EXPECT_EQ(TagBytes(*TagFromXML("<FileAttributes HasMetadata=\"true\" UseNetwork=\"false\" Reserved=\"12\"/>")),
            Hex("44 11 1C 00 00 00"));
  // Older XML without the attribute reads the two named flags.
  EXPECT_EQ(TagBytes(*TagFromXML("<FileAttributes HasMetadata=\"false\" UseNetwork=\"true\"/>")),
            Hex("44 11 01 00 00 00"));
  // Values holding the bits of the two named flags, 0x01 or 0x10, are refused, since those bits
  // have attributes of their own.
  for (const char* bits : {"1", "16", "17"}) {
    SCOPED_TRACE(bits);
    EXPECT_THROW(TagFromXML(std::string("<FileAttributes HasMetadata=\"false\" UseNetwork=\"true\" OtherFlags=\"") +
                            bits + "\"/>"),
                 platform::EConvertError);
  }
  // UseNetwork is required.
  EXPECT_THROW(TagFromXML("<FileAttributes HasMetadata=\"false\"/>"), platform::EVariantError);
}

TEST(ControlTags, MetadataReadsItsTextExactly) {
  const std::string text = "<rdf:RDF>\n  <dc:title>T\xC3\xA9st</dc:title>\r\n\t </rdf:RDF>";
  auto cdata = TagFromXML("<Metadata><Value><![CDATA[" + text + "]]></Value></Metadata>");
  EXPECT_EQ(As<TSWFMetadata>(*cdata).Value, text);
  // The CDATA text keeps its line ends and tabs byte for byte and is written with a 0 terminator.
  EXPECT_EQ(TagBytes(*cdata), Tag(tagMetadata, Concat({ToBytes(text), Hex("00")})));
  auto plain = TagFromXML("<Metadata><Any>plain text</Any><Value>ignored</Value></Metadata>");
  // The first child element gives the text whatever its name; later children, even one named
  // Value, are not read.
  EXPECT_EQ(As<TSWFMetadata>(*plain).Value, "plain text");
  EXPECT_EQ(As<TSWFMetadata>(*TagFromXML("<Metadata><Value/></Metadata>")).Value, "");
  // Text directly in the tag, or markup inside the child, is refused.
  EXPECT_THROW(TagFromXML("<Metadata>loose text</Metadata>"), platform::EConvertError);
  EXPECT_THROW(TagFromXML("<Metadata><Value><b/></Value></Metadata>"), platform::EConvertError);
}

TEST(ControlTags, ProductInfoReadsItsTextsAsFarAsTheyAreNumbers) {
  struct Row {
    const char* attributes;
    std::uint8_t major, minor;
    std::uint32_t hi, lo;
  };
  const Row rows[] = {
      {"Version=\"8.0\" BuildNumber=\"1.2.3.4\"", 8, 0, 1 * 65536 + 2, 3 * 65536 + 4},
      {"Version=\"8\" BuildNumber=\"1.2.3\"", 1, 0, 0, 0},
      {"Version=\"9.12345\"", 9, 123, 0, 0},
      {"Version=\"x.1\" BuildNumber=\"1.2.x.4\"", 1, 0, 0, 0},
      {"Version=\"10.\" BuildNumber=\"1.2.3.4.5\"", 1, 0, 0, 0},
  };
  // The first row has well-formed texts. For the others the table expects version 1.0 and build 0,
  // except 9.12345, whose major stays 9 and whose minor comes out 123.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    auto tag = TagFromXML(std::string("<ProductInfo ProductId=\"1\" Edition=\"0\" ") + row.attributes +
                          " Date=\"00000001:00000002\"/>");
    const auto& info = As<TSWFProductInfo>(*tag);
    EXPECT_EQ(info.MajorVersion, row.major);
    EXPECT_EQ(info.MinorVersion, row.minor);
    EXPECT_EQ(info.BuildNumberHi, row.hi);
    EXPECT_EQ(info.BuildNumberLo, row.lo);
    // Date 00000001:00000002 is the high and low 32-bit halves in hex, 0x100000002.
    EXPECT_EQ(info.CompileDate, 0x100000002u);
  }
  // Without a readable date, the current time in milliseconds since 1970.
  for (const char* date : {"", " Date=\"later\"", " Date=\"0000000G:00000000\"", " Date=\"12345678\""}) {
    SCOPED_TRACE(date);
    const std::uint64_t before = CurrentCompileDate();
    auto tag = TagFromXML(std::string("<ProductInfo ProductId=\"1\" Edition=\"2\" Version=\"1.0\"") + date + "/>");
    const std::uint64_t after = CurrentCompileDate();
    // The tag's date must fall between two readings of the clock taken around it.
    EXPECT_GE(As<TSWFProductInfo>(*tag).CompileDate, before);
    EXPECT_LE(As<TSWFProductInfo>(*tag).CompileDate, after);
    // Some time after 2020 and before 2100, in milliseconds.
    EXPECT_GT(before, 1577836800000u);
    EXPECT_LT(before, 4102444800000u);
  }
  // A new tag takes the current time as well.
  EXPECT_GE(TSWFProductInfo().CompileDate, 1577836800000u);
  // Numbers that do not fit their fields are refused, never cut.
  EXPECT_THROW(TagFromXML("<ProductInfo ProductId=\"1\" Edition=\"2\" Version=\"256.0\"/>"), platform::ERangeError);
  EXPECT_THROW(TagFromXML("<ProductInfo ProductId=\"1\" Edition=\"2\" Version=\"1.0\" BuildNumber=\"1.65536.0.0\"/>"),
               platform::ERangeError);
  EXPECT_THROW(TagFromXML("<ProductInfo ProductId=\"4294967296\" Edition=\"2\" Version=\"1.0\"/>"),
               platform::ERangeError);
  // 4294967295, the largest 32-bit value, is kept.
  EXPECT_EQ(As<TSWFProductInfo>(*TagFromXML("<ProductInfo ProductId=\"4294967295\" Edition=\"2\" Version=\"1.0\"/>"))
                .ProductId,
            0xFFFFFFFFu);
  // ProductId and Version are required.
  EXPECT_THROW(TagFromXML("<ProductInfo Edition=\"2\" Version=\"1.0\"/>"), platform::EVariantError);
  EXPECT_THROW(TagFromXML("<ProductInfo ProductId=\"1\" Edition=\"2\"/>"), platform::EVariantError);
}

TEST(ControlTags, AScalingGridFromXMLPutsItsAxesInOrder) {
  auto tag = TagFromXML("<DefineScalingGrid ID=\"2\" XMin=\"800\" XMax=\"200\" YMin=\"800\" YMax=\"200\"/>");
  const auto& grid = As<TSWFDefineScalingGrid>(*tag);
  // Each pair is put in order as smaller and larger, whichever attribute held them.
  EXPECT_EQ(grid.Splitter.Xmin(), 200);
  EXPECT_EQ(grid.Splitter.Xmax(), 800);
  EXPECT_EQ(grid.Splitter.Ymin(), 200);
  EXPECT_EQ(grid.Splitter.Ymax(), 800);
  EXPECT_EQ(TagBytes(*tag), Hex("89 13 02 00 58 C8 64 03 21 90 00"));
  // In pixels the coordinates are scaled.
  CoordFactor = 20;
  auto pixels = TagFromXML("<DefineScalingGrid ID=\"2\" XMin=\"40\" XMax=\"10\" YMin=\"10\" YMax=\"40\"/>");
  CoordFactor = 1;
  EXPECT_EQ(TagBytes(*pixels), Hex("89 13 02 00 58 C8 64 03 21 90 00"));
  // A bit count that the rectangle does not fit gives way to the rule's.
  EXPECT_EQ(TagBytes(*TagFromXML("<DefineScalingGrid ID=\"2\" XMin=\"200\" XMax=\"800\" YMin=\"200\" YMax=\"800\" "
                                 "RectBits=\"3\"/>")),
            Hex("89 13 02 00 58 C8 64 03 21 90 00"));
  // A RECT's bit count has five bits, at most 31, so 32 is refused.
  EXPECT_THROW(TagFromXML("<DefineScalingGrid ID=\"2\" XMax=\"1\" YMax=\"1\" RectBits=\"32\"/>"),
               platform::ERangeError);
  // All four coordinates are required.
  EXPECT_THROW(TagFromXML("<DefineScalingGrid ID=\"2\" XMax=\"1\"/>"), platform::EVariantError);
}

TEST(ControlTags, ScenesKeepTheirFrameOffsetsThroughXML) {
  TSWFDefineSceneAndFrameLabelData tag;
  tag.Scenes = {{0, "S1"}, {10, "S2"}};
  tag.FrameLabels = {{12, "L"}};
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, tag, settings);
  // Each scene is a Scene child with its name and frame offset, and each label a Frame child.
  EXPECT_EQ(element.XML(),
            "<DefineSceneAndFrameLabelData><Scene Name=\"S1\" FrameOffset=\"0\"/><Scene Name=\"S2\" "
            "FrameOffset=\"10\"/><Frame FrameNum=\"12\" Label=\"L\"/></DefineSceneAndFrameLabelData>");
  auto back = TagThroughXML(tag);
  EXPECT_EQ(As<TSWFDefineSceneAndFrameLabelData>(*back).Scenes, tag.Scenes);
  EXPECT_EQ(TagBytes(*back), TagBytes(tag));

  // Older XML without offsets reads them as 0; children of both kinds in any order; only
  // "Scene" exactly is a scene, everything else a label.
  auto mixed = TagFromXML(
      "<DefineSceneAndFrameLabelData><Frame FrameNum=\"1\" Label=\"a\"/><Scene Name=\"One\"/>"
      "<scene FrameNum=\"2\" Label=\"b\"/><Scene Name=\"Two\" FrameOffset=\"4\"/>"
      "</DefineSceneAndFrameLabelData>");
  const auto& m = As<TSWFDefineSceneAndFrameLabelData>(*mixed);
  EXPECT_EQ(m.Scenes, (std::vector<TSWFScene>{{0, "One"}, {4, "Two"}}));
  EXPECT_EQ(m.FrameLabels, (std::vector<TSWFFrameLabelEntry>{{1, "a"}, {2, "b"}}));
  // A lower-case scene is read as a label, so without FrameNum and Label it throws.
  EXPECT_THROW(TagFromXML("<DefineSceneAndFrameLabelData><scene Name=\"x\"/></DefineSceneAndFrameLabelData>"),
               platform::EVariantError);
}

TEST(ControlTags, MinVersions) {
  struct Row {
    std::uint16_t code;
    std::uint8_t version;
  };
  const Row rows[] = {{tagEnd, 1},         {tagShowFrame, 1},     {tagProtect, 2},           {tagProductInfo, 9},
                      {tagFrameLabel, 3},  {tagExportAssets, 5},  {tagImportAssets, 5},      {tagEnableDebugger, 5},
                      {tagEnableDebugger2, 6}, {tagScriptLimits, 7}, {tagSetTabIndex, 7},    {tagFileAttributes, 8},
                      {tagImportAssets2, 5}, {tagSymbolClass, 9},  {tagMetadata, 8},         {tagDefineScalingGrid, 8},
                      {tagDefineSceneAndFrameLabelData, 9}};
  // The minimum versions of empty tags made through the factory.
  for (const Row& row : rows) EXPECT_EQ(CreateTagObject(row.code)->MinVersion(), row.version) << row.code;
  TSWFProtect protect;
  protect.Password = "x";
  // A password raises Protect from 2 to 5 because a hash will be written.
  EXPECT_EQ(protect.MinVersion(), 5);
}

// Bodies the classes cannot give back as they are: each tag is kept raw with its bytes.
TEST(ControlTags, MalformedBodiesAreKeptRaw) {
  // Positions in the reasons count from the start of the tag, its 2-byte header included, so a
  // Protect body of one byte fails at position 2. A hash is looked for within 255 bytes. Counts
  // are checked against the bytes left before any item is read. An asset needs at least 3 bytes (a
  // 2-byte ID and the name's 0), and a scene or label at least 2. The label count 80 80 80 01 is 1
  // shifted left 21, 2097152. A ProductInfo of 25 bytes fails at body byte 22, the date's second
  // 4-byte half.
  swftest::ExpectHostileBodiesStayRaw({
      {"label without its 0 byte", tagFrameLabel, Hex("61 62"), "string at position 2 has no terminating 0 byte"},
      {"protect of one byte", tagProtect, Hex("00"), "2 bytes wanted at position 2, 1 left"},
      {"protect with the reserved word alone", tagProtect, Hex("00 00"),
       "the hash of 0 bytes has no 0 byte within its first 255"},
      {"protect hash without its 0 byte", tagProtect, Hex("00 00 24 31 24"),
       "the hash of 3 bytes has no 0 byte within its first 255"},
      {"protect with bytes after the hash", tagProtect, Hex("00 00 24 00 41"), "1 bytes after the hash's 0 byte"},
      {"debugger hash of 300 bytes", tagEnableDebugger2, Concat({Hex("00 00"), Bytes(300, 0x41), Hex("00")}),
       "the hash of 301 bytes has no 0 byte within its first 255"},
      {"export count beyond the body", tagExportAssets, Hex("FF FF 01 00 61 00"),
       "ExportAssets assets: 65535 of at least 3 bytes each cannot stand in the 4 bytes left"},
      {"export name without its 0 byte", tagExportAssets, Hex("01 00 01 00 61"),
       "string at position 6 has no terminating 0 byte"},
      {"import URL without its 0 byte", tagImportAssets, Hex("61 62"),
       "string at position 2 has no terminating 0 byte"},
      {"import2 without its reserved bytes", tagImportAssets2, Hex("61 00 01"), "2 bytes wanted at position 4, 1 left"},
      {"script limits cut", tagScriptLimits, Hex("00 01 3C"), "2 bytes wanted at position 4, 1 left"},
      {"file attributes of three bytes", tagFileAttributes, Hex("19 00 00"), "4 bytes wanted at position 2, 3 left"},
      {"metadata without its 0 byte", tagMetadata, ToBytes("<x/>"), "string at position 2 has no terminating 0 byte"},
      {"product info of 25 bytes", tagProductInfo, Bytes(25, 1), "4 bytes wanted at position 24, 3 left"},
      {"scaling grid cut in its RECT", tagDefineScalingGrid, Hex("02 00 58 C8 64"),
       "2 bytes wanted at position 6, 1 left"},
      {"scene count beyond the body", tagDefineSceneAndFrameLabelData, Hex("FF FF FF FF 0F 00"),
       "DefineSceneAndFrameLabelData scenes: 4294967295 of at least 2 bytes each cannot stand in the 1 bytes left"},
      {"label count beyond the body", tagDefineSceneAndFrameLabelData, Hex("00 80 80 80 01"),
       "DefineSceneAndFrameLabelData frame labels: 2097152 of at least 2 bytes each cannot stand in the 0 bytes left"},
      {"scene name without its 0 byte", tagDefineSceneAndFrameLabelData, Hex("01 00 41"),
       "string at position 4 has no terminating 0 byte"},
  });
}

TEST(ControlTags, EndAndShowFrameKeepTheirHeaderForms) {
  // Tag with true writes a long header, here for the first ShowFrame and the End; the reader must
  // keep each form.
  const Bytes body = Concat({Tag(tagShowFrame, {}, true), Tag(tagShowFrame), Tag(tagEnd, {}, true)});
  auto stream = swftest::StreamOf(swftest::Movie(body));
  TSWFStreamReader reader(*stream);
  reader.ReadTags(true, false);
  ASSERT_EQ(reader.TagList.size(), 3u);
  EXPECT_NE(dynamic_cast<TSWFShowFrame*>(reader.TagList[0]->TagObject()), nullptr);
  EXPECT_NE(dynamic_cast<TSWFEnd*>(reader.TagList[2]->TagObject()), nullptr);
  EXPECT_SAME_MOVIE_BODY(body, Rebuilt(reader));
  EXPECT_TRUE(reader.TagList[0]->LongHeader);
  EXPECT_FALSE(reader.TagList[1]->LongHeader);
  // Through XML: the long ones say so.
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  // A long header shows as LongHeader="true"; a short one adds nothing.
  EXPECT_EQ(TagElement(doc, *reader.TagList[2]->TagObject(), settings).XML(), "<End LongHeader=\"true\"/>");
  EXPECT_EQ(TagBytes(*TagThroughXML(*reader.TagList[0]->TagObject())), Tag(tagShowFrame, {}, true));
  EXPECT_EQ(TagBytes(*TagThroughXML(*reader.TagList[1]->TagObject())), Tag(tagShowFrame));
}

// A ShowFrame with a body is a ShowFrame that keeps it, and ends its frame, for the walk and for
// the list.
TEST(ControlTags, AShowFrameWithABodyStillEndsItsFrame) {
  const Bytes body = Concat({Tag(tagSetBackgroundColor, Hex("01 02 03")), Tag(tagShowFrame, Hex("AA")),
                             Tag(tagFrameLabel, Hex("61 00")), Tag(tagShowFrame), Tag(tagEnd)});
  auto stream = swftest::StreamOf(swftest::Movie(body));
  TSWFStreamReader reader(*stream);
  reader.ReadTags(true, false);
  ASSERT_EQ(reader.TagList.size(), 5u);
  ASSERT_NE(dynamic_cast<TSWFShowFrame*>(reader.TagList[1]->TagObject()), nullptr);
  // The byte AA stays in ExtraBytes, and the tag still ends frame 1, so the label after it is in
  // frame 2.
  EXPECT_EQ(reader.TagList[1]->TagObject()->ExtraBytes, Hex("AA"));
  EXPECT_EQ(reader.TagList[2]->Frame, 2);
  EXPECT_EQ(reader.TagList[1]->WrittenCode(), tagShowFrame);
  // FrameToTagIndex gives the index of the ShowFrame ending that frame: 1 for frame 1 and 3 for
  // frame 2.
  EXPECT_EQ(reader.FrameToTagIndex(1), 1);
  EXPECT_EQ(reader.FrameToTagIndex(2), 3);
  EXPECT_SAME_MOVIE_BODY(body, Rebuilt(reader));
}

TEST(ControlTags, ASpriteHoldingALabelAShowFrameAndAnEndStaysAligned) {
  const Bytes label = Tag(tagFrameLabel, Hex("66 31 00 01"));
  // The sprite body is ID 5 and frame count 1, then its tags; the label is "f1" followed by the
  // anchor byte 01.
  const Bytes spriteBody = Concat({Hex("05 00 01 00"), label, Tag(tagShowFrame), Tag(tagEnd)});
  const Bytes tags = Concat({Tag(tagDefineSprite, spriteBody), Tag(tagShowFrame)});
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(tags, 8));
  ASSERT_EQ(reader->TagList.size(), 3u);
  const TSWFTagInfo& entry = *reader->TagList[0];
  const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(entry.TagObject());
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->Tags.size(), 3u);
  EXPECT_EQ(As<TSWFFrameLabel>(*sprite->Tags[0]).Name, "f1");
  EXPECT_TRUE(As<TSWFFrameLabel>(*sprite->Tags[0]).IsAnchor);
  EXPECT_NE(dynamic_cast<const TSWFShowFrame*>(sprite->Tags[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<const TSWFEnd*>(sprite->Tags[2].get()), nullptr);
  ASSERT_EQ(entry.SubTags.size(), 3u);
  // Sub-tag offsets count from the start of the sprite tag. Its 2-byte header and 4 body bytes put
  // the label at 6, the label's 2 + 4 bytes put the ShowFrame at 12, and the ShowFrame's 2 put the
  // End at 14.
  const std::int32_t offsets[] = {6, 6 + 6, 6 + 6 + 2};
  const std::uint16_t codes[] = {tagFrameLabel, tagShowFrame, tagEnd};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(entry.SubTags[i]->Offset, offsets[i]) << i;
    EXPECT_EQ(entry.SubTags[i]->TagCode, codes[i]) << i;
  }
  // The ShowFrame inside the sprite is not counted for the movie; the outer one ends main frame 1.
  EXPECT_EQ(reader->TagList[1]->Frame, 1);
  // The rebuilt body is the tags plus the End the movie closes with.
  EXPECT_SAME_MOVIE_BODY(Concat({tags, Tag(tagEnd)}), Rebuilt(*reader));

  // Through XML the sub-tags have their names and the frame count comes from the ShowFrame.
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, *entry.TagObject(), settings);
  EXPECT_EQ(element.XML(),
            "<DefineSprite ID=\"5\"><FrameLabel Name=\"f1\" isAnchor=\"true\"/><ShowFrame/><End/></DefineSprite>");
  auto back = TagThroughXML(*entry.TagObject());
  // The frame count read from XML comes from the one ShowFrame, so the written sprite matches the
  // one read.
  EXPECT_EQ(As<TSWFDefineSprite>(*back).FrameCount, 1);
  EXPECT_EQ(TagBytes(*back), Tag(tagDefineSprite, spriteBody));
}
