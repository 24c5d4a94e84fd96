// Every 0-terminated string of the file form, in tags and in actions: a text holding a 0 byte
// (which the XML form carries as U+F700) would read back shorter, with the rest left over as
// bytes the reader does not expect, so writing it is refused with the field's name.
#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/RecordChecks.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/tags/ABCTags.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace swf;
using swftest::TagFromXML;

namespace {

// The message of the conversion error writing the tag raises; empty when it raises none.
std::string WriteError(TSWFObject& tag) {
  // WriteToStream is the write entry that also stores the computed fields. A refusal must come
  // from this path, not only from the const writer.
  TBitsEngine out;
  try {
    tag.WriteToStream(out);
  } catch (const platform::EConvertError& error) {
    // Only a conversion error counts as the refusal under test; its text alone is returned so it
    // can be compared whole.
    return error.what();
  } catch (const platform::Exception& error) {
    // Any other library error also comes back as text, prefixed so it cannot equal the expected
    // message, and its text then shows in the failed expectation.
    return std::string("another error: ") + error.what();
  }
  // An empty result means the tag was written without complaint, so the case's expectation fails.
  return {};
}

}  // namespace

TEST(ZeroTerminatedStrings, AZeroByteInAnyOfThemIsRefusedOnWritingWithTheFieldsName) {
  // "&#xF700;" is the 0 byte in the XML form.
  const struct {
    // The field label does two jobs: it names the case in the trace and it starts the expected
    // error text.
    const char* Field;
    // Each case builds its own tag when it runs, so no case sees a tag another case has written.
    std::function<std::unique_ptr<TSWFObject>()> Make;
  } cases[] = {
      {"FrameLabel Name", [] { return TagFromXML("<FrameLabel Name=\"a&#xF700;b\"/>"); }},
      {"Protect Hash", [] { return TagFromXML("<Protect Hash=\"a%00b\"/>"); }},
      {"EnableDebugger Hash", [] { return TagFromXML("<EnableDebugger Hash=\"a%00b\"/>"); }},
      {"EnableDebugger2 Hash", [] { return TagFromXML("<EnableDebugger2 Hash=\"a%00b\"/>"); }},
      {"ExportAssets Name",
       [] { return TagFromXML("<ExportAssets><Object ID=\"1\" Name=\"a&#xF700;\"/></ExportAssets>"); }},
      {"SymbolClass Name",
       [] { return TagFromXML("<SymbolClass><Object ID=\"1\" Name=\"a&#xF700;\"/></SymbolClass>"); }},
      {"ImportAssets URL", [] { return TagFromXML("<ImportAssets URL=\"a&#xF700;.swf\"/>"); }},
      {"ImportAssets Name",
       [] { return TagFromXML("<ImportAssets URL=\"a.swf\"><Object ID=\"1\" Name=\"a&#xF700;\"/></ImportAssets>"); }},
      {"ImportAssets2 URL", [] { return TagFromXML("<ImportAssets2 URL=\"a&#xF700;.swf\"/>"); }},
      {"ImportAssets2 Name",
       [] { return TagFromXML("<ImportAssets2 URL=\"a.swf\"><Object ID=\"1\" Name=\"a&#xF700;\"/></ImportAssets2>"); }},
      {"Metadata Value", [] { return TagFromXML("<Metadata><Value>x&#xF700;</Value></Metadata>"); }},
      {"DefineSceneAndFrameLabelData Scene Name",
       [] {
         // A scene name and a frame label are separate 0-terminated strings of this tag, so each
         // gets its own case.
         return TagFromXML("<DefineSceneAndFrameLabelData><Scene Name=\"a&#xF700;\"/></DefineSceneAndFrameLabelData>");
       }},
      {"DefineSceneAndFrameLabelData Frame Label",
       [] {
         return TagFromXML(
             "<DefineSceneAndFrameLabelData><Frame FrameNum=\"0\" Label=\"a&#xF700;\"/>"
             "</DefineSceneAndFrameLabelData>");
       }},
      {"DoABC Name",
       [] {
         // The XML reader refuses the name already; a name set by hand is refused on writing.
         auto tag = std::make_unique<TSWFDoABC>();
         // The length 3 keeps the 0 byte and the "b" after it; built from the literal alone, the
         // string would end at the 0 byte.
         tag->Name = std::string("a\0b", 3);
         // The derived pointer is moved into the base type because the lambda's return type must
         // match Make.
         return std::unique_ptr<TSWFObject>(std::move(tag));
       }},
      {"DefineFontName Font",
       [] { return TagFromXML("<DefineFontName FontID=\"1\" Font=\"a&#xF700;b\" Copyright=\"c\"/>"); }},
      {"DefineFontName Copyright",
       [] { return TagFromXML("<DefineFontName FontID=\"1\" Font=\"a\" Copyright=\"&#xF700;\"/>"); }},
      {"PlaceObject2 Name", [] { return TagFromXML("<PlaceObject2 Depth=\"1\" Name=\"a&#xF700;\"/>"); }},
      {"PlaceObject3 Name", [] { return TagFromXML("<PlaceObject3 Depth=\"1\" Name=\"a&#xF700;\"/>"); }},
      {"PlaceObject3 ClassName", [] { return TagFromXML("<PlaceObject3 Depth=\"1\" ClassName=\"a&#xF700;\"/>"); }},
      {"StartSound2 ClassName",
       [] { return TagFromXML("<StartSound2 ClassName=\"a&#xF700;\" SyncStop=\"false\" SyncNoMultiple=\"false\"/>"); }},
      {"DefineEditText ClassName",
       [] {
         // The three DefineEditText cases share the same bounds and flags and differ only in which
         // string holds the 0 byte.
         return TagFromXML(
             "<DefineEditText ID=\"1\" XMin=\"0\" YMin=\"0\" XMax=\"0\" YMax=\"0\" AutoSize=\"false\" "
             "UseOutlines=\"false\" ClassName=\"a&#xF700;\" Height=\"240\"/>");
       }},
      {"DefineEditText Variable",
       [] {
         return TagFromXML(
             "<DefineEditText ID=\"1\" XMin=\"0\" YMin=\"0\" XMax=\"0\" YMax=\"0\" AutoSize=\"false\" "
             "UseOutlines=\"false\" Variable=\"a&#xF700;\"/>");
       }},
      {"DefineEditText Value",
       [] {
         return TagFromXML(
             "<DefineEditText ID=\"1\" XMin=\"0\" YMin=\"0\" XMax=\"0\" YMax=\"0\" AutoSize=\"false\" "
             "UseOutlines=\"false\"><Value>a&#xF700;</Value></DefineEditText>");
       }},
      {"GetURL URL", [] { return TagFromXML("<DoAction><GetURL URL=\"a&#xF700;\" Target=\"\"/></DoAction>"); }},
      {"GetURL Target", [] { return TagFromXML("<DoAction><GetURL URL=\"a\" Target=\"&#xF700;\"/></DoAction>"); }},
      {"SetTarget TargetName", [] { return TagFromXML("<DoAction><SetTarget TargetName=\"a&#xF700;\"/></DoAction>"); }},
      {"GoToLabel Label", [] { return TagFromXML("<DoAction><GoToLabel Label=\"a&#xF700;\"/></DoAction>"); }},
      {"Push Variable",
       [] { return TagFromXML("<DoAction><Push><Variable Type=\"str\">a&#xF700;</Variable></Push></DoAction>"); }},
      {"ConstantPool Variable",
       [] { return TagFromXML("<DoAction><ConstantPool><Variable>a&#xF700;</Variable></ConstantPool></DoAction>"); }},
      {"DefineFunction Name",
       [] { return TagFromXML("<DoAction><DefineFunction Name=\"a&#xF700;\" Label=\"\"/></DoAction>"); }},
      {"DefineFunction Variable",
       [] {
         // A parameter name of DefineFunction is checked separately from the function's own name.
         return TagFromXML(
             "<DoAction><DefineFunction Name=\"f\" Label=\"\"><Variable>a&#xF700;</Variable>"
             "</DefineFunction></DoAction>");
       }},
      {"DefineFunction2 Name",
       [] {
         // DefineFunction2 names and register-bound parameters are refused under their own labels,
         // apart from DefineFunction.
         return TagFromXML("<DoAction><DefineFunction2 Name=\"a&#xF700;\" RegisterCount=\"0\" Label=\"\"/></DoAction>");
       }},
      {"DefineFunction2 Variable",
       [] {
         return TagFromXML(
             "<DoAction><DefineFunction2 Name=\"f\" RegisterCount=\"1\" Label=\"\"><Variable "
             "Register=\"1\">a&#xF700;</Variable></DefineFunction2></DoAction>");
       }},
      {"Try Catch", [] { return TagFromXML("<DoAction><Try Catch=\"e&#xF700;\" TryLabel=\"\"/></DoAction>"); }},
      // The actions of a clip event go through the same writers.
      {"GoToLabel Label",
       [] {
         // Actions inside a PlaceObject2 clip event report the same field name as in DoAction.
         // This case therefore shares its label and expected message with the earlier GoToLabel
         // case, and only its place in the list tells them apart.
         return TagFromXML(
             "<PlaceObject2 Depth=\"1\"><EventActions><Actions Event=\"Load\"><GoToLabel "
             "Label=\"a&#xF700;\"/></Actions></EventActions></PlaceObject2>");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    std::unique_ptr<TSWFObject> tag;
    // The XML reader must accept the 0 byte so the refusal tested comes from the writer. ASSERT
    // ends the test here, since a failed build leaves no tag to write.
    ASSERT_NO_THROW(tag = c.Make());
    // The expected text is the field label, a colon, and one fixed sentence that every field
    // shares.
    EXPECT_EQ(WriteError(*tag), std::string(c.Field) + ": a 0 byte cannot stand inside a 0-terminated string");
  }
}

TEST(ZeroTerminatedStrings, TheWriterWritesTheTextAndItsTerminator) {
  // Both strings go into one engine, so the bytes show each terminator where it falls.
  TBitsEngine out;
  WriteZeroTerminatedString(out, "ab", "Field");
  // An empty text writes its terminator alone, so "ab" then "" gives 61 62 00 followed by one more
  // 00.
  WriteZeroTerminatedString(out, "", "Field");
  EXPECT_EQ(out.TakeBytes(), testsupport::Hex("61 62 00 00"));
  // The check alone, without writing, refuses a string made only of a 0 byte.
  EXPECT_THROW(CheckZeroTerminatedString(std::string("\0", 1), "Field"), platform::EConvertError);
  // Only the 0 byte is refused; high and control bytes such as FF and 01 pass the check.
  EXPECT_NO_THROW(CheckZeroTerminatedString("\xFF\x01", "Field"));
}
