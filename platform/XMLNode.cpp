#include "XMLNode.h"

#include "Streams.h"
#include "XMLText.h"

#include <pugixml.hpp>

#include <limits>

#include <sys/stat.h>

namespace platform {
namespace detail {

struct XMLDocumentState {
  pugi::xml_document document;
  // Counts the changes to the child lists, so that a list knows when its cached items are stale.
  std::uint64_t version = 1;
};

}  // namespace detail

namespace {

// Text and CDATA are kept as they stand (line ends and blanks included); comments and processing
// instructions are dropped while parsing; a DOCTYPE is kept as a node only so that it can be
// refused. Parsing as a fragment keeps text outside the root element, so that it can be refused
// too (the parser would drop it silently otherwise). The five predefined entity references and
// character references are replaced by their characters; any other entity reference is left as
// text: no entity is ever defined, expanded or fetched.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                  pugi::parse_ws_pcdata_single | pugi::parse_doctype | pugi::parse_fragment;
constexpr unsigned WriteOptions = pugi::format_raw | pugi::format_no_declaration;

// Documents are read whole into memory; the limit keeps positions within 32 bits like the movies.
constexpr std::int64_t MaxDocumentSize = std::numeric_limits<std::int32_t>::max();

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Names of elements and attributes written by the programs are ASCII XML names.
std::string CheckedName(std::string_view name, const char* what) {
  bool valid = !name.empty() && IsNameStart(name.front());
  for (const char c : name) valid = valid && IsNameChar(c);
  if (!valid) throw EXMLDocError("'" + std::string(name) + "' is not a valid XML " + what + " name");
  return std::string(name);
}

bool IsText(const pugi::xml_node& n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

class StringWriter : public pugi::xml_writer {
public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
  std::string& out_;
};

// "line 3, column 7" of a byte offset into the parsed text.
std::string Where(std::string_view text, std::ptrdiff_t offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) > text.size()) return "offset " + std::to_string(offset);
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(offset); ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::shared_ptr<detail::XMLDocumentState> Parse(std::string_view text, const std::string& source) {
  auto state = std::make_shared<detail::XMLDocumentState>();
  const std::string prefix = source.empty() ? "XML document: " : "XML document \"" + source + "\": ";
  const pugi::xml_parse_result result =
      state->document.load_buffer(text.data(), text.size(), ParseOptions, pugi::encoding_auto);
  if (!result)
    throw EXMLDocError(prefix + result.description() + " at " + Where(text, result.offset));
  int elements = 0;
  for (const pugi::xml_node& n : state->document.children()) {
    if (n.type() == pugi::node_doctype) throw EXMLDocError(prefix + "a document type declaration is not allowed");
    if (n.type() == pugi::node_element) ++elements;
    else if (IsText(n)) throw EXMLDocError(prefix + "text outside the root element");
  }
  if (elements != 1) throw EXMLDocError(prefix + "the document must have exactly one root element");
  return state;
}

}  // namespace

// ---- IXMLNode ----

void IXMLNode::RequireElement() const {
  if (IsNull()) throw EXMLDocError("Operation on a null XML node");
}

std::string IXMLNode::NodeName() const {
  RequireElement();
  return pugi::xml_node(node_).name();
}

std::string IXMLNode::Prefix() const {
  const std::string name = NodeName();
  const auto colon = name.find(':');
  return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

std::string IXMLNode::LocalName() const {
  const std::string name = NodeName();
  const auto colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool IXMLNode::HasAttribute(std::string_view name) const {
  RequireElement();
  return static_cast<bool>(pugi::xml_node(node_).attribute(std::string(name).c_str()));
}

std::string IXMLNode::Attribute(std::string_view name) const {
  RequireElement();
  const pugi::xml_attribute a = pugi::xml_node(node_).attribute(std::string(name).c_str());
  if (!a) ThrowBadAttribute(name, "the attribute is missing");
  return DecodeXMLText(a.value());
}

void IXMLNode::ThrowBadAttribute(std::string_view name, const std::string& reason) const {
  throw EVariantError("Element \"" + NodeName() + "\", attribute \"" + std::string(name) + "\": " + reason);
}

void IXMLNode::SetAttribute(std::string_view name, std::string_view value) const {
  RequireElement();
  pugi::xml_node n(node_);
  const std::string key = CheckedName(name, "attribute");
  pugi::xml_attribute a = n.attribute(key.c_str());
  if (!a) a = n.append_attribute(key.c_str());
  const std::string encoded = EncodeXMLText(value);
  a.set_value(encoded.c_str(), encoded.size());
}

void IXMLNode::RemoveAttribute(std::string_view name) const {
  RequireElement();
  pugi::xml_node(node_).remove_attribute(std::string(name).c_str());
}

IXMLNode IXMLNode::AddChild(std::string_view name) const {
  RequireElement();
  pugi::xml_node child = pugi::xml_node(node_).append_child(CheckedName(name, "element").c_str());
  ++state_->version;
  return IXMLNode(state_, child.internal_object());
}

IXMLNodeList IXMLNode::ChildNodes() const {
  RequireElement();
  return IXMLNodeList(state_, node_);
}

bool IXMLNode::HasChildNodes() const {
  RequireElement();
  for (const pugi::xml_node& n : pugi::xml_node(node_).children())
    if (n.type() == pugi::node_element || IsText(n)) return true;
  return false;
}

bool IXMLNode::IsTextElement() const {
  RequireElement();
  bool text = false;
  for (const pugi::xml_node& n : pugi::xml_node(node_).children()) {
    if (n.type() == pugi::node_element) return false;
    text = text || IsText(n);
  }
  return text;
}

std::string IXMLNode::Text() const {
  RequireElement();
  std::string joined;
  for (const pugi::xml_node& n : pugi::xml_node(node_).children())
    if (IsText(n)) joined += n.value();
  return DecodeXMLText(joined);
}

void IXMLNode::SetText(std::string_view text) const {
  RequireElement();
  pugi::xml_node n(node_);
  for (pugi::xml_node child = n.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (IsText(child)) n.remove_child(child);
    child = next;
  }
  if (text.empty()) return;
  const std::string encoded = EncodeXMLText(text);
  n.append_child(pugi::node_pcdata).set_value(encoded.c_str(), encoded.size());
}

void IXMLNode::AddCDataSection(std::string_view text) const {
  RequireElement();
  const std::string encoded = EncodeXMLText(text);
  pugi::xml_node(node_).append_child(pugi::node_cdata).set_value(encoded.c_str(), encoded.size());
}

std::string IXMLNode::XML() const {
  RequireElement();
  std::string out;
  StringWriter writer(out);
  pugi::xml_node(node_).print(writer, "", WriteOptions, pugi::encoding_utf8);
  return out;
}

// ---- IXMLNodeList ----

const std::vector<IXMLNode>& IXMLNodeList::Items() const {
  if (!itemsValid_ || itemsVersion_ != state_->version) {
    items_.clear();
    for (const pugi::xml_node& n : pugi::xml_node(parent_).children())
      if (n.type() == pugi::node_element) items_.push_back(IXMLNode(state_, n.internal_object()));
    itemsVersion_ = state_->version;
    itemsValid_ = true;
  }
  return items_;
}

int IXMLNodeList::Count() const { return static_cast<int>(Items().size()); }

IXMLNode IXMLNodeList::Item(int index) const {
  const auto& items = Items();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items[static_cast<std::size_t>(index)];
}

IXMLNode IXMLNodeList::FindNode(std::string_view name) const {
  for (const pugi::xml_node& n : pugi::xml_node(parent_).children())
    if (n.type() == pugi::node_element && name == n.name()) return IXMLNode(state_, n.internal_object());
  return IXMLNode();
}

void IXMLNodeList::Clear() const {
  pugi::xml_node parent(parent_);
  while (pugi::xml_node child = parent.first_child()) parent.remove_child(child);
  ++state_->version;
}

std::vector<IXMLNode>::const_iterator IXMLNodeList::begin() const { return Items().begin(); }
std::vector<IXMLNode>::const_iterator IXMLNodeList::end() const { return Items().end(); }

// ---- TXMLDocument ----

TXMLDocument::TXMLDocument() : state_(std::make_shared<detail::XMLDocumentState>()) {}

void TXMLDocument::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  struct stat st {};
  if (::fstat(stream.Handle(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EReadError("XML document \"" + fileName + "\" is not a regular file");
  if (st.st_size > MaxDocumentSize)
    throw EReadError("XML document \"" + fileName + "\" is larger than 2 GiB");
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  state_ = Parse(text, fileName);
  fileName_ = fileName;
}

void TXMLDocument::LoadFromStream(TStream& stream) {
  const std::int64_t size = stream.Size() - stream.Position();
  if (size < 0 || size > MaxDocumentSize) throw EReadError("XML document is larger than 2 GiB");
  std::string text(static_cast<std::size_t>(size), '\0');
  stream.ReadBuffer(text.data(), size);
  state_ = Parse(text, {});
  fileName_.clear();
}

void TXMLDocument::LoadFromXML(std::string_view text) {
  state_ = Parse(text, {});
  fileName_.clear();
}

IXMLNode TXMLDocument::DocumentElement() const {
  const pugi::xml_node root = state_->document.document_element();
  return root ? IXMLNode(state_, root.internal_object()) : IXMLNode();
}

IXMLNode TXMLDocument::CreateDocumentElement(std::string_view name) {
  const std::string checked = CheckedName(name, "element");
  state_ = std::make_shared<detail::XMLDocumentState>();
  return IXMLNode(state_, state_->document.append_child(checked.c_str()).internal_object());
}

IXMLNodeList TXMLDocument::ChildNodes() const {
  return IXMLNodeList(state_, state_->document.internal_object());
}

std::string TXMLDocument::SaveToXML() const {
  const IXMLNode root = DocumentElement();
  if (root.IsNull()) return std::string(XMLDeclaration) + "\r\n";
  return XMLFileText(root);
}

void TXMLDocument::SaveToStream(TStream& stream) const {
  const std::string text = SaveToXML();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TXMLDocument::SaveToFile(const std::string& fileName) const {
  TAtomicFileStream stream(fileName);
  SaveToStream(stream);
  stream.Commit();
}

std::string XMLFileText(const IXMLNode& element) {
  return std::string(XMLDeclaration) + "\r\n" + element.XML();
}

void SaveNodeToFile(const IXMLNode& element, const std::string& fileName) {
  const std::string text = XMLFileText(element);
  TAtomicFileStream stream(fileName);
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.Commit();
}

}  // namespace platform
