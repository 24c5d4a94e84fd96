// Every 0-terminated string of the file form, in tags and in actions: a text holding a 0 byte
// (which the XML form carries as U+F700) would read back shorter, with the rest left over as
// bytes the reader does not expect, so writing it is refused with the field's name.
#include "MovieFixtures.h"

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

namespace {

// A tag read from its element, in a movie of version 10.
std::unique_ptr<TSWFObject> FromXML(const std::string& text) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(text);
  TXMLReadWriteSettings settings;
  auto tag = ReadTagElement(doc.DocumentElement(), settings, 10, TTagScope::Movie);
  if (!tag) throw std::runtime_error("no tag element: " + text);
  return tag;
}

// The message of the conversion error writing the tag raises; empty when it raises none.
std::string WriteError(TSWFObject& tag) {
  TBitsEngine out;
  try {
    tag.WriteToStream(out);
  } catch (const platform::EConvertError& error) {
    return error.what();
  } catch (const platform::Exception& error) {
    return std::string("another error: ") + error.what();
  }
  return {};
}

}  // namespace

TEST(ZeroTerminatedStrings, AZeroByteInAnyOfThemIsRefusedOnWritingWithTheFieldsName) {
  // "&#xF700;" is the 0 byte in the XML form.
  const struct {
    const char* Field;
    std::function<std::unique_ptr<TSWFObject>()> Make;
  } cases[] = {
      {"FrameLabel Name", [] { return FromXML("<FrameLabel Name=\"a&#xF700;b\"/>"); }},
      {"Protect Hash", [] { return FromXML("<Protect Hash=\"a%00b\"/>"); }},
      {"EnableDebugger Hash", [] { return FromXML("<EnableDebugger Hash=\"a%00b\"/>"); }},
      {"EnableDebugger2 Hash", [] { return FromXML("<EnableDebugger2 Hash=\"a%00b\"/>"); }},
      {"ExportAssets Name",
       [] { return FromXML("<ExportAssets><Object ID=\"1\" Name=\"a&#xF700;\"/></ExportAssets>"); }},
      {"SymbolClass Name", [] { return FromXML("<SymbolClass><Object ID=\"1\" Name=\"a&#xF700;\"/></SymbolClass>"); }},
      {"ImportAssets URL", [] { return FromXML("<ImportAssets URL=\"a&#xF700;.swf\"/>"); }},
      {"ImportAssets Name",
       [] { return FromXML("<ImportAssets URL=\"a.swf\"><Object ID=\"1\" Name=\"a&#xF700;\"/></ImportAssets>"); }},
      {"ImportAssets2 URL", [] { return FromXML("<ImportAssets2 URL=\"a&#xF700;.swf\"/>"); }},
      {"ImportAssets2 Name",
       [] { return FromXML("<ImportAssets2 URL=\"a.swf\"><Object ID=\"1\" Name=\"a&#xF700;\"/></ImportAssets2>"); }},
      {"Metadata Value", [] { return FromXML("<Metadata><Value>x&#xF700;</Value></Metadata>"); }},
      {"DefineSceneAndFrameLabelData Scene Name",
       [] {
         return FromXML("<DefineSceneAndFrameLabelData><Scene Name=\"a&#xF700;\"/></DefineSceneAndFrameLabelData>");
       }},
      {"DefineSceneAndFrameLabelData Frame Label", [] {
         return FromXML("<DefineSceneAndFrameLabelData><Frame FrameNum=\"0\" Label=\"a&#xF700;\"/>"
                        "</DefineSceneAndFrameLabelData>");
       }},
      {"DoABC Name",
       [] {
         // The XML reader refuses the name already; a name set by hand is refused on writing.
         auto tag = std::make_unique<TSWFDoABC>();
         tag->Name = std::string("a\0b", 3);
         return std::unique_ptr<TSWFObject>(std::move(tag));
       }},
      {"DefineFontName Font",
       [] { return FromXML("<DefineFontName FontID=\"1\" Font=\"a&#xF700;b\" Copyright=\"c\"/>"); }},
      {"DefineFontName Copyright",
       [] { return FromXML("<DefineFontName FontID=\"1\" Font=\"a\" Copyright=\"&#xF700;\"/>"); }},
      {"PlaceObject2 Name", [] { return FromXML("<PlaceObject2 Depth=\"1\" Name=\"a&#xF700;\"/>"); }},
      {"PlaceObject3 Name", [] { return FromXML("<PlaceObject3 Depth=\"1\" Name=\"a&#xF700;\"/>"); }},
      {"PlaceObject3 ClassName", [] { return FromXML("<PlaceObject3 Depth=\"1\" ClassName=\"a&#xF700;\"/>"); }},
      {"StartSound2 ClassName",
       [] {
         return FromXML("<StartSound2 ClassName=\"a&#xF700;\" SyncStop=\"false\" SyncNoMultiple=\"false\"/>");
       }},
      {"DefineEditText ClassName", [] {
         return FromXML("<DefineEditText ID=\"1\" XMin=\"0\" YMin=\"0\" XMax=\"0\" YMax=\"0\" AutoSize=\"false\" "
                        "UseOutlines=\"false\" ClassName=\"a&#xF700;\" Height=\"240\"/>");
       }},
      {"DefineEditText Variable", [] {
         return FromXML("<DefineEditText ID=\"1\" XMin=\"0\" YMin=\"0\" XMax=\"0\" YMax=\"0\" AutoSize=\"false\" "
                        "UseOutlines=\"false\" Variable=\"a&#xF700;\"/>");
       }},
      {"DefineEditText Value", [] {
         return FromXML("<DefineEditText ID=\"1\" XMin=\"0\" YMin=\"0\" XMax=\"0\" YMax=\"0\" AutoSize=\"false\" "
                        "UseOutlines=\"false\"><Value>a&#xF700;</Value></DefineEditText>");
       }},
      {"GetURL URL", [] { return FromXML("<DoAction><GetURL URL=\"a&#xF700;\" Target=\"\"/></DoAction>"); }},
      {"GetURL Target", [] { return FromXML("<DoAction><GetURL URL=\"a\" Target=\"&#xF700;\"/></DoAction>"); }},
      {"SetTarget TargetName", [] { return FromXML("<DoAction><SetTarget TargetName=\"a&#xF700;\"/></DoAction>"); }},
      {"GoToLabel Label", [] { return FromXML("<DoAction><GoToLabel Label=\"a&#xF700;\"/></DoAction>"); }},
      {"Push Variable",
       [] { return FromXML("<DoAction><Push><Variable Type=\"str\">a&#xF700;</Variable></Push></DoAction>"); }},
      {"ConstantPool Variable",
       [] { return FromXML("<DoAction><ConstantPool><Variable>a&#xF700;</Variable></ConstantPool></DoAction>"); }},
      {"DefineFunction Name",
       [] { return FromXML("<DoAction><DefineFunction Name=\"a&#xF700;\" Label=\"\"/></DoAction>"); }},
      {"DefineFunction Variable", [] {
         return FromXML("<DoAction><DefineFunction Name=\"f\" Label=\"\"><Variable>a&#xF700;</Variable>"
                        "</DefineFunction></DoAction>");
       }},
      {"DefineFunction2 Name", [] {
         return FromXML("<DoAction><DefineFunction2 Name=\"a&#xF700;\" RegisterCount=\"0\" Label=\"\"/></DoAction>");
       }},
      {"DefineFunction2 Variable", [] {
         return FromXML("<DoAction><DefineFunction2 Name=\"f\" RegisterCount=\"1\" Label=\"\"><Variable "
                        "Register=\"1\">a&#xF700;</Variable></DefineFunction2></DoAction>");
       }},
      {"Try Catch", [] { return FromXML("<DoAction><Try Catch=\"e&#xF700;\" TryLabel=\"\"/></DoAction>"); }},
      // The actions of a clip event go through the same writers.
      {"GoToLabel Label", [] {
         return FromXML("<PlaceObject2 Depth=\"1\"><EventActions><Actions Event=\"Load\"><GoToLabel "
                        "Label=\"a&#xF700;\"/></Actions></EventActions></PlaceObject2>");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    std::unique_ptr<TSWFObject> tag;
    ASSERT_NO_THROW(tag = c.Make());
    EXPECT_EQ(WriteError(*tag), std::string(c.Field) + ": a 0 byte cannot stand inside a 0-terminated string");
  }
}

TEST(ZeroTerminatedStrings, TheWriterWritesTheTextAndItsTerminator) {
  TBitsEngine out;
  WriteZeroTerminatedString(out, "ab", "Field");
  WriteZeroTerminatedString(out, "", "Field");
  EXPECT_EQ(out.TakeBytes(), testsupport::Hex("61 62 00 00"));
  EXPECT_THROW(CheckZeroTerminatedString(std::string("\0", 1), "Field"), platform::EConvertError);
  EXPECT_NO_THROW(CheckZeroTerminatedString("\xFF\x01", "Field"));
}
