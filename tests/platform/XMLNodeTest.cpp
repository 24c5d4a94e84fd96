#include "platform/XMLNode.h"

#include "platform/Files.h"
#include "platform/Streams.h"
#include "platform/XMLText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::TempDir;

namespace {

IXMLNode Parse(TXMLDocument& doc, const std::string& text) {
  doc.LoadFromXML(text);
  return doc.DocumentElement();
}

std::string FileText(const std::string& fileName) {
  const auto bytes = testsupport::ReadFileBytes(fileName);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(XMLNode, AttributesReadWrittenAndTested) {
  TXMLDocument doc;
  IXMLNode e = doc.CreateDocumentElement("Tag");
  e.SetAttribute("ID", 7);
  e.SetAttribute("Name", "abc");
  e.SetAttribute("On", true);
  e.SetAttribute("Scale", 1.5f);
  e.SetAttribute("Byte", std::uint8_t{200});
  e.SetAttribute("ID", std::string("8"));  // an existing attribute keeps its place
  EXPECT_EQ(e.XML(), R"(<Tag ID="8" Name="abc" On="true" Scale="1.5" Byte="200"/>)");

  EXPECT_TRUE(e.HasAttribute("Name"));
  EXPECT_FALSE(e.HasAttribute("name"));
  EXPECT_EQ(e.AttributeAs<int>("ID"), 8);
  EXPECT_TRUE(e.AttributeAs<bool>("On"));
  EXPECT_EQ(e.AttributeAs<float>("Scale"), 1.5f);
  EXPECT_EQ(e.Attribute("Name"), "abc");

  e.RemoveAttribute("Byte");
  EXPECT_FALSE(e.HasAttribute("Byte"));

  // A required attribute that is absent, or whose text is no value of the type, is a variant
  // conversion error that names the element and the attribute.
  try {
    (void)e.AttributeAs<int>("Depth");
    FAIL() << "no error";
  } catch (const EVariantError& error) {
    EXPECT_NE(error.Message().find("\"Tag\""), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("\"Depth\""), std::string::npos) << error.Message();
  }
  EXPECT_THROW((void)e.Attribute("Depth"), EVariantError);
  EXPECT_THROW((void)e.AttributeAs<int>("Name"), EVariantError);
  EXPECT_THROW((void)e.AttributeAs<std::uint8_t>("Scale"), EVariantError);
  e.SetAttribute("Big", 300);
  EXPECT_THROW((void)e.AttributeAs<std::uint8_t>("Big"), EVariantError);
}

// Lookups of one element after the other, in and out of the attributes' order, absent names,
// attributes added and removed between lookups, an element of many attributes, an element made
// where a cleared one was: every lookup finds what a search from the first attribute finds (of
// two attributes of one name in a parsed text, the first).
TEST(XMLNode, AttributeLookupsFindWhatTheElementHolds) {
  TXMLDocument doc;
  const IXMLNode root = Parse(doc, R"(<r p="1" q="2" s="3" p="4"><a x="5" y="6"/><b y="7" x="8"/></r>)");
  const IXMLNode a = root.ChildNodes().Item(0), b = root.ChildNodes().Item(1);
  const struct {
    const IXMLNode* node;
    const char* name;
    const char* value;  // nullptr: absent
  } lookups[] = {
      {&root, "p", "1"}, {&root, "q", "2"}, {&root, "s", "3"}, {&root, "p", "1"}, {&root, "t", nullptr},
      {&root, "q", "2"}, {&a, "y", "6"},    {&a, "x", "5"},    {&b, "x", "8"},    {&a, "x", "5"},
      {&b, "y", "7"},    {&b, "z", nullptr}, {&b, "y", "7"},   {&root, "", nullptr}, {&a, "xy", nullptr},
  };
  for (const auto& l : lookups) {
    std::string scratch;
    std::string_view text;
    const bool found = l.node->FindAttribute(l.name, text, scratch);
    EXPECT_EQ(found, l.value != nullptr) << l.name;
    if (found && l.value != nullptr) {
      EXPECT_EQ(text, l.value) << l.name;
    }
  }

  EXPECT_EQ(a.Attribute("y"), "6");
  a.SetAttribute("z", 9);
  EXPECT_EQ(a.Attribute("z"), "9");
  a.RemoveAttribute("x");
  EXPECT_FALSE(a.HasAttribute("x"));
  EXPECT_EQ(a.Attribute("y"), "6");
  a.SetAttribute("x", 10);
  EXPECT_EQ(a.Attribute("x"), "10");
  // A value changed after it was read is read as changed.
  a.SetAttribute("y", "eleven");
  EXPECT_EQ(a.Attribute("y"), "eleven");
  EXPECT_EQ(a.AttributeAs<int>("x"), 10);

  TXMLDocument built;
  const IXMLNode many = built.CreateDocumentElement("m");
  for (int i = 0; i < 70; ++i) many.SetAttribute("n" + std::to_string(i), i);
  for (int i : {69, 0, 35, 36, 68, 1, 62, 63, 64, 65})
    EXPECT_EQ(many.AttributeAs<int>("n" + std::to_string(i)), i);
  EXPECT_FALSE(many.HasAttribute("n70"));
  for (int round = 0; round < 3; ++round) {
    const IXMLNode child = many.AddChild("c");
    child.SetAttribute("k", round);
    EXPECT_EQ(child.AttributeAs<int>("k"), round);
    EXPECT_FALSE(child.HasAttribute("j"));
    many.ChildNodes().Clear();
  }
}

TEST(XMLNode, SeveralAttributesFoundInOnePass) {
  TXMLDocument doc;
  const IXMLNode root = Parse(doc, "<r q=\"2\" p=\"1\" z=\"x\xEF\x9F\xA9\" p=\"3\" s=\"\"/>");
  const std::string_view names[] = {"p", "q", "t", "z", "s"};
  std::string_view texts[5];
  std::string scratch[5];
  const std::uint32_t found = root.FindAttributes(names, texts, scratch);
  EXPECT_EQ(found, 0b11011u);
  EXPECT_EQ(texts[0], "1");
  EXPECT_EQ(texts[1], "2");
  EXPECT_EQ(texts[3], "x\xE9");
  EXPECT_EQ(texts[4], "");
  EXPECT_EQ(root.AttributeFrom<int>("q", true, texts[1]), 2);
  EXPECT_EQ(root.OptionalAttributeFrom<int>("t", false, texts[2]), std::nullopt);
  EXPECT_THROW(root.AttributeFrom<int>("t", false, texts[2]), EVariantError);
  EXPECT_THROW(root.AttributeFrom<int>("z", true, texts[3]), EVariantError);
  EXPECT_EQ(root.FindAttributes({}, {}, {}), 0u);

  // More than 32 names, or spans of other sizes, are refused.
  std::vector<std::string_view> many(33, "p");
  std::vector<std::string_view> manyTexts(33);
  std::vector<std::string> manyScratch(33);
  EXPECT_THROW(root.FindAttributes(many, manyTexts, manyScratch), EListError);
  EXPECT_THROW(root.FindAttributes(names, std::span<std::string_view>(texts, 4), scratch), EListError);

  // An element of a document written as it is made, and the null node.
  std::string text;
  TXMLDocument streamed;
  streamed.StreamTo(text);
  const IXMLNode open = streamed.CreateDocumentElement("s");
  open.SetAttribute("q", 5);
  EXPECT_EQ(open.FindAttributes(names, texts, scratch), 0b10u);
  EXPECT_EQ(texts[1], "5");
  streamed.EndStream();
  EXPECT_THROW(IXMLNode().FindAttributes(names, texts, scratch), EXMLDocError);
}

TEST(XMLNode, ReadAttributeWithDefaults) {
  TXMLDocument doc;
  const IXMLNode e = Parse(doc, R"(<a n="5" b="0" s="x" f="2,5" bad="q"/>)");
  EXPECT_EQ(ReadAttribute(e, "n", 1), 5);
  EXPECT_EQ(ReadAttribute(e, "missing", 1), 1);
  EXPECT_FALSE(ReadAttribute(e, "b", true));
  EXPECT_TRUE(ReadAttribute(e, "missing", true));
  EXPECT_EQ(ReadAttribute(e, "s", ""), "x");
  EXPECT_EQ(ReadAttribute(e, "missing", "def"), "def");
  EXPECT_EQ(ReadAttribute(e, "f", 0.0), 2.5);
  EXPECT_THROW(ReadAttribute(e, "bad", 0), EVariantError);
}

TEST(XMLNode, ChildrenAreElementsOnly) {
  TXMLDocument doc;
  const IXMLNode root = Parse(doc,
                              "<r>\n  <!-- a comment -->\n  <a/>\n  text\n  <?pi x?>\n  <b>1</b>\r\n"
                              "  <![CDATA[cd]]>\n  <a k=\"2\"/>\n</r>");
  const IXMLNodeList children = root.ChildNodes();
  ASSERT_EQ(children.Count(), 3);
  EXPECT_EQ(children.Item(0).NodeName(), "a");
  EXPECT_EQ(children[1].NodeName(), "b");
  EXPECT_EQ(children.Item(2).Attribute("k"), "2");
  EXPECT_THROW(children.Item(3), EListError);
  EXPECT_THROW(children.Item(-1), EListError);

  // FindNode: the first child of exactly that name.
  EXPECT_FALSE(children.FindNode("a").HasAttribute("k"));
  EXPECT_TRUE(children.FindNode("B").IsNull());
  EXPECT_EQ(children.FindNode("b").Text(), "1");

  // Walked in order, past text, CDATA and comments, and kept when copied.
  std::string names;
  std::vector<IXMLNode> kept;
  for (const IXMLNode& child : root.ChildNodes()) {
    names += child.NodeName();
    kept.push_back(child);
  }
  EXPECT_EQ(names, "aba");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].Attribute("k"), "2");
  EXPECT_TRUE(kept[0] == children.Item(0));
  EXPECT_EQ(std::distance(root.ChildNodes().begin(), root.ChildNodes().end()), 3);
  TXMLDocument empty;
  const IXMLNode leaf = Parse(empty, "<r>only text</r>");
  EXPECT_TRUE(leaf.ChildNodes().begin() == leaf.ChildNodes().end());

  // The list follows changes made through other handles.
  root.AddChild("c");
  EXPECT_EQ(children.Count(), 4);
  EXPECT_EQ(children.Item(3).NodeName(), "c");
  root.ChildNodes().Clear();
  EXPECT_EQ(children.Count(), 0);
  EXPECT_FALSE(root.HasChildNodes());
  EXPECT_EQ(root.XML(), "<r/>");
}

TEST(XMLNode, TextOfLeafElementsIsKeptExactly) {
  struct Row {
    const char* what;
    std::string xml;
    std::string text;
    bool isText;
  };
  const Row rows[] = {
      {"blanks only", "<v>   </v>", "   ", true},
      {"blanks around", "<v>  a b  </v>", "  a b  ", true},
      {"line ends as written", "<v>a\r\nb\rc\n</v>", "a\r\nb\rc\n", true},
      {"line ends as references", "<v>a&#13;&#10;b&#13;c&#9;&#10;</v>", "a\r\nb\rc\t\n", true},
      {"CDATA around a reference", "<v><![CDATA[a]]>&#13;<![CDATA[\nb]]></v>", "a\r\nb", true},
      {"escapes", "<v>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</v>", "<&>\"'AB", true},
      {"CDATA", "<v><![CDATA[ <x>&amp; ]]></v>", " <x>&amp; ", true},
      {"CDATA between blanks", "<v>\n  <![CDATA[abc]]>\n</v>", "abc", true},
      {"text split by a comment", "<v>a<!--c-->b</v>", "ab", true},
      {"empty element", "<v/>", "", false},
      {"empty CDATA", "<v><![CDATA[]]></v>", "", true},
      {"container", "<v>\n  <w>x</w>\n</v>", "", false},
  };
  for (const auto& r : rows) {
    TXMLDocument doc;
    const IXMLNode v = Parse(doc, r.xml);
    EXPECT_EQ(v.Text(), r.text) << r.what;
    EXPECT_EQ(v.IsTextElement(), r.isText) << r.what;
  }
}

TEST(XMLNode, TextAndCDataWriteAndReadBack) {
  TXMLDocument doc;
  const IXMLNode root = doc.CreateDocumentElement("r");
  const IXMLNode t = root.AddChild("t");
  t.SetText("old");
  t.SetText("a\r\n <b> & \"c\"\t");
  const IXMLNode c = root.AddChild("c");
  c.AddCDataSection("x]]>y\r\n");
  root.AddChild("e").AddCDataSection("");
  EXPECT_TRUE(t.HasChildNodes());
  EXPECT_EQ(t.XML(), "<t>a&#13;\n &lt;b&gt; &amp; \"c\"\t</t>");
  EXPECT_EQ(c.XML(), "<c>x]]&gt;y&#13;\n</c>");

  TXMLDocument back;
  back.LoadFromXML(doc.SaveToXML());
  const IXMLNodeList children = back.DocumentElement().ChildNodes();
  EXPECT_EQ(children.Item(0).Text(), "a\r\n <b> & \"c\"\t");
  EXPECT_EQ(children.Item(1).Text(), "x]]>y\r\n");
  EXPECT_TRUE(children.Item(2).IsTextElement());
  EXPECT_EQ(children.Item(2).Text(), "");
}

// The text of an element as another program sees it through pugixml: its text and CDATA
// children joined.
std::string ForeignText(const pugi::xml_node& element) {
  std::string text;
  for (const pugi::xml_node& n : element.children())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  return text;
}

// Another XML tool reads what this layer writes with a conforming parser's defaults (pugixml's:
// line ends normalised, blanks in attribute values turned into spaces, text of white space only
// between elements dropped), sees the same characters, and saves the document with its own
// default output (indented); this layer reads that back to the same strings.
TEST(XMLNode, AnotherXMLToolSeesAndKeepsTheSameCharacters) {
  struct Row {
    const char* what;
    std::string value;
  };
  const Row rows[] = {
      {"carriage return", "a\rb"},
      {"carriage return and line feed", "a\r\nb"},
      {"line feed", "a\nb"},
      {"tab", "a\tb"},
      {"every line end and tab", "\r\n\r\t\n x \r\n\n\r"},
      {"a carriage return alone", "\r"},
      {"a line feed alone", "\n"},
      {"a space alone", " "},
      {"white space only", " \t\r\n "},
      {"carriage returns beside the end of a CDATA section", "]]>\r]]\r>\r]"},
      {"bytes that stand for characters", std::string("\xC3\xA4\r\x01\xFF\n", 6)},
      {"empty", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TXMLDocument doc;
    const IXMLNode root = doc.CreateDocumentElement("r");
    root.SetAttribute("a", row.value);
    root.AddChild("t").SetText(row.value);
    root.AddChild("c").AddCDataSection(row.value);
    const std::string written = doc.SaveToXML();
    // Past the first line, no carriage return stands as it is.
    EXPECT_EQ(written.find('\r', XMLDeclaration.size() + 1), std::string::npos) << written;

    pugi::xml_document foreign;
    ASSERT_TRUE(foreign.load_buffer(written.data(), written.size())) << written;
    const pugi::xml_node r = foreign.child("r");
    const std::string stored = EncodeXMLText(row.value);
    EXPECT_EQ(std::string(r.attribute("a").value()), stored);
    EXPECT_EQ(ForeignText(r.child("t")), stored) << written;
    EXPECT_EQ(ForeignText(r.child("c")), stored) << written;

    std::ostringstream saved;
    foreign.save(saved);
    for (const std::string& text : {written, saved.str()}) {
      TXMLDocument back;
      back.LoadFromXML(text);
      const IXMLNode b = back.DocumentElement();
      EXPECT_EQ(b.Attribute("a"), row.value) << text;
      EXPECT_EQ(b.ChildNodes().FindNode("t").Text(), row.value) << text;
      EXPECT_EQ(b.ChildNodes().FindNode("c").Text(), row.value) << text;
    }
  }
}

// Attribute values: a tab or line break written as such reads as a space (a carriage return and
// line feed as one), as every conforming parser reads it; written as a reference it is the
// character.
TEST(XMLNode, BlanksInAttributeValuesAsWrittenAndAsReferences) {
  TXMLDocument doc;
  const IXMLNode v = Parse(doc, "<v raw=\"a\tb\nc\r\nd\re\" ref=\"a&#9;b&#10;c&#13;&#10;d&#13;e\"/>");
  EXPECT_EQ(v.Attribute("raw"), "a b c d e");
  EXPECT_EQ(v.Attribute("ref"), "a\tb\nc\r\nd\re");
  EXPECT_EQ(v.XML(), "<v raw=\"a b c d e\" ref=\"a&#09;b&#10;c&#13;&#10;d&#13;e\"/>");
}

TEST(XMLNode, CharactersStandingForBytesAreDecodedHoweverTheyAreWritten) {
  // U+F7E9 stands for the byte E9: as its UTF-8 bytes, and as character references, which the
  // parser turns into those bytes in a text that holds none of them.
  const struct {
    const char* text;
    std::string value;
  } cases[] = {
      {"<r a=\"x\xEF\x9F\xA9y\"/>", "x\xE9y"},
      {"<r a=\"x&#xF7E9;y\"/>", "x\xE9y"},
      {"<r a=\"x&#63465;y\"/>", "x\xE9y"},
      {"<r b=\"&#65;\" a=\"x&#xF7E9;y\"/>", "x\xE9y"},
      {"<r a=\"&#xE9;\"/>", "\xC3\xA9"},
      {"<r a=\"plain\"/>", "plain"},
  };
  for (const auto& c : cases) {
    TXMLDocument doc;
    const IXMLNode root = Parse(doc, c.text);
    EXPECT_EQ(root.Attribute("a"), c.value) << c.text;
    EXPECT_EQ(root.AttributeAs<std::string>("a"), c.value) << c.text;
  }
}

// A parsed document that held no character standing for a byte gets some once bytes that need
// them are set into it: they read back as those bytes, through every way of reading.
TEST(XMLNode, BytesSetIntoAParsedDocumentReadBack) {
  const std::string value = std::string("A\x01", 2) + "\xE9" + std::string("\0Z", 2);
  TXMLDocument doc;
  const IXMLNode root = Parse(doc, "<r a=\"plain\"><t>plain</t><c/></r>");
  root.SetAttribute("b", value);
  const IXMLNodeList children = root.ChildNodes();
  children.FindNode("t").SetText(value);
  children.FindNode("c").AddCDataSection(value);
  EXPECT_EQ(root.Attribute("b"), value);
  EXPECT_EQ(root.AttributeAs<std::string>("b"), value);
  const std::array<std::string_view, 2> names{"a", "b"};
  std::array<std::string_view, 2> texts;
  std::array<std::string, 2> scratch;
  EXPECT_EQ(root.FindAttributes(names, texts, scratch), 3u);
  EXPECT_EQ(texts[0], "plain");
  EXPECT_EQ(texts[1], value);
  for (const char* name : {"t", "c"}) {
    const IXMLNode child = children.FindNode(name);
    EXPECT_EQ(child.Text(), value) << name;
    std::string textScratch;
    EXPECT_EQ(child.TextView(textScratch), value) << name;
  }
  std::string textScratch;
  const std::string_view plain = Parse(doc, "<r><t>plain</t></r>").ChildNodes().FindNode("t").TextView(textScratch);
  EXPECT_EQ(plain, "plain");
  EXPECT_TRUE(textScratch.empty());
}

TEST(XMLNode, AnyBytesGoThroughXMLAndBack) {
  // Bytes 0x01 and 0xE9 are no XML text as they stand (a control character, and a Latin-1 byte
  // that is not UTF-8); they must come back exactly, and the document must stay well-formed.
  const std::string value = std::string("A\x01", 2) + "\xE9" + std::string("\0Z\r\n\t", 5);
  TempDir dir;
  const std::string fileName = dir.File("bytes.xml");
  {
    TXMLDocument doc;
    const IXMLNode root = doc.CreateDocumentElement("SWF");
    root.SetAttribute("Name", value);
    root.AddChild("Text").SetText(value);
    root.AddChild("Data").AddCDataSection(value);
    doc.SaveToFile(fileName);
  }
  const std::string text = FileText(fileName);
  EXPECT_TRUE(IsXMLSafeText(text));
  EXPECT_EQ(text.find('\x01'), std::string::npos);

  TXMLDocument doc;
  doc.LoadFromFile(fileName);
  const IXMLNode root = doc.DocumentElement();
  EXPECT_EQ(root.Attribute("Name"), value);
  EXPECT_EQ(root.ChildNodes().FindNode("Text").Text(), value);
  EXPECT_EQ(root.ChildNodes().FindNode("Data").Text(), value);

  // An independent parser agrees that the file is well-formed.
  if (FileExists("/usr/bin/xmllint")) {
    const auto run = testsupport::RunProgram("/usr/bin/xmllint", {"--noout", fileName});
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
}

TEST(XMLNode, DocumentFileHasTheFixedFirstLine) {
  TempDir dir;
  TXMLDocument doc;
  const IXMLNode root = doc.CreateDocumentElement("SWF");
  root.SetAttribute("Version", 8);
  root.AddChild("ShowFrame");
  doc.SaveToFile(dir.File("m.xml"));
  EXPECT_EQ(FileText(dir.File("m.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SWF Version=\"8\"><ShowFrame/></SWF>");

  // An element alone, as the external code and glyph files hold it.
  SaveNodeToFile(root.ChildNodes().Item(0), dir.File("e.xml"));
  EXPECT_EQ(FileText(dir.File("e.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ShowFrame/>");

  TXMLDocument back;
  back.LoadFromFile(dir.File("m.xml"));
  EXPECT_EQ(back.FileName(), dir.File("m.xml"));
  EXPECT_EQ(back.DocumentElement().NodeName(), "SWF");
  EXPECT_EQ(back.ChildNodes().Count(), 1);
  // A document loaded from a text afterwards belongs to no file: its external names must not be
  // taken against the earlier file's folder.
  TXMLDocument reused;
  reused.LoadFromFile(dir.File("m.xml"));
  reused.LoadFromXML("<SWF/>");
  EXPECT_EQ(reused.FileName(), "");

  TMemoryStream stream;
  back.SaveToStream(stream);
  stream.SetPosition(0);
  TXMLDocument fromStream;
  fromStream.LoadFromStream(stream);
  EXPECT_EQ(fromStream.DocumentElement().ChildNodes().Item(0).NodeName(), "ShowFrame");
}

TEST(XMLNode, OtherEncodingsAreReadAsUTF8) {
  TXMLDocument doc;
  const IXMLNode root = Parse(doc, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\">\xE9</a>");
  EXPECT_EQ(root.Attribute("b"), "\xC3\xA9");
  EXPECT_EQ(root.Text(), "\xC3\xA9");
}

TEST(XMLNode, MalformedDocumentsAreRefused) {
  struct Row {
    const char* what;
    std::string xml;
  };
  const Row rows[] = {
      {"empty", ""},
      {"no root, only text", "hello"},
      {"truncated start tag", "<SWF Version=\"8\""},
      {"truncated document", "<SWF><ShowFrame/>"},
      {"mismatched end tag", "<SWF></FWS>"},
      {"unquoted attribute", "<SWF a=2/>"},
      {"two roots", "<a/><b/>"},
      {"text after the root", "<a/>junk"},
      {"garbage bytes", std::string("\x00\xFF\x13<", 4)},
      // No DTD at all: internal entities, external entities and parameter entities alike.
      {"billion laughs", "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>"},
      {"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
      {"external DTD", "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>"},
  };
  for (const auto& r : rows) {
    TXMLDocument doc;
    EXPECT_THROW(doc.LoadFromXML(r.xml), EXMLDocError) << r.what;
  }
  // The message tells where parsing stopped.
  TXMLDocument doc;
  try {
    doc.LoadFromXML("<SWF>\n  <A></B>\n</SWF>");
    FAIL() << "no error";
  } catch (const EXMLDocError& error) {
    EXPECT_NE(error.Message().find("line 2"), std::string::npos) << error.Message();
  }
  // Without a DTD an unknown entity reference is only text.
  EXPECT_EQ(Parse(doc, "<r>&x;</r>").Text(), "&x;");
}

TEST(XMLNode, DamagedDocumentsParseOrRaiseTheDocumentError) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SWF Version=\"8\" XMax=\"550\"><ShowFrame/>"
      "<Tag a=\"&amp;&#65;\"><![CDATA[x]]>text</Tag><!-- c --><End/></SWF>";
  const char inserts[] = {'<', '>', '&', '"', '/', '!', '?', '[', ']', '\0', '\xFF', '\xEF', ';', '#'};
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
      const std::size_t pos = random() % text.size();
      switch (random() % 3) {
        case 0: text.erase(pos, 1 + random() % 8); break;
        case 1: text.insert(pos, 1, inserts[random() % sizeof inserts]); break;
        default: text.resize(pos); break;
      }
      if (text.empty()) text = "<";
    }
    TXMLDocument doc;
    try {
      doc.LoadFromXML(text);
      (void)doc.DocumentElement().XML();
    } catch (const EXMLDocError&) {
    }
  }
}

TEST(XMLNode, DeepNestingNeitherCrashesNorRecurses) {
  std::string xml;
  for (int i = 0; i < 200000; ++i) xml += "<a>";
  for (int i = 0; i < 200000; ++i) xml += "</a>";
  TXMLDocument doc;
  doc.LoadFromXML(xml);
  EXPECT_EQ(doc.DocumentElement().XML().size(), 199999u * 7 + 4);
}

TEST(XMLNode, FilesThatCannotBeRead) {
  TempDir dir;
  TXMLDocument doc;
  EXPECT_THROW(doc.LoadFromFile(dir.File("missing.xml")), EFOpenError);
  EXPECT_THROW(doc.LoadFromFile(dir.Path()), EFOpenError);
  testsupport::WriteFileBytes(dir.File("bad.xml"), testsupport::ToBytes("<a>"));
  try {
    doc.LoadFromFile(dir.File("bad.xml"));
    FAIL() << "no error";
  } catch (const EXMLDocError& error) {
    EXPECT_NE(error.Message().find("bad.xml"), std::string::npos) << error.Message();
  }
}

// A pipe is no document file: it is refused at once rather than waited on for a writer.
TEST(XMLNode, APipeIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(testsupport::LoadedMachineWaitSeconds);
    try {
      TXMLDocument doc;
      doc.LoadFromFile(fifo);
    } catch (const EReadError&) {
      ::_exit(0);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(XMLNode, NamesAndNullNodes) {
  TXMLDocument doc;
  const IXMLNode root = doc.CreateDocumentElement("ns:Root");
  EXPECT_EQ(root.Prefix(), "ns");
  EXPECT_EQ(root.LocalName(), "Root");
  EXPECT_EQ(root.AddChild("Plain").Prefix(), "");
  for (const char* bad : {"", "1a", "a b", "a<b", "a\"", "\xC3\xA9"}) {
    EXPECT_THROW(root.AddChild(bad), EXMLDocError) << bad;
    EXPECT_THROW(root.SetAttribute(bad, 1), EXMLDocError) << bad;
  }
  EXPECT_THROW(doc.CreateDocumentElement("a b"), EXMLDocError);

  const IXMLNode null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(static_cast<bool>(null));
  EXPECT_THROW((void)null.NodeName(), EXMLDocError);
  EXPECT_THROW((void)null.HasAttribute("a"), EXMLDocError);
  EXPECT_TRUE(TXMLDocument().DocumentElement().IsNull());
  EXPECT_EQ(TXMLDocument().SaveToXML(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

TEST(XMLNode, HandlesKeepTheirDocumentAlive) {
  IXMLNode kept;
  {
    TXMLDocument doc;
    kept = Parse(doc, "<a x=\"1\"><b/></a>");
    doc.LoadFromXML("<c/>");  // the old content lives on in the handle
    EXPECT_EQ(doc.DocumentElement().NodeName(), "c");
  }
  EXPECT_EQ(kept.Attribute("x"), "1");
  EXPECT_EQ(kept.ChildNodes().Count(), 1);
  EXPECT_TRUE(kept.ChildNodes().Item(0) == kept.ChildNodes().FindNode("b"));
}

// Documents of any size, made, saved, read and dropped in several threads at once and in any
// order: texts larger than the blocks that documents share their memory from, and many small
// documents sharing those blocks, some of them kept by handles after their thread has ended.
TEST(XMLNode, LargeAndConcurrentDocuments) {
  // Twice, of other bytes: the second documents take the memory the first ones left.
  for (const char fill : {'x', 'y'}) {
    std::string big(std::size_t{3} << 20, fill);
    for (std::size_t i = 0; i < big.size(); i += 4097) big[i] = static_cast<char>('a' + i % 26);
    big[100] = '\x01';
    TXMLDocument doc;
    const IXMLNode root = doc.CreateDocumentElement("r");
    root.SetAttribute("a", big.substr(0, 300000));
    root.AddChild("t").SetText(big);
    const std::string text = doc.SaveToXML();
    TXMLDocument back;
    back.LoadFromXML(text);
    EXPECT_EQ(back.DocumentElement().Attribute("a"), big.substr(0, 300000));
    EXPECT_EQ(back.DocumentElement().ChildNodes().Item(0).Text(), big);
    EXPECT_EQ(back.SaveToXML(), text);
  }

  constexpr int threadCount = 4, documents = 60, children = 50;
  std::vector<std::vector<IXMLNode>> kept(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([=, &kept] {
      for (int d = 0; d < documents; ++d) {
        TXMLDocument doc;
        const IXMLNode root = doc.CreateDocumentElement("r");
        for (int i = 0; i < children; ++i) root.AddChild("c").SetAttribute("n", (t * documents + d) * children + i);
        TXMLDocument back;
        back.LoadFromXML(doc.SaveToXML());
        const IXMLNodeList list = back.DocumentElement().ChildNodes();
        ASSERT_EQ(list.Count(), children);
        EXPECT_EQ(list.Item(children - 1).AttributeAs<int>("n"), (t * documents + d + 1) * children - 1);
        if (d % 10 == 0) kept[static_cast<std::size_t>(t)].push_back(back.DocumentElement());
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < threadCount; ++t)
    for (std::size_t k = 0; k < kept[static_cast<std::size_t>(t)].size(); ++k)
      EXPECT_EQ(kept[static_cast<std::size_t>(t)][k].ChildNodes().Item(0).AttributeAs<int>("n"),
                (t * documents + static_cast<int>(k) * 10) * children);
}

// A document built through the nodes, changed as it is built (attributes set again, removed,
// texts replaced, children cleared), saves the same text as the document read back from it, and
// as its root element written on its own.
TEST(XMLNode, BuiltDocumentsSaveAsTheyReadBack) {
  const std::string awkward = std::string("&<>\"'\t\n\r]]>\x01", 12) + "\xE9" + "\xEF\x9C\x80 end";
  TXMLDocument doc;
  const IXMLNode root = doc.CreateDocumentElement("Root");
  root.SetAttribute("A", awkward);
  root.SetAttribute("B", 1.5);
  root.SetAttribute("A", "short");
  root.SetAttribute("A", awkward + awkward);
  root.SetAttribute("C", -7);
  root.RemoveAttribute("B");
  const IXMLNode text = root.AddChild("Text");
  text.SetText(awkward);
  text.SetText(awkward + "x");
  text.AddCDataSection("a]]>b]]>c");
  root.AddChild("Empty");
  const IXMLNode numbers = root.AddChild("n:Numbers");
  for (int i = 0; i < 40; ++i) numbers.AddChild("V").SetAttribute("X", i * 1000 - 20000);
  root.SetAttribute("Late", "set after the children");
  const std::string saved = doc.SaveToXML();
  TXMLDocument back;
  back.LoadFromXML(saved);
  EXPECT_EQ(back.SaveToXML(), saved);
  EXPECT_EQ(XMLFileText(root), saved);
  EXPECT_EQ(back.DocumentElement().Attribute("A"), awkward + awkward);
  EXPECT_EQ(back.DocumentElement().ChildNodes().FindNode("Text").Text(), awkward + "x" + "a]]>b]]>c");

  numbers.ChildNodes().Clear();
  numbers.AddChild("W").SetAttribute("Y", 2);
  const std::string cleared = doc.SaveToXML();
  back.LoadFromXML(cleared);
  EXPECT_EQ(back.SaveToXML(), cleared);
  EXPECT_NE(cleared.find("<n:Numbers><W Y=\"2\"/></n:Numbers>"), std::string::npos) << cleared;
}

// The saved text, the element's text and the file written as the document is streamed out are
// the same bytes, for every byte in attribute values, texts and CDATA sections, references in a
// parsed text, empty texts and CDATA sections, and elements that close several at once.
TEST(XMLNode, SavedTextsAreTheStreamedText) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  const std::string parsed =
      "<r a=\"&#1;&#9;&#10;&#13;&#31;&lt;&gt;&amp;&quot;'\" b=\"\">&#1;&#9;&#10;&#13;&#31;&lt;&gt;&amp;&quot;'"
      "<![CDATA[]]><![CDATA[x]]]]><![CDATA[>]]><e/><f><g><h/></g></f>tail</r>";
  for (int variant = 0; variant < 2; ++variant) {
    TXMLDocument doc;
    if (variant == 0) {
      const IXMLNode root = doc.CreateDocumentElement("r");
      root.SetAttribute("a", every);
      root.SetAttribute("b", "");
      root.AddChild("t").SetText(every);
      root.AddChild("c").AddCDataSection(every + "]]>" + every + "]]");
      root.AddChild("d").AddChild("e").AddChild("f");
      root.AddChild("g").AddCDataSection("");
    } else {
      doc.LoadFromXML(parsed);
    }
    TMemoryStream stream;
    doc.SaveToStream(stream);
    const std::vector<std::uint8_t> bytes = stream.Bytes();
    const std::string streamed(bytes.begin(), bytes.end());
    EXPECT_EQ(doc.SaveToXML(), streamed) << variant;
    EXPECT_EQ(XMLFileText(doc.DocumentElement()), streamed) << variant;
    EXPECT_EQ(doc.DocumentElement().XML(), streamed.substr(streamed.find('<', 1))) << variant;
  }
}


// ---- Documents written as they are made ----

namespace {

// What a writer does to a document through its root; run once on a document in memory and once
// on one written as it is made, which must give the same text.
using TWriterScript = std::function<void(const IXMLNode& root)>;

std::string InMemoryText(const TWriterScript& script) {
  TXMLDocument doc;
  script(doc.CreateDocumentElement("r"));
  return doc.SaveToXML();
}

std::string StreamedText(const TWriterScript& script) {
  std::string text = "kept:";
  TXMLDocument doc;
  doc.StreamTo(text);
  script(doc.CreateDocumentElement("r"));
  doc.EndStream();
  EXPECT_EQ(text.substr(0, 5), "kept:") << "the text is appended";
  return text.substr(5);
}

}  // namespace

TEST(XMLNodeStream, WritesTheTextOfTheDocumentInMemory) {
  const std::string anyBytes("\x00\x01\r\n\t \xFF\xC3\xA9&<>\"'", 15);
  const struct {
    const char* what;
    TWriterScript script;
  } rows[] = {
      {"attributes, children, text and CDATA",
       [&](const IXMLNode& r) {
         r.SetAttribute("a", 1);
         r.SetAttribute("b", anyBytes);
         r.AddChild("e");
         const IXMLNode t = r.AddChild("t");
         t.SetAttribute("x", 2.5);
         t.SetText(anyBytes);
         r.AddChild("c").AddCDataSection("a]]>b");
         r.AddChild("cr").AddCDataSection("line\r\nend");
         r.AddChild("empty").AddCDataSection("");
         r.AddChild("blank").SetText(" \n");
         r.AddChild("none").SetText("");
         const IXMLNode deep = r.AddChild("d").AddChild("d").AddChild("d");
         deep.SetText("x");
         deep.AddChild("after");
         r.AddChild("last");
       }},
      {"attributes set after the content, on open and on closed elements",
       [](const IXMLNode& r) {
         const IXMLNode tag = r.AddChild("Tag");
         tag.SetAttribute("first", 1);
         const IXMLNode start = tag.AddChild("Start");
         const IXMLNode end = tag.AddChild("End");
         end.AddChild("x").SetText("y");
         start.SetAttribute("Focal", "1&2");
         end.SetAttribute("Focal", 3);
         tag.SetAttribute("after", "v");
         start.SetAttribute("second", "s");
         r.AddChild("Next").SetAttribute("n", 1);
       }},
      {"attributes replaced and removed, before and after the content",
       [](const IXMLNode& r) {
         const IXMLNode tag = r.AddChild("Tag");
         tag.SetAttribute("a", "long value");
         tag.SetAttribute("b", 2);
         tag.SetAttribute("a", "v");
         tag.RemoveAttribute("missing");
         const IXMLNode child = tag.AddChild("c");
         child.SetAttribute("k", 1);
         tag.SetAttribute("b", "<changed>");
         tag.RemoveAttribute("a");
         child.SetAttribute("k", 22);
         tag.SetAttribute("a", "again");
       }},
      {"attributes set after the content replaced, read and removed, beside ones in the start tag",
       [](const IXMLNode& r) {
         const IXMLNode outer = r.AddChild("Outer");
         const IXMLNode tag = outer.AddChild("Tag");
         tag.SetAttribute("first", 1);
         tag.AddChild("c").SetAttribute("k", "v");
         const IXMLNode sibling = outer.AddChild("Sibling");
         sibling.AddChild("s");
         tag.SetAttribute("late", "1");
         outer.SetAttribute("outerLate", "o");
         tag.SetAttribute("other", 2);
         sibling.SetAttribute("late", "s");
         tag.SetAttribute("late", "long & new");
         EXPECT_EQ(tag.Attribute("late"), "long & new");
         EXPECT_EQ(tag.Attribute("first"), "1");
         tag.RemoveAttribute("other");
         tag.SetAttribute("first", "changed");
         sibling.SetAttribute("last", "\t");
         r.AddChild("Next");
       }},
      {"a held element: printed, emptied and given attributes after its content",
       [](const IXMLNode& r) {
         const IXMLNode code = r.AddChild("Code");
         code.SetAttribute("Name", "n");
         code.HoldForChanges();
         code.AddChild("Action").SetAttribute("Op", 1);
         EXPECT_EQ(code.XML(), "<Code Name=\"n\"><Action Op=\"1\"/></Code>");
         code.ChildNodes().Clear();
         code.SetAttribute("File", "f.xml");
         r.AddChild("Next");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(StreamedText(row.script), InMemoryText(row.script));
  }
}

TEST(XMLNodeStream, IntoAStreamAndReadBack) {
  TMemoryStream out;
  TXMLDocument doc;
  doc.StreamTo(out);
  const IXMLNode root = doc.CreateDocumentElement("r");
  root.SetAttribute("a", "1");
  EXPECT_EQ(root.Attribute("a"), "1");
  EXPECT_TRUE(root.HasAttribute("a"));
  EXPECT_FALSE(root.HasAttribute("b"));
  // Far more than one piece of the stream's output, with attributes set after content.
  for (int i = 0; i < 20000; ++i) {
    const IXMLNode item = root.AddChild("item");
    item.SetAttribute("j", 0);
    item.AddChild("part").SetText("t");
    item.SetAttribute("i", i);
    // An attribute of the start tag changed once one waits to go in.
    if (i % 1000 == 7) item.SetAttribute("j", 1);
  }
  doc.EndStream();
  TXMLDocument back;
  out.SetPosition(0);
  back.LoadFromStream(out);
  ASSERT_EQ(back.DocumentElement().ChildNodes().Count(), 20000);
  for (const int i : {0, 4000, 4007, 19999}) {
    const IXMLNode item = back.DocumentElement().ChildNodes().Item(i);
    EXPECT_EQ(item.Attribute("i"), std::to_string(i));
    EXPECT_EQ(item.Attribute("j"), i == 4007 ? "1" : "0");
    EXPECT_EQ(item.ChildNodes().Item(0).Text(), "t");
  }
}

// What the order of writing cannot give is refused, never written wrong.
TEST(XMLNodeStream, WhatBreaksTheOrderIsRefused) {
  const struct {
    const char* what;
    TWriterScript script;
  } rows[] = {
      {"a child of a closed element", [](const IXMLNode& r) {
         const IXMLNode a = r.AddChild("a");
         a.AddChild("b");
         const IXMLNode c = a.AddChild("c");
         (void)c;
         r.AddChild("d");
         a.AddChild("late");
       }},
      {"a child of a closed sibling", [](const IXMLNode& r) {
         const IXMLNode a = r.AddChild("a");
         const IXMLNode b = a.AddChild("b");
         a.AddChild("c");
         b.AddChild("late");
       }},
      {"text set twice", [](const IXMLNode& r) {
         const IXMLNode a = r.AddChild("a");
         a.SetText("x");
         a.SetText("y");
       }},
      {"an attribute of the root once a child is complete", [](const IXMLNode& r) {
         r.AddChild("a");
         r.AddChild("b");
         r.SetAttribute("late", 1);
       }},
      {"a held element that has content", [](const IXMLNode& r) {
         const IXMLNode a = r.AddChild("a");
         a.AddChild("b");
         a.HoldForChanges();
       }},
      {"the content of an element read", [](const IXMLNode& r) { (void)r.AddChild("a").ChildNodes(); }},
      {"a second root", [](const IXMLNode&) {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text;
    TXMLDocument doc;
    doc.StreamTo(text);
    const IXMLNode root = doc.CreateDocumentElement("r");
    if (std::string_view(row.what) == "a second root")
      EXPECT_THROW(doc.CreateDocumentElement("r2"), EXMLDocError);
    else
      EXPECT_THROW(row.script(root), EXMLDocError);
  }
  TXMLDocument doc;
  std::string text;
  doc.StreamTo(text);
  const IXMLNode root = doc.CreateDocumentElement("r");
  EXPECT_THROW(doc.SaveToXML(), EXMLDocError);
  EXPECT_THROW(root.AddChild("bad name"), EXMLDocError);
  doc.EndStream();
  EXPECT_EQ(text, std::string(XMLDeclaration) + "\r\n<r/>");
  EXPECT_THROW(root.SetAttribute("a", 1), EXMLDocError);
}
