// The XML form of code blocks shared by the action and byte-code tags: inline content, external
// "AC" documents and "bytecode" files of the "actions" kind, and how a "File" is read back.
#include "swf/XMLCodeFiles.h"

#include "platform/Exceptions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace swf;
using platform::IXMLNode;
using platform::TXMLDocument;
using testsupport::Bytes;
using testsupport::TempDir;

namespace {

// Each test gets its own temporary folder and fresh settings that name movie.xml inside it, with
// StartWrite already called, and a DoABC element named frame1 under an SWF root. Fresh settings
// leave actions out of ExternalKinds, so code stays inline unless a test includes dkActions.
class XMLCodeFiles : public testing::Test {
protected:
  XMLCodeFiles() {
    settings.SetXMLFileName(folder.File("movie.xml"));
    settings.StartWrite();
    element = doc.CreateDocumentElement("SWF").AddChild("DoABC");
    element.SetAttribute("Name", "frame1");
  }

  // Writes a child "Code" holding "abc" as content, and the bytes 01 02 03.
  void Write(std::uint8_t fileType) {
    // WriteCodeToXML gets two callbacks: one fills a node with content, and one yields the raw
    // bytes. As the tests show, inline and "AC" output use the content, while "bytecode" output
    // writes only the bytes, here 01 02 03, to the file.
    WriteCodeToXML(
        element, settings, fileType, [](const IXMLNode& node) { node.AddChild("Code").SetText("abc"); },
        [] { return Bytes{1, 2, 3}; });
  }

  TempDir folder;
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  IXMLNode element;
};

// With actions not external, the content goes straight into the element, and ReadCodeFromXML hands
// back that same element as a source that is neither external nor byte code.
TEST_F(XMLCodeFiles, InlineContentWithoutFile) {
  Write(CodeFileTypeByteCode);
  EXPECT_EQ(element.XML(), "<DoABC Name=\"frame1\"><Code>abc</Code></DoABC>");
  const TCodeSource source = ReadCodeFromXML(element, settings);
  EXPECT_FALSE(source.External);
  EXPECT_FALSE(source.IsByteCode);
  EXPECT_TRUE(source.Element == element);
}

// The file is named from the kind word and the counter, starting at 0. It holds an XML declaration
// ending in CRLF, followed by the whole element with its code. The element left in the movie keeps
// only Name, File and FileType.
TEST_F(XMLCodeFiles, ExternalXMLDocumentHoldsTheElement) {
  settings.ExternalKinds.Include(dkActions);
  Write(CodeFileTypeXML);
  EXPECT_EQ(element.XML(), "<DoABC Name=\"frame1\" File=\"actions0.dat\" FileType=\"AC\"/>");
  const Bytes file = testsupport::ReadFileBytes(folder.File("actions0.dat"));
  EXPECT_EQ(std::string(file.begin(), file.end()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DoABC Name=\"frame1\"><Code>abc</Code></DoABC>");

  const TCodeSource source = ReadCodeFromXML(element, settings);
  EXPECT_TRUE(source.External);
  EXPECT_FALSE(source.IsByteCode);
  ASSERT_FALSE(source.Element.IsNull());
  EXPECT_EQ(source.Element.NodeName(), "DoABC");
  EXPECT_EQ(source.Element.ChildNodes().FindNode("Code").Text(), "abc");
}

// The counter is shared with the settings: 7 names actions7.dat and is left at 8. A byte-code file
// leaves the element without children, and reading it back gives the bytes with a null Element.
TEST_F(XMLCodeFiles, ExternalByteCodeFileAndSharedCounter) {
  settings.ExternalKinds.Include(dkActions);
  settings.FileCounter = 7;
  Write(CodeFileTypeByteCode);
  EXPECT_EQ(element.Attribute("File"), "actions7.dat");
  EXPECT_EQ(element.Attribute("FileType"), "bytecode");
  EXPECT_FALSE(element.HasChildNodes());
  EXPECT_EQ(testsupport::ReadFileBytes(folder.File("actions7.dat")), (Bytes{1, 2, 3}));
  EXPECT_EQ(settings.FileCounter, 8u);

  const TCodeSource source = ReadCodeFromXML(element, settings);
  EXPECT_TRUE(source.IsByteCode);
  EXPECT_TRUE(source.Element.IsNull());
  EXPECT_EQ(source.Bytes, (Bytes{1, 2, 3}));
}

// FileType is compared exactly, so "Bytecode" with a capital B is read as an XML document, and its
// element's Name comes back as "x".
TEST_F(XMLCodeFiles, FileTypeOtherThanExactByteCodeIsAnXMLDocument) {
  testsupport::WriteFileBytes(folder.File("code.dat"), testsupport::ToBytes("<DoABC Name=\"x\"/>"));
  element.SetAttribute("File", "code.dat");
  element.SetAttribute("FileType", "Bytecode");
  const TCodeSource source = ReadCodeFromXML(element, settings);
  EXPECT_FALSE(source.IsByteCode);
  EXPECT_EQ(source.Element.Attribute("Name"), "x");
}

// Each case must throw a platform::Exception whose message contains MessagePart. An empty
// MessagePart matches any message.
TEST_F(XMLCodeFiles, RefusedMissingAndUnsafeFiles) {
  struct Case {
    const char* Name;
    const char* File;
    const char* FileType;
    const char* Contents;  // nullptr: no file is made
    const char* MessagePart;
  };
  const Case cases[] = {
      {"missing XML file", "gone.dat", "AC", nullptr, "gone.dat"},
      {"missing byte-code file", "gone.dat", "bytecode", nullptr, "gone.dat"},
      {"step out of the base folder", "../outside.dat", "bytecode", nullptr, "outside.dat"},
      {"absolute name", "/etc/passwd", "bytecode", nullptr, "/etc/passwd"},
      {"document with a DTD", "dtd.dat", "AC", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", ""},
      {"no XML document", "junk.dat", "AC", "not xml", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Contents != nullptr) testsupport::WriteFileBytes(folder.File(c.File), testsupport::ToBytes(c.Contents));
    element.SetAttribute("File", c.File);
    element.SetAttribute("FileType", c.FileType);
    try {
      // Reaching the next line means nothing was thrown, which counts as a failure.
      ReadCodeFromXML(element, settings);
      ADD_FAILURE() << "read without an error";
    } catch (const platform::Exception& e) {
      EXPECT_NE(e.Message().find(c.MessagePart), std::string::npos) << e.Message();
    }
  }
}

// A file type that is neither CodeFileTypeXML nor CodeFileTypeByteCode is refused with ERangeError
// once the code goes to an external file.
TEST_F(XMLCodeFiles, UnknownFileTypeIsRefusedOnWriting) {
  settings.ExternalKinds.Include(dkActions);
  EXPECT_THROW(Write(2), platform::ERangeError);
  EXPECT_EQ(CodeFileTypeWord(CodeFileTypeXML), "AC");
  EXPECT_EQ(CodeFileTypeWord(CodeFileTypeByteCode), "bytecode");
}

}  // namespace
