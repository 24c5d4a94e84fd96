// The XML document, element and child-list interfaces of the object model.
//
// IXMLNode and IXMLNodeList are handles: cheap to copy, and every copy refers to the same element
// of the same document, which stays alive while any handle to it exists. A default-made IXMLNode
// is the null node (FindNode's answer when nothing matches).
//
// Every text that passes this interface (attribute values, element text, CDATA sections) is a
// string of the programs: any bytes. It is stored in the document through EncodeXMLText and read
// back through DecodeXMLText, so every string comes back byte for byte and every document written
// is well-formed UTF-8. Element and attribute names must be ASCII XML names. The text written
// gives the same characters back through any conforming XML parser: carriage returns, and tabs
// and line feeds in attribute values, are written as character references (a CDATA section
// that would hold a carriage return is written as text), and text of white space only begins
// with one.
//
// The child list of an element holds its element children only: text, CDATA sections, comments
// and processing instructions are never children. The text of an element is the text of its text
// and CDATA children, kept exactly (blanks and line breaks included). Documents are parsed without
// DTDs (a document that has one is refused), without entity expansion and without any access to
// other files or the network.
//
// A document can also be written as it is made (TXMLDocument::StreamTo): each element's text goes
// to the output as it is made, and only the root's newest child (the top-level element being
// written) can still change. Its elements take attributes at any time, before or after their
// content (those set after content are put into the start tags once it is complete); an element
// takes children and text while it is open (it is closed once a sibling or an ancestor's sibling
// is added), and its text is set once. The root takes attributes until its first child is
// complete. An element whose writer must do more after its content (clear its children, print
// it) is kept in memory with what is added below it until it is closed (HoldForChanges). What
// breaks this order raises EXMLDocError. The text written is byte for byte the text SaveToXML
// gives for the same calls.
#pragma once

#include "platform/Exceptions.h"
#include "platform/XMLConvert.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace platform {

class TStream;

// A document that cannot be parsed, or a name that XML cannot hold.
QUILLON_DECLARE_EXCEPTION(EXMLDocError, Exception);

// The first line of every XML file the programs write, followed by CR LF.
inline constexpr std::string_view XMLDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

namespace detail {
struct XMLDocumentState;
}  // namespace detail

class IXMLNodeList;
class TXMLNodeIterator;

class IXMLNode {
public:
  IXMLNode() = default;

  bool IsNull() const { return state_ == nullptr || (node_ == nullptr && element_ == 0); }
  explicit operator bool() const { return !IsNull(); }
  // True when both handles refer to the same node.
  bool operator==(const IXMLNode& other) const { return node_ == other.node_ && element_ == other.element_; }

  // The element's name with its namespace prefix ("ns:Tag"), the prefix ("ns", or empty) and the
  // name without it ("Tag").
  std::string NodeName() const;
  // The name as NodeName gives it, without a copy: valid while the element exists.
  std::string_view NameView() const;
  std::string Prefix() const;
  std::string LocalName() const;

  bool HasAttribute(std::string_view name) const;
  // The attribute's value; EVariantError when the element has no such attribute.
  std::string Attribute(std::string_view name) const;
  // The attribute's value converted to T (text, bool, integers, float, double); EVariantError when
  // the attribute is absent or its text is no value of T.
  template <class T>
  T AttributeAs(std::string_view name) const {
    std::string scratch;
    std::string_view text;
    if (!FindAttribute(name, text, scratch)) ThrowBadAttribute(name, "the attribute is missing");
    return Converted<T>(name, text);
  }
  // The attribute's value converted to T as AttributeAs converts it, or the default when the
  // element has no such attribute.
  template <class T>
  T AttributeOr(std::string_view name, T defaultValue) const {
    std::string scratch;
    std::string_view text;
    if (!FindAttribute(name, text, scratch)) return defaultValue;
    return Converted<T>(name, text);
  }
  // The attribute's value converted as AttributeAs converts it; nothing when the element has no
  // such attribute.
  template <class T>
  std::optional<T> OptionalAttribute(std::string_view name) const {
    std::string scratch;
    std::string_view text;
    if (!FindAttribute(name, text, scratch)) return std::nullopt;
    return Converted<T>(name, text);
  }
  // Finds the attribute: true with its value in `text` (a view into the document, or into
  // `scratch` where the stored text had to be decoded), false when the element has no such
  // attribute. The view stays valid while the attribute and `scratch` are unchanged.
  bool FindAttribute(std::string_view name, std::string_view& text, std::string& scratch) const;
  // Finds several attributes in one pass over the element's attributes, for readers that take
  // the same few attributes of many elements: bit i of the answer is set when the element has an
  // attribute of names[i], whose value (of the first such attribute) is then in texts[i] as
  // FindAttribute gives it, with scratch[i] as its scratch. At most 32 names; the spans are of
  // one size.
  std::uint32_t FindAttributes(std::span<const std::string_view> names, std::span<std::string_view> texts,
                               std::span<std::string> scratch) const;
  // An attribute's text found by FindAttributes converted as AttributeAs converts it, with its
  // errors: EVariantError when it was not found (`found` false) or is no value of T.
  template <class T>
  T AttributeFrom(std::string_view name, bool found, std::string_view text) const {
    if (!found) ThrowBadAttribute(name, "the attribute is missing");
    return Converted<T>(name, text);
  }
  // The same converted as OptionalAttribute converts it.
  template <class T>
  std::optional<T> OptionalAttributeFrom(std::string_view name, bool found, std::string_view text) const {
    if (!found) return std::nullopt;
    return Converted<T>(name, text);
  }

  // Sets an attribute, adding it after the existing ones when the element does not have it yet.
  void SetAttribute(std::string_view name, std::string_view value) const;
  void SetAttribute(std::string_view name, const std::string& value) const {
    SetAttribute(name, std::string_view(value));
  }
  void SetAttribute(std::string_view name, const char* value) const {
    SetAttribute(name, std::string_view(value));
  }
  void SetAttribute(std::string_view name, bool value) const { SetAttribute(name, FormatBool(value)); }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  void SetAttribute(std::string_view name, T value) const {
    TNumberText text;
    SetNumberAttribute(name, FormatIntegerTo(text, value));
  }
  template <std::floating_point T>
  void SetAttribute(std::string_view name, T value) const {
    TNumberText text;
    SetNumberAttribute(name, FormatFloatTo(text, value));
  }
  void RemoveAttribute(std::string_view name) const;

  // Appends a child element with the name and returns it.
  IXMLNode AddChild(std::string_view name) const;
  // The element children.
  IXMLNodeList ChildNodes() const;
  // True when the element has element children or text.
  bool HasChildNodes() const;
  // True when the element has text or CDATA content and no element children.
  bool IsTextElement() const;

  // The element's text: its text and CDATA children joined in document order.
  std::string Text() const;
  // The same text without a copy where the document holds it as it stands (one text or CDATA
  // child whose bytes need no decoding, the common case); else it is made in `scratch`. The view
  // stays valid while the element's content and `scratch` are unchanged.
  std::string_view TextView(std::string& scratch) const;
  // Replaces the element's text and CDATA children by one text child (none for an empty text).
  void SetText(std::string_view text) const;
  // Appends a CDATA section holding the text (a text holding "]]>" is split over two sections,
  // which read back as one text; a text holding a carriage return is written as text).
  void AddCDataSection(std::string_view text) const;

  // The element written as XML: UTF-8, no declaration, no added blanks or line breaks.
  std::string XML() const;

  // In a document written as it is made: keeps this element, with its attributes and what is
  // added below it, in memory until it is closed, so that everything a document in memory allows
  // can be done on it (attributes set after its children, its children cleared, its text
  // printed); it is written when it is closed. It must still take attributes (no content yet).
  // Nothing happens in a document in memory.
  void HoldForChanges() const;

private:
  friend class IXMLNodeList;
  friend class TXMLNodeIterator;
  friend class TXMLDocument;
  friend std::string XMLFileText(const IXMLNode& element);
  IXMLNode(std::shared_ptr<detail::XMLDocumentState> state, pugi::xml_node_struct* node)
      : state_(std::move(state)), node_(node) {}
  // An open element of a document written as it is made.
  IXMLNode(std::shared_ptr<detail::XMLDocumentState> state, std::uint64_t element)
      : state_(std::move(state)), element_(element) {}
  [[noreturn]] void ThrowBadAttribute(std::string_view name, const std::string& reason) const;
  // FindAttribute for an element of a document written as it is made, and for the null node.
  bool FindAttributeElsewhere(std::string_view name, std::string_view& text, std::string& scratch) const;
  void RequireElement() const {
    if (IsNull()) [[unlikely]]
      ThrowNullNode();
  }
  [[noreturn]] static void ThrowNullNode();
  // SetAttribute for the text of a number, which needs no encoding.
  void SetNumberAttribute(std::string_view name, std::string_view value) const;
  void SetAttributeValue(std::string_view name, std::string_view value, bool number) const;
  template <class T>
  T Converted(std::string_view name, std::string_view text) const {
    try {
      return ParseValue<T>(text);
    } catch (const EConvertError& e) {
      ThrowBadAttribute(name, e.Message());
    }
  }

  std::shared_ptr<detail::XMLDocumentState> state_;
  pugi::xml_node_struct* node_ = nullptr;
  // The number of an element of a document written as it is made (0 for a node in memory).
  std::uint64_t element_ = 0;
};

// Walks the element children of an element through the document's sibling links; the node it
// gives is valid until the iterator moves.
class TXMLNodeIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = IXMLNode;
  using difference_type = std::ptrdiff_t;
  using pointer = const IXMLNode*;
  using reference = const IXMLNode&;

  TXMLNodeIterator() = default;
  const IXMLNode& operator*() const { return node_; }
  const IXMLNode* operator->() const { return &node_; }
  TXMLNodeIterator& operator++();
  TXMLNodeIterator operator++(int) {
    TXMLNodeIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TXMLNodeIterator& other) const { return node_.node_ == other.node_.node_; }

private:
  friend class IXMLNodeList;
  explicit TXMLNodeIterator(IXMLNode node) : node_(std::move(node)) {}
  IXMLNode node_;
};

// The element children of one element (or of the document), in document order. The list follows
// changes made to the document through any handle.
class IXMLNodeList {
public:
  int Count() const;
  // The child at the index; EListError when the index is out of bounds.
  IXMLNode Item(int index) const;
  IXMLNode operator[](int index) const { return Item(index); }
  // The first child element with exactly this name, or the null node.
  IXMLNode FindNode(std::string_view name) const;
  // Removes every child of the element: elements, text and CDATA alike.
  void Clear() const;

  // In document order, through the sibling links (no list is made).
  TXMLNodeIterator begin() const;
  TXMLNodeIterator end() const { return {}; }

private:
  friend class IXMLNode;
  friend class TXMLDocument;
  IXMLNodeList(std::shared_ptr<detail::XMLDocumentState> state, pugi::xml_node_struct* parent)
      : state_(std::move(state)), parent_(parent) {}
  const std::vector<IXMLNode>& Items() const;

  std::shared_ptr<detail::XMLDocumentState> state_;
  pugi::xml_node_struct* parent_ = nullptr;
  mutable std::vector<IXMLNode> items_;
  mutable std::uint64_t itemsVersion_ = 0;
  mutable bool itemsValid_ = false;
};

// An XML document in memory: loaded from a file, a stream or a text, or built through its nodes.
class TXMLDocument {
public:
  TXMLDocument();
  // One document object per document; its node handles are what is shared.
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  // Replaces the content by the parsed document. EFOpenError when the file cannot be opened,
  // EReadError when it is not a regular file below 2 GiB, EXMLDocError when it is no well-formed
  // document with one root element (the message says where parsing stopped).
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void LoadFromXML(std::string_view text);

  // The root element, or the null node for an empty document.
  IXMLNode DocumentElement() const;
  // Empties the document and gives it a new root element of the name.
  IXMLNode CreateDocumentElement(std::string_view name);
  // The top-level elements (the root, or nothing).
  IXMLNodeList ChildNodes() const;

  // The declaration line, CR LF, then the root element's XML text.
  std::string SaveToXML() const;
  void SaveToStream(TStream& stream) const;
  // Writes the whole file before it replaces an existing one.
  void SaveToFile(const std::string& fileName) const;

  // Empties the document and writes it as it is made (see the top of this file): the declaration
  // line and CR LF at once, the root element (CreateDocumentElement) and everything below it as
  // the elements close, appended to `out` or written to `stream` (in pieces), which must outlive
  // the writing. EndStream closes the open elements and writes what is left; the document is
  // empty then. Until then DocumentElement, ChildNodes and the saves are refused (EXMLDocError),
  // and the string may hold more than the text (it is cut to the text by EndStream).
  void StreamTo(std::string& out);
  void StreamTo(TStream& stream);
  void EndStream();

  // The file the document was loaded from; empty once it is loaded from a stream or a text.
  const std::string& FileName() const { return fileName_; }

private:
  std::shared_ptr<detail::XMLDocumentState> state_;
  std::string fileName_;
};

// The text of an XML file holding the element: the declaration line, CR LF, the element's XML text.
std::string XMLFileText(const IXMLNode& element);
// Writes XMLFileText of the element into a file (replacing an existing one once written in full).
void SaveNodeToFile(const IXMLNode& element, const std::string& fileName);

// The attribute's value converted to the type of the default when the node has the attribute,
// else the default. A present attribute whose text is no such value raises EVariantError.
template <class T>
T ReadAttribute(const IXMLNode& node, std::string_view name, T defaultValue) {
  return node.AttributeOr<T>(name, std::move(defaultValue));
}
inline std::string ReadAttribute(const IXMLNode& node, std::string_view name, const char* defaultValue) {
  std::string scratch;
  std::string_view text;
  return node.FindAttribute(name, text, scratch) ? std::string(text) : std::string(defaultValue);
}

}  // namespace platform
