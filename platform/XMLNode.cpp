#include "XMLNode.h"

#include "Streams.h"
#include "XMLText.h"

#include <pugixml.hpp>

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <limits>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Prepares a large new buffer for being written from start to end: it may be backed by large
// pages, and its pages are mapped in one call instead of one page fault for each page as the
// writing reaches it. Only hints: nothing happens where the system does not support them.
void PrepareForWriting(char* data, std::size_t size) {
  constexpr std::size_t largeBuffer = std::size_t{1} << 20;
  if (size < largeBuffer) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (last <= first) return;
  [[maybe_unused]] void* const start = reinterpret_cast<void*>(first);
#ifdef MADV_HUGEPAGE
  ::madvise(start, last - first, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(start, last - first, MADV_POPULATE_WRITE);
#endif
}

// The memory of every document: its pages of nodes and strings and its copy of a parsed text.
// They come from large mappings that the system may back with large pages, so that a document of
// hundreds of megabytes takes a few hundred page faults, not a hundred thousand. A mapping is
// released once everything allocated from it is freed; nothing is kept for later documents.
class TDocumentMemory {
public:
  static void* Allocate(size_t size) { return Instance().AllocateBytes(size); }
  static void Deallocate(void* pointer) { Instance().DeallocateBytes(pointer); }

private:
  static constexpr std::size_t BlockSize = std::size_t{8} << 20;
  // Larger allocations (a parsed text, a long string) get a mapping of their own.
  static constexpr std::size_t SharedLimit = std::size_t{256} << 10;
  static constexpr std::size_t HeaderSize = 16;
  static constexpr std::size_t LargePage = std::size_t{2} << 20;

  struct Block {
    // The allocations from the block still in use, and one while it is the block allocated from.
    std::atomic<std::size_t> live{1};
  };
  struct Header {
    Block* block;  // nullptr for a mapping of its own
    std::size_t size;
  };
  static_assert(sizeof(Header) <= HeaderSize);

  static TDocumentMemory& Instance();

  static void* Map(std::size_t size) {
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (size >= LargePage) ::madvise(mapped, size, MADV_HUGEPAGE);
#endif
    return mapped;
  }

  static void Release(Block* block) {
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block->~Block();
      ::munmap(block, BlockSize);
    }
  }

  void* AllocateBytes(std::size_t size) {
    if (size > SharedLimit) {
      const std::size_t total = HeaderSize + size;
      void* mapped = Map(total);
      if (mapped == nullptr) return nullptr;
      *static_cast<Header*>(mapped) = Header{nullptr, total};
      return static_cast<char*>(mapped) + HeaderSize;
    }
    const std::size_t total = HeaderSize + ((size + 15) & ~std::size_t{15});
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == nullptr || static_cast<std::size_t>(end_ - next_) < total) {
      void* mapped = Map(BlockSize);
      if (mapped == nullptr) return nullptr;
      if (current_ != nullptr) Release(current_);
      current_ = new (mapped) Block;
      next_ = static_cast<char*>(mapped) + 64;
      end_ = static_cast<char*>(mapped) + BlockSize;
    }
    char* at = next_;
    next_ += total;
    current_->live.fetch_add(1, std::memory_order_relaxed);
    *reinterpret_cast<Header*>(at) = Header{current_, total};
    return at + HeaderSize;
  }

  void DeallocateBytes(void* pointer) {
    if (pointer == nullptr) return;
    const Header header = *reinterpret_cast<Header*>(static_cast<char*>(pointer) - HeaderSize);
    if (header.block == nullptr) {
      ::munmap(static_cast<char*>(pointer) - HeaderSize, header.size);
      return;
    }
    Release(header.block);
  }

  std::mutex mutex_;
  Block* current_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// Constant-initialised and never destroyed before a document: its destructor does nothing.
constinit TDocumentMemory documentMemory;

TDocumentMemory& TDocumentMemory::Instance() { return documentMemory; }

// Installed before the first document is made, so that every block the parser's library frees
// came from here. Builds with the address sanitizer keep the library's own allocation, which the
// sanitizer watches.
void InstallDocumentMemory() {
#ifndef __SANITIZE_ADDRESS__
  static const bool installed = [] {
    pugi::set_memory_management_functions(TDocumentMemory::Allocate, TDocumentMemory::Deallocate);
    return true;
  }();
  (void)installed;
#endif
}

}  // namespace

namespace detail {

struct XMLDocumentState {
  // Members are made in order: the memory functions are installed before the first document.
  bool memoryInstalled = (InstallDocumentMemory(), true);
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

constexpr bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

constexpr bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The characters of ASCII XML names: 1 a first character, 2 a later one, 0 none.
constexpr auto NameCharKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<char>(c);
    kinds[static_cast<std::size_t>(c)] = IsNameStart(ch) ? 1 : IsNameChar(ch) ? 2 : 0;
  }
  return kinds;
}();

bool IsXMLName(std::string_view name) {
  if (name.empty() || NameCharKinds[static_cast<std::uint8_t>(name.front())] != 1) return false;
  std::uint8_t valid = 1;
  for (const char c : name) valid &= NameCharKinds[static_cast<std::uint8_t>(c)] != 0;
  return valid != 0;
}

// A name as the document stores it: NUL-terminated, on the stack for the names the programs use.
class TNameText {
public:
  // Names of elements and attributes written by the programs are ASCII XML names.
  TNameText(std::string_view name, const char* what) {
    if (!IsXMLName(name)) throw EXMLDocError("'" + std::string(name) + "' is not a valid XML " + what + " name");
    if (name.size() < sizeof short_) {
      name.copy(short_, name.size());
      short_[name.size()] = '\0';
      text_ = short_;
    } else {
      long_ = std::string(name);
      text_ = long_.c_str();
    }
  }
  TNameText(const TNameText&) = delete;
  TNameText& operator=(const TNameText&) = delete;
  const char* c_str() const { return text_; }

private:
  char short_[64];
  std::string long_;
  const char* text_ = nullptr;
};

// True when the stored name is exactly the name (compared in place: names are short).
bool SameName(const char* stored, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (stored[i] != name[i] || stored[i] == '\0') return false;
  return stored[name.size()] == '\0';
}

pugi::xml_attribute FindStoredAttribute(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (SameName(a.name(), name)) return a;
  return pugi::xml_attribute();
}

// Stores the string in the node or attribute through EncodeXMLText; text that needs no encoding
// (the common case) goes in without a copy of its own.
template <class Target>
void SetEncodedValue(Target target, std::string_view value) {
  if (IsPlainXMLText(value)) {
    target.set_value(value.data(), value.size());
  } else {
    const std::string encoded = EncodeXMLText(value);
    target.set_value(encoded.data(), encoded.size());
  }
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

// Counts the bytes of a text written, so that the string it goes into is allocated once.
class CountingWriter : public pugi::xml_writer {
public:
  void write(const void*, size_t size) override { size_ += size; }
  std::size_t Size() const { return size_; }

private:
  std::size_t size_ = 0;
};

class StreamWriter : public pugi::xml_writer {
public:
  explicit StreamWriter(TStream& stream) : stream_(stream) {}
  void write(const void* data, size_t size) override {
    stream_.WriteBuffer(data, static_cast<std::int64_t>(size));
  }

private:
  TStream& stream_;
};

// The element as XML text after `head`, in one string allocated at its final size.
std::string PrintedText(pugi::xml_node element, std::string_view head) {
  CountingWriter counter;
  element.print(counter, "", WriteOptions, pugi::encoding_utf8);
  std::string out;
  out.reserve(head.size() + counter.Size());
  PrepareForWriting(out.data(), out.capacity());
  out.append(head);
  StringWriter writer(out);
  element.print(writer, "", WriteOptions, pugi::encoding_utf8);
  return out;
}

constexpr std::string_view FileHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
static_assert(FileHead.substr(0, XMLDeclaration.size()) == XMLDeclaration);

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
  return static_cast<bool>(FindStoredAttribute(pugi::xml_node(node_), name));
}

std::string IXMLNode::Attribute(std::string_view name) const {
  RequireElement();
  const pugi::xml_attribute a = FindStoredAttribute(pugi::xml_node(node_), name);
  if (!a) ThrowBadAttribute(name, "the attribute is missing");
  return DecodeXMLText(a.value());
}

bool IXMLNode::FindAttribute(std::string_view name, std::string_view& text, std::string& scratch) const {
  RequireElement();
  const pugi::xml_attribute a = FindStoredAttribute(pugi::xml_node(node_), name);
  if (!a) return false;
  const std::string_view stored = a.value();
  if (NeedsXMLDecoding(stored)) {
    scratch = DecodeXMLText(stored);
    text = scratch;
  } else {
    text = stored;
  }
  return true;
}

void IXMLNode::ThrowBadAttribute(std::string_view name, const std::string& reason) const {
  throw EVariantError("Element \"" + NodeName() + "\", attribute \"" + std::string(name) + "\": " + reason);
}

void IXMLNode::SetAttribute(std::string_view name, std::string_view value) const {
  RequireElement();
  pugi::xml_node n(node_);
  const TNameText key(name, "attribute");
  pugi::xml_attribute a = FindStoredAttribute(n, name);
  if (!a) a = n.append_attribute(key.c_str());
  SetEncodedValue(a, value);
}

void IXMLNode::RemoveAttribute(std::string_view name) const {
  RequireElement();
  pugi::xml_node n(node_);
  const pugi::xml_attribute a = FindStoredAttribute(n, name);
  if (a) n.remove_attribute(a);
}

IXMLNode IXMLNode::AddChild(std::string_view name) const {
  RequireElement();
  const TNameText checked(name, "element");
  pugi::xml_node child = pugi::xml_node(node_).append_child(checked.c_str());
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
  // Mostly one text child, decoded straight from the document.
  pugi::xml_node first;
  bool several = false;
  for (const pugi::xml_node& n : pugi::xml_node(node_).children()) {
    if (!IsText(n)) continue;
    if (first) {
      several = true;
      break;
    }
    first = n;
  }
  if (!first) return std::string();
  if (!several) return DecodeXMLText(first.value());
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
  SetEncodedValue(n.append_child(pugi::node_pcdata), text);
}

void IXMLNode::AddCDataSection(std::string_view text) const {
  RequireElement();
  SetEncodedValue(pugi::xml_node(node_).append_child(pugi::node_cdata), text);
}

std::string IXMLNode::XML() const {
  RequireElement();
  return PrintedText(pugi::xml_node(node_), {});
}

// ---- IXMLNodeList ----

const std::vector<IXMLNode>& IXMLNodeList::Items() const {
  if (!itemsValid_ || itemsVersion_ != state_->version) {
    items_.clear();
    std::size_t count = 0;
    for (const pugi::xml_node& n : pugi::xml_node(parent_).children()) count += n.type() == pugi::node_element;
    items_.reserve(count);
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
    if (n.type() == pugi::node_element && SameName(n.name(), name)) return IXMLNode(state_, n.internal_object());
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
  const TNameText checked(name, "element");
  state_ = std::make_shared<detail::XMLDocumentState>();
  return IXMLNode(state_, state_->document.append_child(checked.c_str()).internal_object());
}

IXMLNodeList TXMLDocument::ChildNodes() const {
  return IXMLNodeList(state_, state_->document.internal_object());
}

std::string TXMLDocument::SaveToXML() const {
  const IXMLNode root = DocumentElement();
  if (root.IsNull()) return std::string(FileHead);
  return XMLFileText(root);
}

void TXMLDocument::SaveToStream(TStream& stream) const {
  // Written as it is made, in pieces, without the whole text in memory.
  stream.WriteBuffer(FileHead.data(), static_cast<std::int64_t>(FileHead.size()));
  const pugi::xml_node root = state_->document.document_element();
  if (!root) return;
  StreamWriter writer(stream);
  root.print(writer, "", WriteOptions, pugi::encoding_utf8);
}

void TXMLDocument::SaveToFile(const std::string& fileName) const {
  TAtomicFileStream stream(fileName);
  SaveToStream(stream);
  stream.Commit();
}

std::string XMLFileText(const IXMLNode& element) {
  element.RequireElement();
  return PrintedText(pugi::xml_node(element.node_), FileHead);
}

void SaveNodeToFile(const IXMLNode& element, const std::string& fileName) {
  const std::string text = XMLFileText(element);
  TAtomicFileStream stream(fileName);
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.Commit();
}

}  // namespace platform
