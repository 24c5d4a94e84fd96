// The sound tags: round-trip rows, the SOUNDINFO rules (values of 0 count as absent, envelope
// limits, XML children), the MP3 stream head and the stream-sound context of the blocks at the
// top level and inside sprites.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Sprite.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace swf;
using swftest::BodyBytes;
using swftest::TagThroughXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// Rows fed to the harness macro below; each gives a case name, a tag code, SWF version 10, a body
// in hex and XML attribute values paired with that body. In the first row the flag byte 2E holds
// format 2, rate 3, a set size bit and a clear type bit, 10 00 00 00 is a sample count of 16, 34
// 12 is a seek of 0x1234 (4660), and AA BB is the payload that goes to sound0.dat.
const TTagCase SoundRows[] = {
    {"DefineSoundMP3",
     tagDefineSound,
     10,
     Hex("01 00 2E 10 00 00 00 34 12 AA BB"),
     {{"ID", "1"},
      {"SoundFormat", "2"},
      {"SoundRate", "3"},
      {"SoundSize", "true"},
      {"SoundType", "false"},
      {"SampleCount", "16"},
      {"SeekSamples", "4660"},
      {"File", "sound0.dat"}}},
    {"DefineSoundLittleEndianNoPayload", tagDefineSound, 10, Hex("02 00 3C 00 01 00 00"), {{"SoundFormat", "3"}}},
    {"DefineSoundADPCMStereo", tagDefineSound, 10, Hex("03 00 17 FF FF FF FF 01 02 03"),
     {{"SoundType", "true"}, {"SampleCount", "4294967295"}}},
    {"StartSoundNoFlags", tagStartSound, 10, Hex("05 00 00"), {{"ID", "5"}, {"SyncStop", "false"}}},
    {"StartSoundEnvelope", tagStartSound, 10, Hex("05 00 0C 03 00 02 00 00 00 00 00 80 00 00 44 AC 00 00 00 00 00 80"),
     {{"LoopCount", "3"}}},
    {"StartSoundInOutLoopsStop", tagStartSound, 10, Hex("05 00 27 10 00 00 00 20 00 00 00 02 00"),
     {{"SyncStop", "true"}, {"InPoint", "16"}, {"OutPoint", "32"}, {"LoopCount", "2"}}},
    {"StartSoundReservedBits", tagStartSound, 10, Hex("05 00 D0"), {{"Reserved", "3"}, {"SyncNoMultiple", "true"}}},
    {"StartSound2ClassName", tagStartSound2, 10, Hex("61 62 00 10"), {{"ClassName", "ab"}}},
    {"StartSound2EmptyName", tagStartSound2, 10, Hex("00 01 07 00 00 00"), {{"ClassName", ""}, {"InPoint", "7"}}},
    // Values of 0 announced by their flags, and an envelope of no points, stay as read.
    {"StartSoundZeroInPointAndLoops", tagStartSound, 10, Hex("05 00 05 00 00 00 00 00 00"), {{"InPoint", "0"}, {"LoopCount", "0"}}},
    {"StartSoundEmptyEnvelope", tagStartSound, 10, Hex("05 00 08 00"), {{"EmptyEnvelope", "true"}}},
    {"SoundStreamHeadPCM", tagSoundStreamHead, 10, Hex("0E 3F 80 04"), {}},
    {"SoundStreamHeadReservedBits", tagSoundStreamHead, 10, Hex("F5 16 40 00"), {{"Reserved", "15"}}},
    {"SoundStreamHead2Nellymoser", tagSoundStreamHead2, 10, Hex("00 62 00 02"), {}},
    {"SoundStreamBlockWhole", tagSoundStreamBlock, 10, Hex("AA BB CC"), {{"File", "sound0.dat"}}},
    {"SoundStreamBlockEmpty", tagSoundStreamBlock, 10, Hex(""), {}},
};

// A tag of the code read from a body on its own, with the stream compression of a head before it.
template <typename T>
std::unique_ptr<T> ReadBody(std::uint16_t code, const Bytes& body, std::uint8_t streamCompression = 0) {
  // The tag is made through the factory by its code, so the class chosen for that code is the one
  // under test. EXPECT_NE rather than ASSERT_NE is used because gtest's ASSERT macros need a
  // function returning void.
  std::unique_ptr<TSWFObject> made = CreateTagObject(code);
  auto* typed = dynamic_cast<T*>(made.get());
  EXPECT_NE(typed, nullptr);
  // Only classes that have a StreamSoundCompression member get it, set before ReadData, because
  // how a block body splits depends on the compression of the head before it. Other tag types skip
  // this at compile time.
  if constexpr (requires { typed->StreamSoundCompression; }) typed->StreamSoundCompression = streamCompression;
  // ReadData is given the body length through BodySize, as a tag read from a movie would be.
  made->BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine be(body);
  made->ReadData(be);
  // The whole body must be consumed, so a read that stops early or runs on fails here.
  EXPECT_EQ(be.BytesLeft(), 0u);
  // Ownership passes from the base pointer to the typed one. Both point at the same object, so
  // releasing before wrapping keeps it from being freed twice.
  made.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

// Runs the SoundRows table through the shared tag harness under the name Sounds.
QUILLON_TAG_HARNESS(Sounds, SoundRows);

TEST(DefineSound, ReadsTheMP3FieldsAndGoesToXMLInlineOrAsASoundFile) {
  // The body is the first row's: ID 1, flag byte 2E, a 32-bit sample count of 16, a 16-bit MP3
  // seek of 0x1234, then two payload bytes.
  auto sound = ReadBody<TSWFDefineSound>(tagDefineSound, Hex("01 00 2E 10 00 00 00 34 12 AA BB"));
  EXPECT_EQ(sound->ID, 1);
  EXPECT_EQ(sound->SoundFormat, SoundFormatMP3);
  EXPECT_EQ(sound->SoundRate, 3);
  EXPECT_TRUE(sound->SoundSize);
  EXPECT_FALSE(sound->SoundType);
  EXPECT_EQ(sound->SampleCount, 16u);
  EXPECT_EQ(sound->SeekSamples, 0x1234);
  EXPECT_EQ(Bytes(sound->DataBytes().begin(), sound->DataBytes().end()), Hex("AA BB"));
  // MP3 is format 2, which needs version 4, as the MinVersion table below also shows.
  EXPECT_EQ(sound->MinVersion(), 4);

  testsupport::TempDir folder;
  TXMLReadWriteSettings settings;
  // The XML file name sets the folder that external data files are written to, so sound0.dat is
  // looked for beside movie.xml.
  settings.SetXMLFileName(folder.File("movie.xml"));
  std::string xml;
  // With default settings the payload leaves the XML as a File attribute plus a file holding AA
  // BB. Reading the XML back must give the same body.
  auto external = TagThroughXML(*sound, settings, 10, &xml);
  EXPECT_NE(xml.find("File=\"sound0.dat\""), std::string::npos) << xml;
  EXPECT_EQ(testsupport::ReadFileBytes(folder.File("sound0.dat")), Hex("AA BB"));
  EXPECT_EQ(BodyBytes(*external), BodyBytes(*sound));

  // Excluding dkSound from the external kinds puts the payload inline as hex text (AABB), with no
  // File attribute.
  settings.ExternalKinds.Exclude(dkSound);
  auto inline_ = TagThroughXML(*sound, settings, 10, &xml);
  EXPECT_NE(xml.find(">AABB<"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("File="), std::string::npos) << xml;
  EXPECT_EQ(BodyBytes(*inline_), BodyBytes(*sound));
}

TEST(DefineSound, MinVersionFollowsTheFormat) {
  TSWFDefineSound sound;
  // Formats 0 and 1 need version 1, formats 2 and 3 need version 4, and format 6 needs version 6.
  for (const auto& [format, version] : {std::pair{0, 1}, {1, 1}, {2, 4}, {3, 4}, {6, 6}}) {
    sound.SoundFormat = static_cast<std::uint8_t>(format);
    EXPECT_EQ(sound.MinVersion(), version) << "format " << format;
  }
}

TEST(StartSound, ValuesOfZeroAndEmptyEnvelopesKeepTheFormTheyWereReadIn) {
  struct Case {
    const char* name;
    Bytes body;
    // After SetInPoint, SetOutPoint and SetLoopCount of the values read: a value of 0 is absent.
    Bytes afterSetters;
  };
  // In the last case the flags 03 announce both points. After the setters the in-point of 0 is
  // dropped, leaving flags 02 and only the out-point 9.
  const Case cases[] = {
      {"in-point 0", Hex("05 00 01 00 00 00 00"), Hex("05 00 00")},
      {"out-point 0", Hex("05 00 02 00 00 00 00"), Hex("05 00 00")},
      {"loop count 0", Hex("05 00 04 00 00"), Hex("05 00 00")},
      {"envelope of no points", Hex("05 00 08 00"), Hex("05 00 08 00")},
      {"in-point 0 beside an out-point", Hex("05 00 03 00 00 00 00 09 00 00 00"), Hex("05 00 02 09 00 00 00")},
  };
  for (const Case& c : cases) {
    auto sound = ReadBody<TSWFStartSound>(tagStartSound, c.body);
    EXPECT_EQ(BodyBytes(*sound), c.body) << c.name;
    // Each value read is passed back through its setter, which treats 0 as absent and clears its
    // flag. An envelope is not touched by these setters, so the envelope case keeps 08 00.
    sound->SetInPoint(sound->InPoint);
    sound->SetOutPoint(sound->OutPoint);
    sound->SetLoopCount(sound->LoopCount);
    EXPECT_EQ(BodyBytes(*sound), c.afterSetters) << c.name;
  }
  // An envelope flag without points on a tag made new is not written.
  TSWFStartSound made;
  made.ID = 5;
  made.HasEnvelope = true;
  // Unlike the read case 05 00 08 00, the flag set by hand with no points leaves just the ID and a
  // zero flag byte.
  EXPECT_EQ(BodyBytes(made), Hex("05 00 00"));
}

TEST(StartSound, TheEnvelopeExampleReadsItsPoints) {
  // Flags 0C announce loops and an envelope, 03 00 is a loop count of 3, and 02 is the point
  // count. Each point is a 32-bit position followed by a left and a right 16-bit level; 44 AC 00
  // 00 is position 44100.
  auto sound = ReadBody<TSWFStartSound>(tagStartSound,
                                        Hex("05 00 0C 03 00 02 00 00 00 00 00 80 00 00 44 AC 00 00 00 00 00 80"));
  EXPECT_EQ(sound->ID, 5);
  EXPECT_TRUE(sound->HasLoops);
  EXPECT_EQ(sound->LoopCount, 3);
  ASSERT_EQ(sound->Envelope.size(), 2u);
  // TSWFSoundEnvelope is braced as left level, position, right level. So the first point has left
  // 0x8000 at position 0, and the second has right 0x8000 at position 44100.
  EXPECT_EQ(sound->Envelope[0], (TSWFSoundEnvelope{0x8000, 0, 0}));
  EXPECT_EQ(sound->Envelope[1], (TSWFSoundEnvelope{0, 44100, 0x8000}));
}

TEST(StartSound, AnEnvelopeOfMoreThan255PointsIsRefusedOnWrite) {
  TSWFStartSound sound;
  sound.HasEnvelope = true;
  sound.Envelope.resize(255);
  // The point count is one byte, so 255 points is the most allowed. The body is 2 ID bytes, a flag
  // byte, the count, and 8 bytes per point.
  EXPECT_EQ(BodyBytes(sound).size(), 3u + 1u + 255u * 8u);
  sound.Envelope.resize(256);
  TBitsEngine out;
  // With 256 points the count cannot fit its byte, and writing throws ERangeError.
  EXPECT_THROW(sound.WriteData(out), platform::ERangeError);
}

TEST(StartSound, AnEnvelopeCountBeyondTheBodyRaises) {
  TSWFStartSound sound;
  // The count FF claims 255 points, 2040 bytes, but only 8 bytes follow, so reading throws
  // EReadError.
  const Bytes body = Hex("05 00 08 FF 00 00 00 00 00 00 00 00");
  sound.BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine be(body);
  EXPECT_THROW(sound.ReadData(be), platform::EReadError);
}

TEST(StartSound, XMLTakesElementChildrenOnlyAsEnvelopePoints) {
  platform::TXMLDocument doc;
  // The comment and the text node are skipped. Both the Envelope and the Point children are taken
  // as points whatever their element name, and booleans are given as TRUE and 0.
  doc.LoadFromXML(
      "<StartSound ID=\"5\" SyncStop=\"TRUE\" SyncNoMultiple=\"0\" InPoint=\"0\" LoopCount=\"2\">\n"
      "  <!-- a comment -->\n  text between\n"
      "  <Envelope Pos44=\"1\" LeftLevel=\"2\" RightLevel=\"3\"/>\n"
      "  <Point Pos44=\"4\" LeftLevel=\"5\" RightLevel=\"6\"/>\n"
      "</StartSound>");
  TXMLReadWriteSettings settings;
  TSWFStartSound sound;
  sound.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_TRUE(sound.SyncStop);
  EXPECT_FALSE(sound.SyncNoMultiple);
  // An in-point given, 0 included, is announced: the XML form writes it only for one read so.
  EXPECT_TRUE(sound.HasInPoint);
  ASSERT_EQ(sound.Envelope.size(), 2u);
  EXPECT_EQ(sound.Envelope[1], (TSWFSoundEnvelope{5, 4, 6}));
  // Flags 2D are sync stop (20), envelope (08), loops (04) and in-point (01). Then come the
  // in-point 0, a loop count of 2, a count of 2, and the two 8-byte points.
  EXPECT_EQ(BodyBytes(sound), Hex("05 00 2D 00 00 00 00 02 00 02 01 00 00 00 02 00 03 00 04 00 00 00 05 00 06 00"));

  platform::TXMLDocument bare;
  bare.LoadFromXML("<StartSound ID=\"5\" SyncStop=\"false\" SyncNoMultiple=\"false\"> <!-- none --> </StartSound>");
  TSWFStartSound empty;
  empty.ReadFromXML(bare.DocumentElement(), settings);
  // A body of only whitespace and a comment gives no envelope flag, so only the ID and a zero flag
  // byte are written.
  EXPECT_FALSE(empty.HasEnvelope);
  EXPECT_EQ(BodyBytes(empty), Hex("05 00 00"));

  platform::TXMLDocument missing;
  missing.LoadFromXML("<StartSound ID=\"5\" SyncStop=\"false\"/>");
  TSWFStartSound noSync;
  // SyncNoMultiple is left out here, and its absence raises EVariantError.
  EXPECT_THROW(noSync.ReadFromXML(missing.DocumentElement(), settings), platform::EVariantError);
}

TEST(SoundStreamHead, AnMP3HeadIsAlwaysWrittenWithItsLatencySeek) {
  // 0E holds the playback rate 3 and a set size bit, 2F holds stream compression 2 (MP3), and 80
  // 04 is 1152 samples. The body stops before the latency seek.
  auto shortHead = ReadBody<TSWFSoundStreamHead>(tagSoundStreamHead, Hex("0E 2F 80 04"));
  EXPECT_EQ(shortHead->StreamSoundCompression, SoundFormatMP3);
  EXPECT_EQ(shortHead->PlaybackSoundRate, 3);
  EXPECT_TRUE(shortHead->PlaybackSoundSize);
  EXPECT_EQ(shortHead->StreamSoundSampleCount, 1152);
  // The missing latency seek is written as 00 00, so the written body is two bytes longer than the
  // one read.
  EXPECT_EQ(BodyBytes(*shortHead), Hex("0E 2F 80 04 00 00"));
  EXPECT_EQ(shortHead->MinVersion(), 4);

  // The full MP3 head of both codes: the file form, Assign and XML give the same bytes.
  for (const std::uint16_t code : {tagSoundStreamHead, tagSoundStreamHead2}) {
    SCOPED_TRACE(code);
    const Bytes body = Hex("0E 2F 80 04 34 12");
    auto head = ReadBody<TSWFSoundStreamHead>(code, body);
    EXPECT_EQ(head->LatencySeek, 0x1234);
    EXPECT_EQ(BodyBytes(*head), body);
    auto copy = CreateTagObject(code);
    copy->Assign(*head);
    EXPECT_EQ(BodyBytes(*copy), body);
    TXMLReadWriteSettings settings;
    std::string xml;
    auto back = TagThroughXML(*head, settings, 10, &xml);
    EXPECT_NE(xml.find("LatencySeek=\"4660\""), std::string::npos) << xml;
    EXPECT_EQ(BodyBytes(*back), body);
  }
}

TEST(SoundStreamHead, MinVersionOfBothCodes) {
  TSWFSoundStreamHead head;
  TSWFSoundStreamHead2 head2;
  // MP3 (2) needs version 4 for both codes. Any other compression listed needs 1 for
  // SoundStreamHead and 3 for SoundStreamHead2, except 6, which needs 6.
  for (const auto& [compression, v1, v2] : {std::tuple{0, 1, 3}, {1, 1, 3}, {2, 4, 4}, {3, 1, 3}, {6, 1, 6}}) {
    head.StreamSoundCompression = head2.StreamSoundCompression = static_cast<std::uint8_t>(compression);
    EXPECT_EQ(head.MinVersion(), v1) << compression;
    EXPECT_EQ(head2.MinVersion(), v2) << compression;
  }
}

TEST(SoundStreamHead, XMLNeedsItsPlaybackAndStreamChildren) {
  platform::TXMLDocument doc;
  // Only Playback is given. Without the Stream child, reading raises EVariantError.
  doc.LoadFromXML("<SoundStreamHead><Playback SoundRate=\"1\" SoundSize=\"true\" SoundType=\"false\"/></SoundStreamHead>");
  TXMLReadWriteSettings settings;
  TSWFSoundStreamHead head;
  EXPECT_THROW(head.ReadFromXML(doc.DocumentElement(), settings), platform::EVariantError);
}

// Blocks take the compression of the last head of their own timeline: the movie's, or the
// sprite's, which starts with none and does not change the movie's.
TEST(SoundStreamBlock, TakesTheCompressionOfTheLastHeadAtTheTopAndInsideSprites) {
  using swftest::Tag;
  // Under MP3 this splits into sample count 1, seek 2 and one data byte. Under another compression
  // all 5 bytes are data.
  const Bytes mp3Block = Hex("01 00 02 00 AA");
  // Sprite 7 has a SoundStreamHead2 with compression 3 (3E) and a block, then a second head with
  // MP3 (2E) and another block.
  const Bytes sprite = Concat({Hex("07 00 01 00"), Tag(tagSoundStreamHead2, Hex("00 3E 10 00")),
                               Tag(tagSoundStreamBlock, mp3Block, true), Hex("40 00"),
                               Tag(tagSoundStreamHead, Hex("00 2E 10 00 00 00")),
                               Tag(tagSoundStreamBlock, mp3Block, true), Tag(tagEnd)});
  // Sprite 8 has a block but no head of its own.
  const Bytes headless = Concat({Hex("08 00 01 00"), Tag(tagSoundStreamBlock, mp3Block, true), Tag(tagEnd)});
  const Bytes body = Concat({Tag(tagSoundStreamHead, Hex("0E 2F 80 04 00 00")), Tag(tagSoundStreamBlock, mp3Block, true),
                             Tag(tagDefineSprite, sprite), Tag(tagDefineSprite, headless),
                             Tag(tagSoundStreamBlock, mp3Block, true), Tag(tagEnd)});
  auto reader = testsupport::ReadMovie(swftest::Movie(body, 10));
  // The top level holds six tags: the head, a block, the two sprites, a block and End.
  ASSERT_EQ(reader->TagList.size(), 6u);
  auto block = [](TSWFObject* tag) -> TSWFSoundStreamBlock& {
    auto* typed = dynamic_cast<TSWFSoundStreamBlock*>(tag);
    EXPECT_NE(typed, nullptr);
    return *typed;
  };
  const TSWFSoundStreamBlock& top = block(reader->TagList[1]->TagObject());
  EXPECT_EQ(top.StreamSoundCompression, SoundFormatMP3);
  EXPECT_EQ(top.SampleCount, 1);
  EXPECT_EQ(top.SeekSamples, 2);
  EXPECT_EQ(top.DataSize(), 1);
  auto& inSprite = dynamic_cast<TSWFDefineSprite&>(*reader->TagList[2]->TagObject());
  // The first block in the sprite follows a compression-3 head, so no MP3 fields are split off and
  // DataSize stays 5.
  EXPECT_EQ(block(inSprite.Tags[1].get()).StreamSoundCompression, 3);
  EXPECT_EQ(block(inSprite.Tags[1].get()).DataSize(), 5);
  EXPECT_EQ(block(inSprite.Tags[4].get()).StreamSoundCompression, SoundFormatMP3);
  EXPECT_EQ(block(inSprite.Tags[4].get()).DataSize(), 1);
  auto& withoutHead = dynamic_cast<TSWFDefineSprite&>(*reader->TagList[3]->TagObject());
  // The sprite with no head gives its block compression 0, not the movie's MP3.
  EXPECT_EQ(block(withoutHead.Tags[0].get()).StreamSoundCompression, 0);
  // The block after both sprites still has MP3, so the heads inside sprite 7 did not change the
  // movie's compression.
  EXPECT_EQ(block(reader->TagList[4]->TagObject()).StreamSoundCompression, SoundFormatMP3);

  // Rebuilding must give back the bytes read, byte for byte.
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, reader->GetBodyStream().Bytes());
}

TEST(SoundStreamBlock, AnMP3BlockShorterThanItsFieldsStaysRaw) {
  using swftest::Tag;
  // Three bytes are fewer than the four that an MP3 block's sample count and seek take.
  const Bytes cut = Tag(tagSoundStreamBlock, Hex("01 00 02"), true);
  const Bytes body = Concat({Tag(tagSoundStreamHead, Hex("0E 2F 80 04 00 00")), cut, Tag(tagShowFrame), Tag(tagEnd)});
  auto reader = testsupport::ReadMovie(swftest::Movie(body, 10));
  ASSERT_EQ(reader->TagList.size(), 4u);
  // The cut block is kept as a raw byte-code tag, and the ShowFrame after it is still read in its
  // place.
  EXPECT_NE(dynamic_cast<TSWFByteCodeTag*>(reader->TagList[1]->TagObject()), nullptr);
  EXPECT_EQ(reader->TagList[2]->TagCode, tagShowFrame);
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, reader->GetBodyStream().Bytes());
}

TEST(SoundStreamBlock, XMLWithSampleCountIsAnMP3Block) {
  // The block is read under MP3, so its sample count and seek are split off before the single data
  // byte.
  auto block = ReadBody<TSWFSoundStreamBlock>(tagSoundStreamBlock, Hex("01 00 02 00 AA"), SoundFormatMP3);
  TXMLReadWriteSettings settings;
  settings.ExternalKinds.Exclude(dkSound);
  std::string xml;
  auto back = TagThroughXML(*block, settings, 10, &xml);
  EXPECT_NE(xml.find("SampleCount=\"1\" SeekSamples=\"2\""), std::string::npos) << xml;
  // A block whose XML carries SampleCount is read back with MP3 compression, so it writes the same
  // five bytes.
  EXPECT_EQ(dynamic_cast<TSWFSoundStreamBlock&>(*back).StreamSoundCompression, SoundFormatMP3);
  EXPECT_EQ(BodyBytes(*back), Hex("01 00 02 00 AA"));
}
