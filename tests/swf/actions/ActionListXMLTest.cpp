// The XML form of whole action lists: every action stream through its XML text inline, in an
// external "AC" document and in an external "bytecode" file, back to the same bytes; label
// resolution from hand-written elements; external files kept inside the base folder.
#include "ActionFixtures.h"
#include "ActionStreamRows.h"

#include "swf/XMLSettings.h"
#include "swf/actions/ActionListXML.h"
#include "swf/actions/DataActions.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace swf;
using namespace actiontest;

namespace {

enum class TForm { Inline, ExternalAC, ExternalByteCode };

// The list written into an element "DoAction", the document saved as text and parsed again, and
// the element read into a new list.
Bytes ThroughXML(const TSWFActionList& list, TXMLReadWriteSettings& settings, std::string* text = nullptr) {
  platform::TXMLDocument doc;
  WriteActionListToXML(doc.CreateDocumentElement("DoAction"), list, settings);
  const std::string saved = doc.SaveToXML();
  if (text != nullptr) *text = saved;
  platform::TXMLDocument back;
  back.LoadFromXML(saved);
  TSWFActionList read;
  ReadActionListFromXML(back.DocumentElement(), read, settings);
  return WriteBytes(read);
}

TXMLReadWriteSettings SettingsFor(TForm form, const std::string& base) {
  TXMLReadWriteSettings settings;
  settings.BaseFolder = base;
  if (form != TForm::Inline) {
    settings.ExternalKinds.Include(dkActions);
    settings.CodeFileType = form == TForm::ExternalAC ? CodeFileTypeXML : CodeFileTypeByteCode;
  }
  settings.StartWrite();
  return settings;
}

class ActionListXML : public testing::TestWithParam<TStreamCase> {};

TEST_P(ActionListXML, EveryStreamComesBackInEveryForm) {
  const TStreamCase& row = GetParam();
  TSWFActionList list;
  ASSERT_TRUE(ReadBytes(row.Body, list));
  testsupport::TempDir base;
  testsupport::TempDir elsewhere;
  testsupport::WorkingFolder cwd(elsewhere.Path());
  for (const TForm form : {TForm::Inline, TForm::ExternalAC, TForm::ExternalByteCode}) {
    SCOPED_TRACE(static_cast<int>(form));
    TXMLReadWriteSettings settings = SettingsFor(form, base.Path());
    std::string text;
    EXPECT_EQ(ThroughXML(list, settings, &text), row.Body) << text;
    // The list read back goes through XML again to the same text.
    if (form == TForm::Inline) {
      platform::TXMLDocument doc;
      doc.LoadFromXML(text);
      TSWFActionList read;
      ReadActionListFromXML(doc.DocumentElement(), read, settings);
      platform::TXMLDocument again;
      WriteActionListToXML(again.CreateDocumentElement("DoAction"), read, settings);
      EXPECT_EQ(again.SaveToXML(), text);
      // A copy of a list read from XML keeps its labels and its bytes.
      TSWFActionList copy;
      ASSERT_NO_THROW(CopyActionList(read, copy));
      EXPECT_EQ(WriteBytes(copy), row.Body);
      EXPECT_EQ(ListXML(copy), ListXML(read));
    }
  }
}

std::string RowName(const testing::TestParamInfo<TStreamCase>& row) { return row.param.Name; }

INSTANTIATE_TEST_SUITE_P(Actions, ActionListXML, testing::ValuesIn(StreamRows()), RowName);

// The bytes of a list read from a hand-written element.
Bytes FromElement(const std::string& xml) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(xml);
  TXMLReadWriteSettings settings;
  TSWFActionList list;
  ReadActionListFromXML(doc.DocumentElement(), list, settings);
  return WriteBytes(list);
}

TEST(ActionListXMLLabels, BranchesFindTheirOffsetElements) {
  const std::pair<const char*, const char*> rows[] = {
      // The label matches without regard to letter case; the jump skips the Stop.
      {"<DoAction><Jump Label=\"a\"/><Stop/><Offset Label=\"A\"/></DoAction>", "99 02 00 01 00 07 00"},
      // A marker before its jump: a negative offset.
      {"<DoAction><Offset Label=\"b\"/><Stop/><Jump Label=\"b\"/></DoAction>", "07 99 02 00 FA FF 00"},
      // No label: offset 0, an empty block; an "Offset" no branch names writes nothing.
      {"<DoAction><Jump Label=\"\"/><If Label=\"\"/><With Label=\"\"/><Offset Label=\"x\"/></DoAction>",
       "99 02 00 00 00 9D 02 00 00 00 94 02 00 00 00 00"},
      // Two "Offset" elements of one label: the first is the target.
      {"<DoAction><Jump Label=\"c\"/><Offset Label=\"c\"/><Stop/><Offset Label=\"c\"/></DoAction>",
       "99 02 00 00 00 07 00"},
      // A stored offset is kept, whatever the label.
      {"<DoAction><Jump Label=\"Error Size offset: 9\" BranchOffset=\"9\"/></DoAction>", "99 02 00 09 00 00"},
      // Elements that name no action are passed over.
      {"<DoAction><Stpo/><Stop/></DoAction>", "07 00"},
      // A function body and a Try from labels.
      {"<DoAction><DefineFunction Name=\"f\" Label=\"end\"><Variable>a</Variable></DefineFunction><Stop/>"
       "<Offset Label=\"end\"/><Try Catch=\"e\" TryLabel=\"t\" CatchLabel=\"c\"/><Stop/><Offset Label=\"t\"/><Play/>"
       "<Offset Label=\"c\"/></DoAction>",
       "9B 08 00 66 00 01 00 61 00 01 00 07 8F 09 00 01 01 00 01 00 00 00 65 00 07 06 00"},
  };
  for (const auto& [xml, hex] : rows) EXPECT_EQ(FromElement(xml), Hex(hex)) << xml;
}

TEST(ActionListXMLLabels, ALabelThatNamesNoOffsetIsAnErrorNamingIt) {
  for (const char* xml : {"<DoAction><Jump Label=\"none\"/></DoAction>",
                          "<DoAction><With Label=\"none\"/><Stop/><Offset Label=\"x\"/></DoAction>",
                          "<DoAction><Try Catch=\"e\" TryLabel=\"t\" CatchLabel=\"none\"/><Offset Label=\"t\"/></DoAction>",
                          // The second branch of one label finds its marker taken.
                          "<DoAction><Jump Label=\"none\"/><Jump Label=\"none\"/><Offset Label=\"none\"/></DoAction>"}) {
    try {
      FromElement(xml);
      ADD_FAILURE() << xml;
    } catch (const platform::EConvertError& e) {
      EXPECT_NE(e.Message().find("\"none\""), std::string::npos) << e.Message();
    }
  }
}

TEST(ActionListXMLLabels, ManyBranchesResolve) {
  // 5,000 forward jumps, each over one Stop to its own label.
  std::string xml = "<DoAction>";
  for (int i = 0; i < 5000; ++i) {
    const std::string label = "l" + std::to_string(i);
    xml += "<Jump Label=\"" + label + "\"/><Stop/><Offset Label=\"" + label + "\"/>";
  }
  xml += "</DoAction>";
  Bytes expected;
  for (int i = 0; i < 5000; ++i) {
    const Bytes one = Hex("99 02 00 01 00 07");
    expected.insert(expected.end(), one.begin(), one.end());
  }
  expected.push_back(0);
  EXPECT_EQ(FromElement(xml), expected);
}

TEST(ActionListXMLFiles, AnEmptyListWritesNothing) {
  testsupport::TempDir base;
  TXMLReadWriteSettings settings = SettingsFor(TForm::ExternalAC, base.Path());
  platform::TXMLDocument doc;
  const platform::IXMLNode node = doc.CreateDocumentElement("DoAction");
  TSWFActionList empty;
  WriteActionListToXML(node, empty, settings);
  EXPECT_EQ(node.XML(), "<DoAction/>");
  EXPECT_TRUE(std::filesystem::is_empty(base.Path()));
}

TEST(ActionListXMLFiles, ExternalFilesHoldTheElementOrTheBytes) {
  testsupport::TempDir base;
  TSWFActionList list;
  ASSERT_TRUE(ReadBytes(Hex("99 02 00 01 00 07 07 00"), list));
  {
    TXMLReadWriteSettings settings = SettingsFor(TForm::ExternalAC, base.Path());
    platform::TXMLDocument doc;
    const platform::IXMLNode node = doc.CreateDocumentElement("DoAction");
    node.SetAttribute("ID", 5);
    WriteActionListToXML(node, list, settings);
    EXPECT_EQ(node.XML(), "<DoAction ID=\"5\" File=\"actions0.dat\" FileType=\"AC\"/>");
    const Bytes file = testsupport::ReadFileBytes(base.File("actions0.dat"));
    EXPECT_EQ(std::string(file.begin(), file.end()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DoAction ID=\"5\"><Jump Label=\"label 1\"/><Stop/>"
              "<Offset Label=\"label 1\"/><Stop/></DoAction>");
  }
  {
    TXMLReadWriteSettings settings = SettingsFor(TForm::ExternalByteCode, base.Path());
    settings.FileCounter = 1;
    platform::TXMLDocument doc;
    const platform::IXMLNode node = doc.CreateDocumentElement("DoAction");
    WriteActionListToXML(node, list, settings);
    EXPECT_EQ(node.XML(), "<DoAction File=\"actions1.dat\" FileType=\"bytecode\"/>");
    EXPECT_EQ(testsupport::ReadFileBytes(base.File("actions1.dat")), Hex("99 02 00 01 00 07 07"));
    TSWFActionList back;
    ReadActionListFromXML(node, back, settings);
    ASSERT_EQ(back.Count(), 1u);
    EXPECT_EQ(dynamic_cast<TSWFActionByteCode&>(back[0]).Data(), Hex("99 02 00 01 00 07 07"));
  }
}

TEST(ActionListXMLFiles, FilesOutsideTheBaseFolderOrMissingAreRefused) {
  testsupport::TempDir base;
  testsupport::TempDir outside;
  testsupport::WriteFileBytes(outside.File("x.bin"), Hex("07"));
  std::filesystem::create_symlink(outside.File("x.bin"), base.File("link.bin"));
  testsupport::WriteFileBytes(base.File("empty.bin"), {});
  TXMLReadWriteSettings settings;
  settings.BaseFolder = base.Path();
  for (const std::string& name : std::vector<std::string>{"../x.bin", "/etc/hostname", "link.bin", "missing.bin", outside.File("x.bin")}) {
    for (const char* type : {"bytecode", "AC"}) {
      SCOPED_TRACE(name + " " + type);
      platform::TXMLDocument doc;
      const platform::IXMLNode node = doc.CreateDocumentElement("DoAction");
      node.SetAttribute("File", name);
      node.SetAttribute("FileType", type);
      TSWFActionList list;
      EXPECT_THROW(ReadActionListFromXML(node, list, settings), platform::EFOpenError);
      EXPECT_TRUE(list.Empty());
    }
  }
  // An empty bytecode file is no action at all.
  platform::TXMLDocument doc;
  const platform::IXMLNode node = doc.CreateDocumentElement("DoAction");
  node.SetAttribute("File", "empty.bin");
  node.SetAttribute("FileType", "bytecode");
  TSWFActionList list;
  ReadActionListFromXML(node, list, settings);
  EXPECT_TRUE(list.Empty());
}

TEST(ActionListXMLText, StringsWithLineBreaksTabsAndControlBytesSurviveAttributesAndText) {
  TSWFActionList list;
  auto& url = list.Add<TSWFActionGetUrl>();
  url.URL = "a\tb\r\nc\rd\x01\x7F\xFF";
  url.Target = " lead and trail ";
  list.Add<TSWFActionConstantPool>().Pool = {"\r", "\n\n", "\t\r\n\r", std::string("\x02\x1F", 2)};
  list.Add<TSWFActionPush>().AddValue(std::string("\r\n x \t"));
  const Bytes bytes = WriteBytes(list);
  TXMLReadWriteSettings settings;
  EXPECT_EQ(ThroughXML(list, settings), bytes);
}

}  // namespace
