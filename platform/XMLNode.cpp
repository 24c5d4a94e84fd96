#include "XMLNode.h"

#include "Streams.h"
#include "XMLText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <type_traits>

#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A node or attribute handle of the library is its node's or attribute's pointer and nothing
// else: the hot loops make and test handles from the pointer itself, without calling into the
// library for what is a copy or a comparison with null.
static_assert(sizeof(pugi::xml_node) == sizeof(pugi::xml_node_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(pugi::xml_attribute_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);

[[gnu::always_inline]] inline pugi::xml_node NodeHandle(pugi::xml_node_struct* node) {
  return std::bit_cast<pugi::xml_node>(node);
}
[[gnu::always_inline]] inline bool IsEnd(pugi::xml_attribute a) {
  return std::bit_cast<pugi::xml_attribute_struct*>(a) == nullptr;
}
[[gnu::always_inline]] inline bool IsEnd(pugi::xml_node n) { return std::bit_cast<pugi::xml_node_struct*>(n) == nullptr; }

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
// released once everything allocated from it is freed. Released mappings are kept for the next
// documents up to KeptLimit bytes in all (the system zeroes every page it gives a process, which
// costs as much as building a large document): the system may take their pages back whenever it
// needs memory (MADV_FREE), and gives zeroed ones when it did. Apart from those, and the block
// being allocated from, nothing is kept.
class TDocumentMemory {
public:
  static void* Allocate(size_t size) { return Instance().AllocateBytes(size); }
  static void Deallocate(void* pointer) { Instance().DeallocateBytes(pointer); }

private:
  static constexpr std::size_t BlockSize = std::size_t{8} << 20;
  // Larger allocations (a parsed text, a long string) get a mapping of their own, of whole large
  // pages.
  static constexpr std::size_t SharedLimit = std::size_t{256} << 10;
  static constexpr std::size_t HeaderSize = 16;
  static constexpr std::size_t LargePage = std::size_t{2} << 20;
  static constexpr std::size_t KeptLimit = std::size_t{1} << 30;

  struct Block {
    // The allocations from the block still in use, and one while it is the block allocated from.
    std::atomic<std::size_t> live{1};
  };
  struct Header {
    Block* block;  // nullptr for a mapping of its own
    std::size_t size;
  };
  static_assert(sizeof(Header) <= HeaderSize);
  // A released mapping kept for later (a block when its size is BlockSize).
  struct Kept {
    void* mapping = nullptr;
    std::size_t size = 0;
  };

  static TDocumentMemory& Instance();

  static void* Map(std::size_t size) {
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (size >= LargePage) ::madvise(mapped, size, MADV_HUGEPAGE);
#endif
    return mapped;
  }

  // A kept mapping of the size (blocks), or of at least the size and at most a quarter more
  // (mappings of their own), with its size in `size`; nullptr when none is kept. (Nothing is
  // read from a kept mapping: the system may have taken its pages.)
  void* TakeKept(std::size_t& size, bool exact) {
    std::lock_guard<std::mutex> lock(keptMutex_);
    std::size_t best = kept_.size();
    for (std::size_t i = 0; i < keptCount_; ++i) {
      const std::size_t have = kept_[i].size;
      if (exact ? have != size : (have < size || have - size > size / 4)) continue;
      if (best == kept_.size() || have < kept_[best].size) best = i;
      if (have == size) break;
    }
    if (best == kept_.size()) return nullptr;
    void* mapping = kept_[best].mapping;
    size = kept_[best].size;
    keptBytes_ -= size;
    kept_[best] = kept_[--keptCount_];
    return mapping;
  }

  // Keeps a released mapping, or unmaps it when the kept ones would exceed the limit.
  void Keep(void* mapping, std::size_t size) {
    {
      std::lock_guard<std::mutex> lock(keptMutex_);
      if (keptCount_ < kept_.size() && keptBytes_ + size <= KeptLimit) {
#ifdef MADV_FREE
        ::madvise(mapping, size, MADV_FREE);
#endif
        kept_[keptCount_++] = Kept{mapping, size};
        keptBytes_ += size;
        return;
      }
    }
    ::munmap(mapping, size);
  }

  void Release(Block* block) {
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block->~Block();
      Keep(block, BlockSize);
    }
  }

  void* AllocateBytes(std::size_t size) {
    if (size > SharedLimit) {
      std::size_t mappedSize = (HeaderSize + size + LargePage - 1) & ~(LargePage - 1);
      void* mapped = TakeKept(mappedSize, false);
      if (mapped == nullptr) mapped = Map(mappedSize);
      if (mapped == nullptr) return nullptr;
      *static_cast<Header*>(mapped) = Header{nullptr, mappedSize};
      return static_cast<char*>(mapped) + HeaderSize;
    }
    const std::size_t total = HeaderSize + ((size + 15) & ~std::size_t{15});
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == nullptr || static_cast<std::size_t>(end_ - next_) < total) {
      std::size_t blockSize = BlockSize;
      void* mapped = TakeKept(blockSize, true);
      if (mapped == nullptr) mapped = Map(BlockSize);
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
      Keep(static_cast<char*>(pointer) - HeaderSize, header.size);
      return;
    }
    Release(header.block);
  }

  std::mutex mutex_;
  Block* current_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  // Taken after mutex_ where both are held.
  std::mutex keptMutex_;
  std::array<Kept, 160> kept_{};
  std::size_t keptCount_ = 0;
  std::size_t keptBytes_ = 0;
};

// Constant-initialised, and with nothing to destroy, so that documents freed while the program
// ends still find it.
constinit TDocumentMemory documentMemory;
static_assert(std::is_trivially_destructible_v<TDocumentMemory>);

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

// The names used last in this thread, by the place the caller keeps them (mostly the same
// literals over and over): a name found here again is neither checked nor copied again. The
// bytes are compared too, so a place that holds another name since is a miss.
class TNameCache {
public:
  // The name NUL-terminated when it is cached; nullptr when it is longer than the cache keeps, or
  // no XML name although `xmlName` asks for one, or holds a NUL. `cacheable` tells the first
  // case from the others.
  const char* Find(std::string_view name, bool xmlName, bool& cacheable);

private:
  static constexpr std::size_t Longest = 39;
  struct Slot {
    const char* source = nullptr;
    std::size_t size = 0;
    // 2 an XML name, 1 only free of NUL, 0 holding a NUL.
    std::uint8_t kind = 0;
    char text[Longest + 1] = {};
  };
  // Direct-mapped by the name's address: enough slots that the names one writer uses in a loop
  // seldom share one (a shared slot is filled again at each use).
  static constexpr unsigned SlotBits = 8;
  std::array<Slot, std::size_t{1} << SlotBits> slots_{};
};

constinit thread_local TNameCache nameCache;

}  // namespace

namespace detail {

class TXMLStream;
struct TXMLStreamDelete {
  void operator()(TXMLStream* stream) const;
};

struct XMLDocumentState {
  // Members are made in order: the memory functions are installed before the first document.
  bool memoryInstalled = (InstallDocumentMemory(), true);
  pugi::xml_document document;
  // False for a parsed document in which no text can hold a character standing for a byte (its
  // text has no EF byte, and no character reference to one of U+E000 and above): its values are
  // then measured without being searched.
  bool mayHoldByteChars = true;
  // Counts the changes to the child lists, so that a list knows when its cached items are stale.
  std::uint64_t version = 1;
  // For a document built through this interface from its root on: an upper bound of the size of
  // the root's XML text, kept as the document is built, so that the saved text is allocated at
  // once without printing it twice. Loaded documents, and documents whose child lists were
  // cleared, are measured when they are saved.
  bool sizeKnown = false;
  std::int64_t sizeBound = 0;
  // The element made last, and a mask with a bit for each attribute name set on it since: a
  // name whose bit is clear is certainly not on it, so that setting it needs no search.
  pugi::xml_node_struct* newest = nullptr;
  std::uint64_t newestNames = 0;
  // Identifies the document for as long as the program runs, and counts the changes that add,
  // remove or free attributes, so that an index of an element's attributes knows when it is stale.
  std::uint64_t serial = NextDocumentSerial();
  std::uint64_t attributesVersion = 1;
  // For a document written as it is made: its open elements and its output.
  std::unique_ptr<TXMLStream, TXMLStreamDelete> stream;

  static std::uint64_t NextDocumentSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }
};

}  // namespace detail

namespace {

// Text and CDATA are kept as they stand (line ends and blanks included); comments and processing
// instructions are dropped while parsing; a DOCTYPE is kept as a node only so that it can be
// refused. Parsing as a fragment keeps text outside the root element, so that it can be refused
// too (the parser would drop it silently otherwise). The five predefined entity references and
// character references are replaced by their characters; any other entity reference is left as
// text: no entity is ever defined, expanded or fetched. A tab or line break written as such in an
// attribute value becomes a space (a carriage return and line feed one space), as in every
// conforming parser; written as a character reference it stays the character, which is how this
// layer writes them. Line ends in text are not normalised, so that texts written before
// carriage returns became references read as they did.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                  pugi::parse_ws_pcdata_single | pugi::parse_doctype | pugi::parse_fragment;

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

[[noreturn]] void ThrowBadName(std::string_view name, const char* what) {
  throw EXMLDocError("'" + std::string(name) + "' is not a valid XML " + what + " name");
}

// A name as the document stores it: NUL-terminated, on the stack for the names the programs use.
class TNameText {
public:
  // A name that is stored: an ASCII XML name, EXMLDocError for any other.
  TNameText(std::string_view name, const char* what) {
    if (!Copy(name, true)) ThrowBadName(name, what);
  }
  // A name that is looked for: Found() is false for a name no element or attribute can have.
  explicit TNameText(std::string_view name) { found_ = Copy(name, false); }
  TNameText(const TNameText&) = delete;
  TNameText& operator=(const TNameText&) = delete;

  const char* c_str() const { return text_; }
  bool Found() const { return found_; }

private:
  bool Copy(std::string_view name, bool checked) {
    if (name.empty()) return false;
    char* out = short_;
    if (name.size() >= sizeof short_) {
      long_ = std::make_unique<char[]>(name.size() + 1);
      out = long_.get();
    }
    text_ = out;
    // Stored names are XML names; a name to look for only needs to be free of NUL.
    if (checked && NameCharKinds[static_cast<std::uint8_t>(name.front())] != 1) return false;
    for (const char c : name) {
      if (checked ? NameCharKinds[static_cast<std::uint8_t>(c)] == 0 : c == '\0') return false;
      *out++ = c;
    }
    *out = '\0';
    return true;
  }

  char short_[48];
  std::unique_ptr<char[]> long_;
  const char* text_ = "";
  bool found_ = true;
};

// True when the first bytes of `text` are the name's (names are short: compared in words).
[[gnu::always_inline]] inline bool SameBytes(const char* text, std::string_view name) {
  const std::size_t size = name.size();
  if (size >= 8) {
    // Whole words from the front, then the last word, which may overlap the one before.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
      if (std::memcmp(text + i, name.data() + i, 8) != 0) return false;
    return i == size || std::memcmp(text + size - 8, name.data() + size - 8, 8) == 0;
  }
  for (std::size_t i = 0; i < size; ++i)
    if (text[i] != name[i]) return false;
  return true;
}

const char* TNameCache::Find(std::string_view name, bool xmlName, bool& cacheable) {
  cacheable = !name.empty() && name.size() <= Longest;
  if (!cacheable) return nullptr;
  const auto place = reinterpret_cast<std::uintptr_t>(name.data());
  Slot& slot = slots_[(((place >> 3) + name.size()) * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits)];
  if (slot.source != name.data() || slot.size != name.size() || !SameBytes(slot.text, name)) {
    std::uint8_t kind = NameCharKinds[static_cast<std::uint8_t>(name.front())] == 1 ? 2 : 1;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      if (c == '\0') kind = 0;
      else if (kind == 2 && NameCharKinds[static_cast<std::uint8_t>(c)] == 0) kind = 1;
      slot.text[i] = c;
    }
    slot.text[name.size()] = '\0';
    slot.source = name.data();
    slot.size = name.size();
    slot.kind = kind;
  }
  if (slot.kind == 0 || (xmlName && slot.kind != 2)) return nullptr;
  return slot.text;
}

// A name NUL-terminated, from the cache of this thread or else made here: a name to store (an
// ASCII XML name, EXMLDocError for any other), or a name to look for (nullptr for a name that
// no element or attribute can have). The text stays valid until the next name is used in the
// thread.
class TCachedName {
public:
  TCachedName(std::string_view name, const char* what) {
    bool cacheable = false;
    text_ = nameCache.Find(name, true, cacheable);
    if (text_ == nullptr) {
      if (cacheable) ThrowBadName(name, what);
      own_ = std::make_unique<TNameText>(name, what);
      text_ = own_->c_str();
    }
  }
  explicit TCachedName(std::string_view name) {
    bool cacheable = false;
    text_ = nameCache.Find(name, false, cacheable);
    if (text_ == nullptr && !cacheable) {
      own_ = std::make_unique<TNameText>(name);
      text_ = own_->Found() ? own_->c_str() : nullptr;
    }
  }
  TCachedName(const TCachedName&) = delete;
  TCachedName& operator=(const TCachedName&) = delete;
  const char* c_str() const { return text_; }

private:
  // Only a name the cache does not keep (a long one) is made here, on the heap.
  std::unique_ptr<TNameText> own_;
  const char* text_ = nullptr;
};

// True when the stored name is exactly the name (compared in place: names are short).
[[gnu::always_inline]] inline bool SameName(const char* stored, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (stored[i] != name[i] || stored[i] == '\0') return false;
  return stored[name.size()] == '\0';
}

// The memory of the program and its libraries that nothing can write (where literals lie).
class TReadOnlyMemory {
public:
  TReadOnlyMemory() {
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
          auto& self = *static_cast<TReadOnlyMemory*>(data);
          for (int i = 0; i < info->dlpi_phnum && self.count_ < self.ranges_.size(); ++i) {
            const auto& header = info->dlpi_phdr[i];
            if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) continue;
            const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
            self.ranges_[self.count_++] = {start, start + header.p_memsz};
          }
          return 0;
        },
        this);
  }
  bool Holds(const char* data, std::size_t size) const {
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    for (std::size_t i = 0; i < count_; ++i)
      if (at >= ranges_[i].first && at + size <= ranges_[i].second) return true;
    return false;
  }

private:
  std::array<std::pair<std::uintptr_t, std::uintptr_t>, 64> ranges_{};
  std::size_t count_ = 0;
};

// A stored text, and whether it may hold characters that stand for bytes (they begin with EF):
// attribute values are mostly short, and are measured and searched in one pass.
std::string_view StoredView(const char* text, bool& mayNeedDecoding) {
  bool lead = false;
  for (std::size_t i = 0; i < 32; ++i) {
    const char c = text[i];
    if (c == '\0') {
      mayNeedDecoding = lead;
      return std::string_view(text, i);
    }
    lead = lead || c == '\xEF';
  }
  const std::string_view view(text);
  mayNeedDecoding = NeedsXMLDecoding(view);
  return view;
}

// An attribute's stored value, searched for characters standing for bytes only in a document
// that may hold them.
[[gnu::always_inline]] inline std::string_view StoredValue(const detail::XMLDocumentState& state,
                                                           pugi::xml_attribute a, bool& mayNeedDecoding) {
  return state.mayHoldByteChars ? StoredView(a.value(), mayNeedDecoding) : std::string_view(a.value());
}

// A stored text that holds characters standing for bytes, decoded into `scratch`.
[[gnu::noinline]] bool DecodedInto(std::string_view stored, std::string_view& text, std::string& scratch) {
  scratch = DecodeXMLText(stored);
  text = scratch;
  return true;
}

// The attributes of the element read last in this thread, walked once: each with its name
// measured and its value found and measured. Readers look up one attribute after the other of
// the same element, mostly in the order they were written, so a search first tries the attribute
// after the one found last, then compares the names in the element's order. The first try is
// made only when the element's names all differ, so that of two attributes of the same name (a
// parsed document may have them) the first one is found, as a search from the first attribute
// finds it. The index belongs to one document and one state of its attributes (every change of
// an attribute is a new state); an element with more attributes than it holds is searched
// through the document for the others.
class TAttributeIndex {
public:
  struct Item {
    const char* name;
    std::size_t nameSize;
    std::string_view value;
    bool mayNeedDecoding;
    pugi::xml_attribute_struct* attribute;
  };

  [[gnu::always_inline]] const Item* Find(const detail::XMLDocumentState& state, pugi::xml_node_struct* node,
                                          std::string_view name) {
    if (node != node_ || state.serial != serial_ || state.attributesVersion != version_) [[unlikely]]
      Walk(state, node);
    const std::size_t size = name.size();
    if (next_ < count_) {
      const Item& item = items_[next_];
      if (item.nameSize == size && SameBytes(item.name, name)) [[likely]] {
        ++next_;
        return &item;
      }
    }
    // A name none of the element's names shares a mark with is not there.
    if ((names_ & NameMark(name.data(), size)) == 0 && !overflow_) return nullptr;
    return Search(state, name);
  }

private:
  static constexpr std::size_t Capacity = 64;

  // One bit of 64 for a name, from its length and its first and last letters.
  [[gnu::always_inline]] static std::uint64_t NameMark(const char* name, std::size_t size) {
    if (size == 0) return 1;
    const std::size_t mix =
        size * 5 + static_cast<unsigned char>(name[0]) * 3 + static_cast<unsigned char>(name[size - 1]);
    return std::uint64_t{1} << (mix & 63);
  }

  [[gnu::always_inline]] static Item Measured(const detail::XMLDocumentState& state, pugi::xml_attribute a) {
    const char* stored = a.name();
    const std::size_t size = std::strlen(stored);
    bool mayNeedDecoding = false;
    const std::string_view value = StoredValue(state, a, mayNeedDecoding);
    return Item{stored, size, value, mayNeedDecoding, std::bit_cast<pugi::xml_attribute_struct*>(a)};
  }

  [[gnu::noinline]] void Walk(const detail::XMLDocumentState& state, pugi::xml_node_struct* node) {
    serial_ = state.serial;
    version_ = state.attributesVersion;
    node_ = node;
    count_ = 0;
    next_ = Capacity;
    overflow_ = false;
    unique_ = true;
    // Names are compared pairwise only when two of them share a mark.
    std::uint64_t seen = 0;
    bool alike = false;
    for (pugi::xml_attribute a = NodeHandle(node).first_attribute(); !IsEnd(a); a = a.next_attribute()) {
      if (count_ == Capacity) {
        overflow_ = true;
        break;
      }
      const Item item = Measured(state, a);
      const std::uint64_t bit = NameMark(item.name, item.nameSize);
      alike = alike || (seen & bit) != 0;
      seen |= bit;
      items_[count_++] = item;
    }
    for (std::size_t i = 1; alike && i < count_ && unique_; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (items_[i].nameSize == items_[j].nameSize &&
            SameBytes(items_[i].name, std::string_view(items_[j].name, items_[j].nameSize))) {
          unique_ = false;
          break;
        }
    names_ = seen;
    // Most readers ask for the first attribute first.
    if (unique_) next_ = 0;
  }

  // The search in the element's order, once the first try failed.
  [[gnu::noinline]] const Item* Search(const detail::XMLDocumentState& state, std::string_view name) {
    const std::size_t size = name.size();
    for (std::size_t i = 0; i < count_; ++i) {
      const Item& item = items_[i];
      if (item.nameSize == size && SameBytes(item.name, name)) {
        if (unique_) next_ = i + 1;
        return &item;
      }
    }
    if (!overflow_) return nullptr;
    // Those behind the attributes the index holds.
    pugi::xml_attribute a(items_[Capacity - 1].attribute);
    for (a = a.next_attribute(); !IsEnd(a); a = a.next_attribute()) {
      const char* stored = a.name();
      if (std::strlen(stored) == size && SameBytes(stored, name)) {
        found_ = Measured(state, a);
        return &found_;
      }
    }
    return nullptr;
  }

  std::uint64_t serial_ = 0;
  std::uint64_t version_ = 0;
  pugi::xml_node_struct* node_ = nullptr;
  // The marks of the names held.
  std::uint64_t names_ = 0;
  std::size_t count_ = 0;
  // The attribute a search tries first; Capacity when there is none.
  std::size_t next_ = Capacity;
  bool overflow_ = false;
  bool unique_ = true;
  std::array<Item, Capacity> items_{};
  Item found_{};
};

constinit thread_local TAttributeIndex attributeIndex;

[[gnu::always_inline]] inline const TAttributeIndex::Item* FindStoredAttribute(const detail::XMLDocumentState& state,
                                                                              pugi::xml_node_struct* node,
                                                                              std::string_view name) {
  return attributeIndex.Find(state, node, name);
}

// The bit of a name in the mask of the names set on the newest element.
std::uint64_t NameBit(std::string_view name) {
  const auto mix = name.size() * 7 + static_cast<std::uint8_t>(name.front()) * 3 + static_cast<std::uint8_t>(name.back());
  return std::uint64_t{1} << (mix & 63);
}

// For each byte: 1 when it is not printable ASCII, tab, line feed or carriage return (the string
// then needs EncodeXMLText), 2 when it may be written as a reference.
constexpr auto TextByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const bool plain = (c >= 0x20 && c < 0x80) || c == '\t' || c == '\n' || c == '\r';
    const bool special = c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '\t' || c == '\n' || c == '\r';
    kinds[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((plain ? 0 : 1) | (special ? 2 : 0));
  }
  return kinds;
}();

struct TTextFacts {
  bool plain = true;
  // At least the size of the text as it is written: a character that may be written as a
  // reference counts as the longest one ("&quot;").
  std::int64_t writtenBound = 0;
};

TTextFacts ScanText(std::string_view text) {
  std::uint8_t kinds = 0;
  std::size_t special = 0;
  for (const char c : text) {
    const std::uint8_t kind = TextByteKinds[static_cast<std::uint8_t>(c)];
    kinds |= kind;
    special += kind >> 1;
  }
  return {(kinds & 1) == 0, static_cast<std::int64_t>(text.size() + 5 * special)};
}

std::int64_t WrittenSizeBound(std::string_view stored) { return ScanText(stored).writtenBound; }

// `<name/>`: an element without content.
std::int64_t ElementSizeBound(std::string_view name) { return static_cast<std::int64_t>(name.size() + 3); }

// An element given its first content is written as `<name>` and `</name>` around it instead.
void CountFirstContent(detail::XMLDocumentState& state, pugi::xml_node element) {
  if (!element.first_child()) state.sizeBound += static_cast<std::int64_t>(std::strlen(element.name()) + 2);
}

// What text adds to WrittenSizeBound: a text of white space only that begins with a space writes
// it as a reference ("&#32;").
std::int64_t LeadingSpaceBound(std::string_view stored) { return !stored.empty() && stored.front() == ' ' ? 4 : 0; }

std::int64_t TextSizeBound(std::string_view stored) { return WrittenSizeBound(stored) + LeadingSpaceBound(stored); }

// A CDATA section, and one more for each "]]>" the writer splits; a text holding a carriage
// return is written as text.
std::int64_t CDataSizeBound(std::string_view stored) {
  if (stored.find('\r') != std::string_view::npos) return TextSizeBound(stored);
  std::size_t splits = 0;
  for (std::size_t at = stored.find("]]>"); at != std::string_view::npos; at = stored.find("]]>", at + 1)) ++splits;
  return static_cast<std::int64_t>(12 * (splits + 1) + stored.size());
}

// The text as the document stores it (through EncodeXMLText, without a copy where that keeps it
// as it stands: the common case) and the bound of its written size.
class TStoredText {
public:
  explicit TStoredText(std::string_view text) : view_(text) {
    const TTextFacts facts = ScanText(text);
    if (facts.plain) {
      writtenBound_ = facts.writtenBound;
    } else {
      encoded_ = EncodeXMLText(text);
      view_ = encoded_;
      writtenBound_ = WrittenSizeBound(view_);
    }
  }
  // The text of a number: plain ASCII without characters that are written as references.
  struct Number {};
  TStoredText(std::string_view text, Number) : view_(text), writtenBound_(static_cast<std::int64_t>(text.size())) {}

  std::string_view View() const { return view_; }
  std::int64_t WrittenBound() const { return writtenBound_; }
  // Called for a text stored in the document: one that went through EncodeXMLText may hold
  // characters standing for bytes, so the document's reads look for them from then on.
  void NoteIn(detail::XMLDocumentState& state) const;

private:
  std::string encoded_;
  std::string_view view_;
  std::int64_t writtenBound_ = 0;
};

void TStoredText::NoteIn(detail::XMLDocumentState& state) const {
  if (!encoded_.empty()) state.mayHoldByteChars = true;
}

bool IsText(const pugi::xml_node& n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// ---- The XML text of a document ----
//
// Elements, attributes, text and CDATA sections are written without added blanks or line breaks.
// Every conforming XML parser turns a carriage return in text into a line feed, and a tab or a
// line break in an attribute value into a space, unless it is written as a character reference:
// so those are written as references, and a CDATA section (which cannot hold a reference) that
// would hold a carriage return is written as text. Text made of white space only begins with a
// reference, so that parsers that drop such text between elements (as pugixml does by default)
// keep it. Any parser thus gives the same characters back, and the model's own parser reads them
// as before.

// How a byte is written in an attribute value or in text: 0 as it stands, 1 as a character
// reference, else as the entity of its index in Entities. NUL ends the text.
enum : std::uint8_t { ByteKept = 0, ByteReference = 1, ByteAmp = 2, ByteLt = 3, ByteGt = 4, ByteQuot = 5 };
constexpr std::string_view Entities[] = {{}, {}, "&amp;", "&lt;", "&gt;", "&quot;"};

// Attribute values, written between double quotes: every control character is a reference.
constexpr auto AttributeBytes = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 0x20; ++c) kinds[static_cast<std::size_t>(c)] = ByteReference;
  kinds['&'] = ByteAmp, kinds['<'] = ByteLt, kinds['"'] = ByteQuot;
  return kinds;
}();

// Text: tabs and line feeds stand as they are, carriage returns and other controls are references.
constexpr auto TextBytes = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 0x20; ++c) kinds[static_cast<std::size_t>(c)] = ByteReference;
  kinds['\t'] = ByteKept, kinds['\n'] = ByteKept;
  kinds['&'] = ByteAmp, kinds['<'] = ByteLt, kinds['>'] = ByteGt;
  return kinds;
}();

constexpr bool IsXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text written into a string.
class TStringSink {
public:
  explicit TStringSink(std::string& out) : out_(out) {}
  void Put(const char* data, std::size_t size) { out_.append(data, size); }

private:
  std::string& out_;
};

// Only the size of the text, so that the string it goes into is allocated once.
class TCountingSink {
public:
  void Put(const char*, std::size_t size) { size_ += size; }
  std::size_t Size() const { return size_; }

private:
  std::size_t size_ = 0;
};

// The text written into a stream in pieces of at most about BufferSize bytes.
class TStreamSink {
public:
  explicit TStreamSink(TStream& stream) : stream_(stream) { buffer_.reserve(BufferSize); }
  TStreamSink(const TStreamSink&) = delete;
  TStreamSink& operator=(const TStreamSink&) = delete;
  void Put(const char* data, std::size_t size) {
    if (buffer_.size() + size > BufferSize) {
      Flush();
      if (size >= BufferSize) {
        stream_.WriteBuffer(data, static_cast<std::int64_t>(size));
        return;
      }
    }
    buffer_.append(data, size);
  }
  void Flush() {
    if (buffer_.empty()) return;
    stream_.WriteBuffer(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
    buffer_.clear();
  }

private:
  static constexpr std::size_t BufferSize = std::size_t{64} << 10;
  TStream& stream_;
  std::string buffer_;
};

// "&#13;": a control character (two digits) or a space.
template <class Sink>
void PutReference(Sink& sink, std::uint8_t c) {
  const char text[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
  sink.Put(text, sizeof text);
}

template <class Sink>
void PutEscaped(Sink& sink, std::string_view text, const std::array<std::uint8_t, 256>& kinds) {
  const char* s = text.data();
  const char* const end = s + text.size();
  for (;;) {
    const char* run = s;
    while (s != end && kinds[static_cast<std::uint8_t>(*s)] == ByteKept) ++s;
    if (s != run) sink.Put(run, static_cast<std::size_t>(s - run));
    if (s == end) return;
    const std::uint8_t kind = kinds[static_cast<std::uint8_t>(*s)];
    if (kind == ByteReference) PutReference(sink, static_cast<std::uint8_t>(*s));
    else sink.Put(Entities[kind].data(), Entities[kind].size());
    ++s;
  }
}

template <class Sink>
void PutText(Sink& sink, std::string_view s) {
  if (!s.empty() && IsXMLSpace(s.front())) {
    std::size_t p = 0;
    while (p < s.size() && IsXMLSpace(s[p])) ++p;
    if (p == s.size()) {
      // White space only: its first character as a reference.
      PutReference(sink, static_cast<std::uint8_t>(s.front()));
      s.remove_prefix(1);
    }
  }
  PutEscaped(sink, s, TextBytes);
}

// A CDATA section; a "]]>" inside is split over two sections ("]]" ends one, ">" begins the
// next). A text holding a carriage return is written as text instead, with the return as a
// reference: sections split around a reference would leave, once another tool has saved the
// return as it stands, a text of white space only between them, which parsers drop beside
// other content (this layer's own, and pugixml's by default).
template <class Sink>
void PutCData(Sink& sink, std::string_view s) {
  if (s.find('\r') != std::string_view::npos) {
    PutText(sink, s);
    return;
  }
  constexpr std::string_view open = "<![CDATA[", close = "]]>";
  std::size_t i = 0;
  do {
    sink.Put(open.data(), open.size());
    const std::size_t from = i;
    while (i < s.size() && !(s[i] == ']' && i + 2 < s.size() && s[i + 1] == ']' && s[i + 2] == '>')) ++i;
    if (i < s.size()) i += 2;
    sink.Put(s.data() + from, i - from);
    sink.Put(close.data(), close.size());
  } while (i < s.size());
}

template <class Sink>
class TXMLPrinter {
public:
  explicit TXMLPrinter(Sink& sink) : sink_(sink) {}

  // The element with everything below it, walked without recursion (documents may nest deeply).
  void Print(pugi::xml_node root) {
    pugi::xml_node node = root;
    do {
      bool descend = false;
      switch (node.type()) {
        case pugi::node_element:
          descend = StartElement(node);
          break;
        case pugi::node_pcdata:
          PutText(sink_, node.value());
          break;
        case pugi::node_cdata:
          PutCData(sink_, node.value());
          break;
        default:  // documents hold no other nodes: the parser drops or refuses them
          break;
      }
      if (descend) {
        node = node.first_child();
        continue;
      }
      while (node != root) {
        if (const pugi::xml_node next = node.next_sibling()) {
          node = next;
          break;
        }
        node = node.parent();
        EndElement(node);
      }
    } while (node != root);
  }

private:
  void Put(std::string_view text) { sink_.Put(text.data(), text.size()); }

  // `<name attributes` then `/>` without children (false), or `>` (true).
  bool StartElement(pugi::xml_node element) {
    Put("<");
    Put(element.name());
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      Put(" ");
      Put(a.name());
      Put("=\"");
      PutEscaped(sink_, a.value(), AttributeBytes);
      Put("\"");
    }
    if (!element.first_child()) {
      Put("/>");
      return false;
    }
    Put(">");
    return true;
  }

  void EndElement(pugi::xml_node element) {
    Put("</");
    Put(element.name());
    Put(">");
  }

  Sink& sink_;
};

template <class Sink>
void PrintElement(pugi::xml_node element, Sink& sink) {
  TXMLPrinter<Sink>(sink).Print(element);
}

// The element as XML text after `head`, in one string allocated once: at the size the document
// has kept for its root, else at the size measured by printing it once without keeping the text.
std::string PrintedText(const detail::XMLDocumentState& state, pugi::xml_node element, std::string_view head) {
  std::size_t size = 0;
  const bool bound = state.sizeKnown && element == state.document.document_element() && state.sizeBound >= 0;
  if (bound) {
    size = static_cast<std::size_t>(state.sizeBound);
  } else {
    TCountingSink counter;
    PrintElement(element, counter);
    size = counter.Size();
  }
  std::string out;
  out.reserve(head.size() + size);
  PrepareForWriting(out.data(), out.capacity());
  out.append(head);
  TStringSink sink(out);
  PrintElement(element, sink);
  // The kept size is an upper bound: the text never outgrows it.
  assert(!bound || out.size() <= head.size() + size);
  return out;
}

constexpr std::string_view FileHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
static_assert(FileHead.substr(0, XMLDeclaration.size()) == XMLDeclaration);

}  // namespace

// ---- Documents written as they are made ----

namespace detail {

// The text of a document written as it is made: appended to a string, or to a stream in pieces
// of about BufferSize bytes. Written through a pointer into the string, which is kept larger
// than the text (its size is the text's once the writing ends).
class TXMLOutput {
public:
  explicit TXMLOutput(std::string& out) : target_(&out), used_(out.size()) {}
  explicit TXMLOutput(TStream& stream) : target_(&buffer_), stream_(&stream) { buffer_.resize(2 * BufferSize); }
  TXMLOutput(const TXMLOutput&) = delete;
  TXMLOutput& operator=(const TXMLOutput&) = delete;

  std::size_t Size() const { return used_; }
  std::string_view View() const { return std::string_view(target_->data(), used_); }

  // Room for n more bytes at the end: where they go (Advance counts them in).
  char* Room(std::size_t n) {
    if (target_->size() - used_ < n) [[unlikely]] Grow(n);
    return target_->data() + used_;
  }
  void Advance(std::size_t n) { used_ += n; }
  void Put(const char* data, std::size_t size) {
    if (size == 0) return;
    std::memcpy(Room(size), data, size);
    used_ += size;
  }
  void Put(std::string_view text) { Put(text.data(), text.size()); }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  // Drops the text from the place on.
  void Truncate(std::size_t size) { used_ = size; }
  // Replaces the text from `from` to `to` by `with`.
  void Replace(std::size_t from, std::size_t to, std::string_view with) {
    const std::size_t tail = used_ - to;
    if (with.size() > to - from) Room(with.size() - (to - from));
    char* data = target_->data();
    std::memmove(data + from + with.size(), data + to, tail);
    if (!with.empty()) std::memcpy(data + from, with.data(), with.size());
    used_ = from + with.size() + tail;
  }

  // Everything written is final: it goes to the stream once there is enough of it.
  void Commit() {
    if (stream_ != nullptr && used_ >= BufferSize) Flush();
  }
  void Finish() {
    if (stream_ == nullptr) target_->resize(used_);
    else Flush();
  }

private:
  static constexpr std::size_t BufferSize = std::size_t{64} << 10;

  // The text grows by a sixteenth at a time, so that little is zero-filled ahead of it. The
  // string's capacity grows fourfold up to 1 GiB, then twofold: a large block is only address
  // space until it is written, and the text is copied while both blocks are in memory, so the
  // fewer and earlier the copies, the less memory a long text takes at its peak.
  void Grow(std::size_t n) {
    const std::size_t wanted = used_ + n + std::max(BufferSize, used_ / 16);
    if (wanted > target_->capacity()) {
      const std::size_t capacity = std::max(BufferSize * 16, target_->capacity());
      target_->reserve(std::max(wanted, capacity < (std::size_t{1} << 30) ? capacity * 4 : capacity * 2));
    }
    target_->resize(wanted);
  }
  void Flush() {
    if (used_ == 0) return;
    stream_->WriteBuffer(target_->data(), static_cast<std::int64_t>(used_));
    used_ = 0;
  }

  std::string buffer_;
  std::string* target_;
  std::size_t used_ = 0;
  TStream* stream_ = nullptr;
};

namespace {

// 1 for the bytes of ASCII XML names.
constexpr auto NameBytes = [] {
  std::array<std::uint8_t, 256> ok{};
  for (int c = 0; c < 256; ++c) ok[static_cast<std::size_t>(c)] = NameCharKinds[static_cast<std::size_t>(c)] != 0;
  return ok;
}();

// Names in read-only memory already checked, by their place and length (their bytes cannot
// change): the writers' names are literals, used over and over.
class TCheckedNames {
public:
  bool Has(const char* data, std::size_t size) const {
    const Slot& slot = slots_[Index(data, size)];
    return slot.data == data && slot.size == size;
  }
  void Add(const char* data, std::size_t size) {
    static const TReadOnlyMemory readOnly;
    if (readOnly.Holds(data, size)) slots_[Index(data, size)] = {data, size};
  }

private:
  struct Slot {
    const char* data = nullptr;
    std::size_t size = 0;
  };
  static std::size_t Index(const char* data, std::size_t size) {
    return ((reinterpret_cast<std::uintptr_t>(data) + size) * 0x9E3779B97F4A7C15ull) >> (64 - 9);
  }
  std::array<Slot, 512> slots_{};
};

constinit thread_local TCheckedNames checkedNames;

[[gnu::noinline]] void CheckNewName(std::string_view name, const char* what) {
  std::uint8_t ok = !name.empty() && NameCharKinds[static_cast<std::uint8_t>(name.front())] == 1;
  for (const char c : name) ok &= NameBytes[static_cast<std::uint8_t>(c)];
  if (!ok) [[unlikely]] ThrowBadName(name, what);
  checkedNames.Add(name.data(), name.size());
}

// EXMLDocError unless the name is an ASCII XML name.
[[gnu::always_inline]] inline void CheckName(std::string_view name, const char* what) {
  if (!checkedNames.Has(name.data(), name.size())) [[unlikely]] CheckNewName(name, what);
}

// 1 for the bytes a plain attribute value or text holds as they stand: printable ASCII but for
// the characters written as entities ('&', '<', '"' and '>').
constexpr auto KeptPlainBytes = [] {
  std::array<std::uint8_t, 256> kept{};
  for (int c = 0x20; c < 0x80; ++c) kept[static_cast<std::size_t>(c)] = c != '&' && c != '<' && c != '"' && c != '>';
  return kept;
}();

constexpr std::uint64_t ByteOnes = 0x0101010101010101ull;
constexpr std::uint64_t ByteHighs = 0x8080808080808080ull;

// Bytes of the word that are zero, or below n (n at most 128): a high bit is set in the result
// when there is one.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) { return (x - ByteOnes) & ~x & ByteHighs; }
constexpr std::uint64_t BytesBelow(std::uint64_t x, std::uint8_t n) { return (x - ByteOnes * n) & ~x & ByteHighs; }

// Raw bytes written as the stored text escaped, as TStoredText and PutEscaped together give it,
// in one pass: false, with nothing written, for bytes that need EncodeXMLText (not printable
// ASCII, tab, line feed or carriage return). `quote` is the character that ends a run besides
// controls, '&' and '<' ('"' in attribute values, '>' in text).
bool PutPlainEscaped(TXMLOutput& out, std::string_view raw, const std::array<std::uint8_t, 256>& kinds, char quote) {
  if (raw.size() < 16) {
    // Mostly short values that need nothing: checked as they are copied.
    char* const p = out.Room(raw.size());
    std::uint8_t kept = 1;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      kept &= KeptPlainBytes[static_cast<std::uint8_t>(raw[i])];
      p[i] = raw[i];
    }
    if (kept) {
      out.Advance(raw.size());
      return true;
    }
  }
  const std::size_t start = out.Size();
  const char* s = raw.data();
  const char* const end = s + raw.size();
  while (s != end) {
    // Pieces of at most 4 KiB of input, with room for each byte as the longest reference.
    const char* const pieceEnd = end - s > 4096 ? s + 4096 : end;
    char* const first = out.Room(6 * static_cast<std::size_t>(pieceEnd - s));
    char* p = first;
    while (s != pieceEnd) {
      if (pieceEnd - s >= 8) {
        std::uint64_t v;
        std::memcpy(&v, s, 8);
        const std::uint64_t special = BytesBelow(v, 0x20) | (v & ByteHighs) | ZeroBytes(v ^ (ByteOnes * '&')) |
                                      ZeroBytes(v ^ (ByteOnes * '<')) |
                                      ZeroBytes(v ^ (ByteOnes * static_cast<std::uint8_t>(quote)));
        if (special == 0) {
          std::memcpy(p, s, 8);
          p += 8;
          s += 8;
          continue;
        }
      }
      const auto c = static_cast<std::uint8_t>(*s++);
      const bool plain = (c >= 0x20 && c < 0x80) || c == '\t' || c == '\n' || c == '\r';
      if (!plain) {
        out.Truncate(start);
        return false;
      }
      const std::uint8_t kind = kinds[c];
      if (kind == ByteKept) {
        *p++ = static_cast<char>(c);
      } else if (kind == ByteReference) {
        const char text[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
        std::memcpy(p, text, sizeof text);
        p += sizeof text;
      } else {
        std::memcpy(p, Entities[kind].data(), Entities[kind].size());
        p += Entities[kind].size();
      }
    }
    out.Advance(static_cast<std::size_t>(p - first));
  }
  return true;
}

// An attribute value: the raw text stored (through EncodeXMLText where it needs it) and escaped.
void PutAttributeValue(TXMLOutput& out, std::string_view raw) {
  // Numbers are plain ASCII too: they take the first way.
  if (PutPlainEscaped(out, raw, AttributeBytes, '"')) return;
  PutEscaped(out, EncodeXMLText(raw), AttributeBytes);
}

// Element text, as SetText stores it and the printer writes it.
void PutElementText(TXMLOutput& out, std::string_view raw) {
  bool blank = true;
  for (const char c : raw) {
    if (!IsXMLSpace(c)) {
      blank = false;
      break;
    }
  }
  if (blank) {
    // White space only (which is plain): its first character as a reference.
    PutText(out, raw);
    return;
  }
  if (PutPlainEscaped(out, raw, TextBytes, '>')) return;
  PutText(out, EncodeXMLText(raw));
}

}  // namespace

// The elements of a document written as it is made. The text is written as the calls come; what
// can still change is the text of the root's newest child (the top-level element being written):
// until the root gets its next child, any element of it may still take attributes (inserted into
// its start tag) and its open elements content. Once the root gets its next child, everything
// written before is final (and goes to the stream). A held element lives in a document of its
// own in memory and is printed when it is closed.
class TXMLStream {
public:
  struct TElement {
    std::uint64_t id = 0;
    std::size_t nameSize = 0;
    // Where its start tag begins in the text, and where its attributes end (where the next one
    // goes, before ">" or "/>").
    std::size_t tagStart = 0;
    std::size_t attributesEnd = 0;
    // A bit for each attribute name it has (NameBit): a name whose bit is clear is not there.
    std::uint64_t names = 0;
    // Its start tag is complete (it has content), it has text, it is closed.
    bool started = false;
    bool hasText = false;
    bool closed = false;
    pugi::xml_node_struct* held = nullptr;
    // Its attributes set after its content, waiting to go into its start tag (an index into
    // insertions_, or -1).
    std::ptrdiff_t insertion = -1;
  };

  explicit TXMLStream(std::string& out) : out_(out) { Reserve(); }
  explicit TXMLStream(TStream& stream) : out_(stream) { Reserve(); }

  TXMLOutput& Output() { return out_; }

  std::uint64_t AddRoot(std::string_view name) {
    if (!elements_.empty() || finished_)
      throw EXMLDocError("A document written as it is made has one root element");
    CheckName(name, "element");
    rootName_ = name;
    return Push(name);
  }

  // The element of the number; EXMLDocError for one whose text is final.
  [[gnu::always_inline]] TElement& Element(std::uint64_t id) {
    if (id >= firstId_ && id - firstId_ + 1 < elements_.size()) [[likely]]
      return elements_[id - firstId_ + 1];
    if (id == RootId && !elements_.empty()) return elements_.front();
    RefuseFinal();
  }

  std::string_view Name(const TElement& element) const {
    if (element.held != nullptr) return pugi::xml_node(element.held).name();
    if (element.id == RootId) return rootName_;
    return out_.View().substr(element.tagStart + 1, element.nameSize);
  }

  std::uint64_t AddChild(TElement& parent, std::string_view name) {
    RequireOpen(parent, "it cannot get children");
    // Checked first: a name refused changes nothing.
    CheckName(name, "element");
    BeginContent(parent);
    if (parent.id == RootId) Commit();
    return Push(name);
  }

  void SetAttribute(TElement& element, std::string_view name, std::string_view value) {
    RequireChangeable(element);
    const std::uint64_t bit = NameBit(name);
    std::size_t valueAt = 0, valueEnd = 0;
    if ((element.names & bit) != 0) {
      const bool inTag = FindInTag(element, name, valueAt, valueEnd);
      if (inTag || FindInserted(element, name, valueAt, valueEnd)) {
        // The new value is written at the end, then moved into place.
        const std::size_t end = out_.Size();
        PutAttributeValue(out_, value);
        const std::string written(out_.View().substr(end));
        out_.Truncate(end);
        if (inTag) Splice(element, valueAt, valueEnd, written);
        else insertions_[static_cast<std::size_t>(element.insertion)].text.replace(valueAt, valueEnd - valueAt, written);
        return;
      }
    }
    CheckName(name, "attribute");
    const std::size_t end = out_.Size();
    // ` name="value"`, a short value that needs nothing written with the name at once.
    char* const start = out_.Room(name.size() + value.size() + 4);
    char* p = start;
    *p++ = ' ';
    for (const char c : name) *p++ = c;
    *p++ = '=';
    *p++ = '"';
    std::uint8_t kept = value.size() < 16;
    if (kept) {
      for (const char c : value) {
        kept &= KeptPlainBytes[static_cast<std::uint8_t>(c)];
        *p++ = c;
      }
    }
    if (kept) {
      *p++ = '"';
      out_.Advance(static_cast<std::size_t>(p - start));
    } else {
      out_.Advance(name.size() + 3);
      PutAttributeValue(out_, value);
      out_.Put('"');
    }
    element.names |= bit;
    if (element.attributesEnd == end) {
      // The newest element without content: its attributes go on at the end of the text.
      element.attributesEnd = out_.Size();
      return;
    }
    // Content follows the start tag: the attribute goes in when the text is final, together with
    // the others set after content (the text after it is moved once, not for each).
    if (element.insertion < 0) {
      element.insertion = static_cast<std::ptrdiff_t>(insertions_.size());
      insertions_.push_back({element.attributesEnd, {}});
    }
    insertions_[static_cast<std::size_t>(element.insertion)].text.append(out_.View().substr(end));
    out_.Truncate(end);
  }

  void RemoveAttribute(TElement& element, std::string_view name) {
    RequireChangeable(element);
    std::size_t valueAt = 0, valueEnd = 0;
    if ((element.names & NameBit(name)) == 0) return;
    // ` name="value"`
    if (FindInTag(element, name, valueAt, valueEnd))
      Splice(element, valueAt - name.size() - 3, valueEnd + 1, {});
    else if (FindInserted(element, name, valueAt, valueEnd))
      insertions_[static_cast<std::size_t>(element.insertion)].text.erase(valueAt - name.size() - 3,
                                                                          valueEnd + 1 - (valueAt - name.size() - 3));
  }

  // The stored value of the attribute; false when the element has none of the name.
  bool FindAttribute(TElement& element, std::string_view name, std::string& stored) {
    RequireChangeable(element);
    std::size_t valueAt = 0, valueEnd = 0;
    if ((element.names & NameBit(name)) == 0) return false;
    if (FindInTag(element, name, valueAt, valueEnd)) {
      stored = Unescaped(out_.View().substr(valueAt, valueEnd - valueAt));
      return true;
    }
    if (!FindInserted(element, name, valueAt, valueEnd)) return false;
    stored = Unescaped(std::string_view(insertions_[static_cast<std::size_t>(element.insertion)].text)
                           .substr(valueAt, valueEnd - valueAt));
    return true;
  }

  // Text and CDATA sections: written at once after what the element holds so far.
  void SetText(TElement& element, std::string_view text) {
    RequireOpen(element, "its text cannot be set");
    if (element.hasText) RefuseOrder(element, "its text is written already");
    if (text.empty()) return;
    BeginContent(element);
    PutElementText(out_, text);
    element.hasText = true;
  }

  void AddCDataSection(TElement& element, std::string_view text) {
    RequireOpen(element, "it cannot get content");
    const TStoredText stored(text);
    BeginContent(element);
    PutCData(out_, stored.View());
    element.hasText = true;
  }

  // The element, which has no content yet, becomes an element in memory with its attributes.
  pugi::xml_node_struct* Hold(XMLDocumentState& state, TElement& element) {
    RequireOpen(element, "it cannot be held");
    if (element.started || element.attributesEnd != out_.Size())
      RefuseOrder(element, "it cannot be held after its content");
    auto& document = held_.emplace_back(std::make_unique<pugi::xml_document>());
    const std::string name(Name(element));
    pugi::xml_node node = document->append_child(name.c_str());
    // Its attributes as written so far, read back from its start tag.
    const std::string_view text = out_.View();
    std::size_t at = element.tagStart + 1 + element.nameSize;
    while (at < element.attributesEnd) {
      const std::size_t nameAt = at + 1;
      const std::size_t equals = text.find('=', nameAt);
      const std::size_t valueEnd = text.find('"', equals + 2);
      const std::string attributeName(text.substr(nameAt, equals - nameAt));
      const std::string value = Unescaped(text.substr(equals + 2, valueEnd - equals - 2));
      node.append_attribute(attributeName.c_str()).set_value(value.data(), value.size());
      at = valueEnd + 1;
    }
    out_.Truncate(element.tagStart);
    element.attributesEnd = element.tagStart;
    element.held = node.internal_object();
    // The element made last in the document state is no longer known, and a held element may
    // lie where one held before lay.
    state.newest = nullptr;
    ++state.attributesVersion;
    return element.held;
  }

  // Closes every open element and writes what is left.
  void Finish() {
    while (!open_.empty()) CloseNewest();
    ApplyInsertions();
    finished_ = true;
    elements_.clear();
    out_.Finish();
  }

private:
  static constexpr std::uint64_t RootId = 1;

  void Reserve() {
    elements_.reserve(256);
    open_.reserve(64);
  }

  [[noreturn]] [[gnu::noinline]] void RefuseFinal() const {
    throw EXMLDocError(finished_ ? "The XML document written as it is made is complete: its elements cannot be changed"
                                 : "An XML element written as it is made is complete: it cannot be changed");
  }
  [[noreturn]] [[gnu::noinline]] void RefuseOrder(const TElement& element, const std::string& reason) const {
    throw EXMLDocError("XML element \"" + std::string(Name(element)) + "\" is written as it is made: " + reason);
  }
  void RequireOpen(const TElement& element, const char* what) const {
    if (element.closed) [[unlikely]] RefuseOrder(element, std::string("it is closed: ") + what);
  }
  void RequireChangeable(const TElement& element) const {
    if (element.id == RootId && rootFinal_) [[unlikely]] RefuseOrder(element, "its start tag is written already");
  }

  std::uint64_t Push(std::string_view name) {
    const std::size_t tagStart = out_.Size();
    char* const p = out_.Room(name.size() + 1);
    p[0] = '<';
    std::memcpy(p + 1, name.data(), name.size());
    out_.Advance(name.size() + 1);
    TElement& element = elements_.emplace_back();
    element.id = ++lastId_;
    element.nameSize = name.size();
    element.tagStart = tagStart;
    element.attributesEnd = out_.Size();
    open_.push_back(elements_.size() - 1);
    return element.id;
  }

  // Finds the attribute in the element's start tag: where its value's text begins and ends.
  bool FindInTag(const TElement& element, std::string_view name, std::size_t& valueAt, std::size_t& valueEnd) const {
    return FindIn(out_.View(), element.tagStart + 1 + element.nameSize, element.attributesEnd, name, valueAt, valueEnd);
  }
  // The same in the attributes set after its content.
  bool FindInserted(const TElement& element, std::string_view name, std::size_t& valueAt, std::size_t& valueEnd) const {
    if (element.insertion < 0) return false;
    const std::string& text = insertions_[static_cast<std::size_t>(element.insertion)].text;
    return FindIn(text, 0, text.size(), name, valueAt, valueEnd);
  }
  static bool FindIn(std::string_view text, std::size_t at, std::size_t end, std::string_view name,
                     std::size_t& valueAt, std::size_t& valueEnd) {
    while (at < end) {
      // ` name="value"`: a value's text holds no quote (it is written as a reference).
      const std::size_t nameAt = at + 1;
      const std::size_t equals = text.find('=', nameAt);
      valueAt = equals + 2;
      valueEnd = text.find('"', valueAt);
      if (text.substr(nameAt, equals - nameAt) == name) return true;
      at = valueEnd + 1;
    }
    return false;
  }

  // The stored text of an attribute value as PutEscaped wrote it.
  static std::string Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '&') {
        out += text[i];
        continue;
      }
      const std::size_t end = text.find(';', i);
      const std::string_view entity = text.substr(i, end + 1 - i);
      if (entity == "&amp;") out += '&';
      else if (entity == "&lt;") out += '<';
      else if (entity == "&gt;") out += '>';
      else if (entity == "&quot;") out += '"';
      else out += static_cast<char>((entity[2] - '0') * 10 + (entity[3] - '0'));  // "&#NN;"
      i = end;
    }
    return out;
  }

  // Replaces the text from `from` to `to`, inside the element's start tag, by `with`: the places
  // of the elements after it move.
  void Splice(TElement& element, std::size_t from, std::size_t to, std::string_view with) {
    if (!insertions_.empty()) {
      // The places are those of the text with the insertions made.
      const std::size_t tagStart = element.tagStart;
      ApplyInsertions();
      const std::size_t moved = element.tagStart - tagStart;
      from += moved;
      to += moved;
    }
    out_.Replace(from, to, with);
    const std::size_t added = with.size(), removed = to - from;
    element.attributesEnd = element.attributesEnd + added - removed;
    for (TElement* later = &element + 1; later != elements_.data() + elements_.size(); ++later) {
      later->tagStart = later->tagStart + added - removed;
      later->attributesEnd = later->attributesEnd + added - removed;
    }
  }

  void CloseNewest() {
    TElement& element = elements_[open_.back()];
    if (element.held != nullptr) {
      PrintElement(pugi::xml_node(element.held), out_);
    } else if (!element.started) {
      out_.Put("/>", 2);
    } else {
      const std::string_view name = Name(element);
      char* p = out_.Room(name.size() + 3);
      p[0] = '<', p[1] = '/';
      // The name lies before the end of the text, which the room does not move.
      std::memcpy(p + 2, Name(element).data(), name.size());
      p[name.size() + 2] = '>';
      out_.Advance(name.size() + 3);
    }
    element.closed = true;
    open_.pop_back();
  }

  // The open element is about to get content: what is open below it is closed, and its start tag
  // is completed.
  void BeginContent(TElement& element) {
    while (&elements_[open_.back()] != &element) CloseNewest();
    if (element.started || element.held != nullptr) return;
    out_.Put('>');
    element.started = true;
  }

  // The attributes set after content go into their start tags, the text after each moved once.
  void ApplyInsertions() {
    if (insertions_.empty()) return;
    std::sort(insertions_.begin(), insertions_.end(),
              [](const TInsertion& a, const TInsertion& b) { return a.position < b.position; });
    std::size_t total = 0;
    for (const TInsertion& insertion : insertions_) total += insertion.text.size();
    const std::size_t size = out_.Size();
    // Room gives the end of the text.
    char* const data = out_.Room(total) - size;
    std::size_t shift = total, end = size;
    for (std::size_t i = insertions_.size(); i-- > 0;) {
      const TInsertion& insertion = insertions_[i];
      std::memmove(data + insertion.position + shift, data + insertion.position, end - insertion.position);
      shift -= insertion.text.size();
      std::memcpy(data + insertion.position + shift, insertion.text.data(), insertion.text.size());
      end = insertion.position;
    }
    out_.Advance(total);
    // The places move by what went in before them (an element's own insertion moves the end of
    // its attributes): tag starts and attribute ends alternate in the text, in document order.
    std::size_t next = 0, added = 0;
    // Once final, the root's places may lie in text given to the stream already.
    for (TElement& element : std::span(elements_).subspan(rootFinal_ ? 1 : 0)) {
      while (next < insertions_.size() && insertions_[next].position < element.tagStart)
        added += insertions_[next++].text.size();
      element.tagStart += added;
      while (next < insertions_.size() && insertions_[next].position <= element.attributesEnd)
        added += insertions_[next++].text.size();
      element.attributesEnd += added;
      element.insertion = -1;
    }
    insertions_.clear();
  }

  // The root's children so far are final: their text is written out and forgotten.
  void Commit() {
    ApplyInsertions();
    elements_.resize(1);
    firstId_ = lastId_ + 1;
    out_.Commit();
    // Its start tag may be written out already.
    rootFinal_ = true;
  }

  struct TInsertion {
    std::size_t position;
    std::string text;
  };

  TXMLOutput out_;
  // Attributes set after content, by the place in the text where they go.
  std::vector<TInsertion> insertions_;
  // The root, then every element from number firstId_ on; the places of the open ones.
  std::vector<TElement> elements_;
  std::vector<std::size_t> open_;
  std::string rootName_;
  std::uint64_t lastId_ = 0;
  std::uint64_t firstId_ = RootId + 1;
  // The root's start tag is final (its first child is).
  bool rootFinal_ = false;
  // The documents of the held elements (kept until the end, as handles to their nodes may be).
  std::vector<std::unique_ptr<pugi::xml_document>> held_;
  bool finished_ = false;
};

void TXMLStreamDelete::operator()(TXMLStream* stream) const { delete stream; }

}  // namespace detail

namespace {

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

// Whether a parsed text may give a value or text holding an EF byte: it holds one, or a character
// reference to a character of U+E000 and above (UTF-8 EE..EF), or one the text does not end.
bool MayHoldByteChars(std::string_view text) {
  if (text.find('\xEF') != std::string_view::npos) return true;
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    std::size_t i = at + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex) ++i;
    std::uint32_t code = 0;
    for (; i < text.size() && code < 0x110000; ++i) {
      const char c = text[i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
      else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
      else break;
      code = code * (hex ? 16 : 10) + digit;
    }
    if (code >= 0xE000 || i == text.size()) return true;
  }
  return false;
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
  state->mayHoldByteChars = MayHoldByteChars(text);
  return state;
}

}  // namespace

// ---- IXMLNode ----

namespace {

// The element in memory of a handle: the node of a document in memory, or the element of a held
// element of a document written as it is made; nullptr for an element written as it is made.
pugi::xml_node_struct* InMemory(const detail::XMLDocumentState& state, pugi::xml_node_struct* node,
                                std::uint64_t element) {
  return element == 0 ? node : state.stream->Element(element).held;
}

[[noreturn]] void RefuseReading(detail::XMLDocumentState& state, std::uint64_t element) {
  throw EXMLDocError("XML element \"" + std::string(state.stream->Name(state.stream->Element(element))) +
                     "\" is written as it is made: its content cannot be read");
}

}  // namespace

void IXMLNode::ThrowNullNode() { throw EXMLDocError("Operation on a null XML node"); }

std::string IXMLNode::NodeName() const {
  return std::string(NameView());
}

std::string_view IXMLNode::NameView() const {
  RequireElement();
  if (element_ != 0) {
    // Valid until the text changes.
    return state_->stream->Name(state_->stream->Element(element_));
  }
  return NodeHandle(node_).name();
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
  if (element_ != 0) {
    std::string scratch;
    std::string_view text;
    return FindAttribute(name, text, scratch);
  }
  return FindStoredAttribute(*state_, node_, name) != nullptr;
}

std::string IXMLNode::Attribute(std::string_view name) const {
  RequireElement();
  if (element_ != 0 && InMemory(*state_, node_, element_) == nullptr) {
    std::string stored;
    if (!state_->stream->FindAttribute(state_->stream->Element(element_), name, stored))
      ThrowBadAttribute(name, "the attribute is missing");
    return DecodeXMLText(stored);
  }
  const auto* found = FindStoredAttribute(*state_, InMemory(*state_, node_, element_), name);
  if (found == nullptr) ThrowBadAttribute(name, "the attribute is missing");
  return DecodeXMLText(found->value);
}

bool IXMLNode::FindAttribute(std::string_view name, std::string_view& text, std::string& scratch) const {
  // An element in memory: every handle of one has its document state.
  if (element_ != 0 || node_ == nullptr) [[unlikely]]
    return FindAttributeElsewhere(name, text, scratch);
  const auto* found = FindStoredAttribute(*state_, node_, name);
  if (found == nullptr) return false;
  if (found->mayNeedDecoding) [[unlikely]]
    return DecodedInto(found->value, text, scratch);
  text = found->value;
  return true;
}

std::uint32_t IXMLNode::FindAttributes(std::span<const std::string_view> names, std::span<std::string_view> texts,
                                       std::span<std::string> scratch) const {
  if (names.size() > 32 || texts.size() != names.size() || scratch.size() != names.size())
    throw EListError("FindAttributes takes at most 32 names, each with its text and scratch");
  std::uint32_t found = 0;
  if (element_ != 0 || node_ == nullptr) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (FindAttribute(names[i], texts[i], scratch[i])) found |= std::uint32_t{1} << i;
    return found;
  }
  const detail::XMLDocumentState& state = *state_;
  const std::size_t count = names.size();
  const std::uint32_t all = count == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
  // Readers ask for the names in the order they are written, so each attribute is first compared
  // with the name after the one found last (a short name in place, without measuring the stored
  // one); only when that fails is its name measured and compared with every name not found yet.
  // The walk ends once every name is found, and the first attribute of a name is the one taken.
  std::size_t next = 0;
  for (pugi::xml_attribute a = NodeHandle(node_).first_attribute(); !IsEnd(a); a = a.next_attribute()) {
    const char* stored = a.name();
    std::size_t i = next;
    bool same = false;
    if (i < count && (found & (std::uint32_t{1} << i)) == 0) {
      const std::string_view name = names[i];
      same = name.size() < 8 ? SameName(stored, name) : std::strlen(stored) == name.size() && SameBytes(stored, name);
    }
    if (!same) [[unlikely]] {
      const std::size_t size = std::strlen(stored);
      for (i = 0; i < count; ++i)
        if ((found & (std::uint32_t{1} << i)) == 0 && names[i].size() == size && SameBytes(stored, names[i])) break;
      if (i == count) continue;
    }
    bool mayNeedDecoding = false;
    const std::string_view value = StoredValue(state, a, mayNeedDecoding);
    if (mayNeedDecoding) [[unlikely]]
      DecodedInto(value, texts[i], scratch[i]);
    else
      texts[i] = value;
    found |= std::uint32_t{1} << i;
    if (found == all) break;
    next = i + 1;
  }
  return found;
}

bool IXMLNode::FindAttributeElsewhere(std::string_view name, std::string_view& text, std::string& scratch) const {
  RequireElement();
  pugi::xml_node_struct* const node = InMemory(*state_, node_, element_);
  if (node == nullptr) {
    std::string stored;
    if (!state_->stream->FindAttribute(state_->stream->Element(element_), name, stored)) return false;
    scratch = NeedsXMLDecoding(stored) ? DecodeXMLText(stored) : std::move(stored);
    text = scratch;
    return true;
  }
  const auto* found = FindStoredAttribute(*state_, node, name);
  if (found == nullptr) return false;
  if (found->mayNeedDecoding) return DecodedInto(found->value, text, scratch);
  text = found->value;
  return true;
}

void IXMLNode::ThrowBadAttribute(std::string_view name, const std::string& reason) const {
  throw EVariantError("Element \"" + NodeName() + "\", attribute \"" + std::string(name) + "\": " + reason);
}

void IXMLNode::SetAttribute(std::string_view name, std::string_view value) const {
  SetAttributeValue(name, value, false);
}

void IXMLNode::SetNumberAttribute(std::string_view name, std::string_view value) const {
  SetAttributeValue(name, value, true);
}

void IXMLNode::SetAttributeValue(std::string_view name, std::string_view value, bool number) const {
  detail::XMLDocumentState& state = *state_;
  // A stream element's handle is never null.
  if (element_ != 0) {
    detail::TXMLStream::TElement& element = state.stream->Element(element_);
    if (element.held != nullptr) return IXMLNode(state_, element.held).SetAttributeValue(name, value, number);
    return state.stream->SetAttribute(element, name, value);
  }
  RequireElement();
  const TCachedName key(name, "attribute");
  pugi::xml_node n(node_);
  const std::uint64_t bit = NameBit(name);
  pugi::xml_attribute a;
  if (node_ != state.newest || (state.newestNames & bit) != 0) a = n.attribute(key.c_str());
  if (node_ == state.newest) state.newestNames |= bit;
  // Found attributes keep their values in the attribute index: every change is a new state.
  ++state.attributesVersion;
  if (a) {
    state.sizeBound -= WrittenSizeBound(a.value());
  } else {
    a = n.append_attribute(key.c_str());
    state.sizeBound += static_cast<std::int64_t>(name.size() + 4);
  }
  const TStoredText stored = number ? TStoredText(value, TStoredText::Number{}) : TStoredText(value);
  stored.NoteIn(state);
  a.set_value(stored.View().data(), stored.View().size());
  state.sizeBound += stored.WrittenBound();
}

void IXMLNode::RemoveAttribute(std::string_view name) const {
  RequireElement();
  if (element_ != 0) {
    detail::TXMLStream::TElement& element = state_->stream->Element(element_);
    if (element.held != nullptr) return IXMLNode(state_, element.held).RemoveAttribute(name);
    return state_->stream->RemoveAttribute(element, name);
  }
  pugi::xml_node n(node_);
  const auto* found = FindStoredAttribute(*state_, node_, name);
  if (found == nullptr) return;
  const pugi::xml_attribute a(found->attribute);
  ++state_->attributesVersion;
  state_->sizeBound -= static_cast<std::int64_t>(name.size() + 4) + WrittenSizeBound(a.value());
  n.remove_attribute(a);
}

IXMLNode IXMLNode::AddChild(std::string_view name) const {
  if (element_ != 0) {
    detail::XMLDocumentState& state = *state_;
    detail::TXMLStream::TElement& element = state.stream->Element(element_);
    if (element.held != nullptr) return IXMLNode(state_, element.held).AddChild(name);
    return IXMLNode(state_, state.stream->AddChild(element, name));
  }
  RequireElement();
  detail::XMLDocumentState& state = *state_;
  const TCachedName checked(name, "element");
  CountFirstContent(state, pugi::xml_node(node_));
  pugi::xml_node child = pugi::xml_node(node_).append_child(checked.c_str());
  ++state.version;
  state.sizeBound += ElementSizeBound(name);
  state.newest = child.internal_object();
  state.newestNames = 0;
  return IXMLNode(state_, child.internal_object());
}

// What reads an element's content needs it in memory.
#define QUILLON_IN_MEMORY(node)                                               \
  pugi::xml_node_struct* const node = InMemory(*state_, node_, element_);   \
  if (node == nullptr) RefuseReading(*state_, element_)

IXMLNodeList IXMLNode::ChildNodes() const {
  RequireElement();
  QUILLON_IN_MEMORY(node);
  return IXMLNodeList(state_, node);
}

bool IXMLNode::HasChildNodes() const {
  RequireElement();
  QUILLON_IN_MEMORY(node);
  for (const pugi::xml_node& n : pugi::xml_node(node).children())
    if (n.type() == pugi::node_element || IsText(n)) return true;
  return false;
}

bool IXMLNode::IsTextElement() const {
  RequireElement();
  QUILLON_IN_MEMORY(node);
  bool text = false;
  for (const pugi::xml_node& n : pugi::xml_node(node).children()) {
    if (n.type() == pugi::node_element) return false;
    text = text || IsText(n);
  }
  return text;
}

std::string IXMLNode::Text() const {
  RequireElement();
  QUILLON_IN_MEMORY(node);
  // Mostly one text child, decoded straight from the document.
  pugi::xml_node first;
  bool several = false;
  for (const pugi::xml_node& n : pugi::xml_node(node).children()) {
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
  for (const pugi::xml_node& n : pugi::xml_node(node).children())
    if (IsText(n)) joined += n.value();
  return DecodeXMLText(joined);
}

std::string_view IXMLNode::TextView(std::string& scratch) const {
  RequireElement();
  QUILLON_IN_MEMORY(node);
  pugi::xml_node first;
  for (const pugi::xml_node& n : NodeHandle(node).children()) {
    if (!IsText(n)) continue;
    if (!IsEnd(first)) {
      scratch = Text();
      return scratch;
    }
    first = n;
  }
  if (IsEnd(first)) return {};
  const std::string_view stored(first.value());
  if (state_->mayHoldByteChars && NeedsXMLDecoding(stored)) {
    scratch = DecodeXMLText(stored);
    return scratch;
  }
  return stored;
}

void IXMLNode::SetText(std::string_view text) const {
  RequireElement();
  if (element_ != 0) {
    detail::TXMLStream::TElement& element = state_->stream->Element(element_);
    if (element.held != nullptr) return IXMLNode(state_, element.held).SetText(text);
    return state_->stream->SetText(element, text);
  }
  pugi::xml_node n(node_);
  for (pugi::xml_node child = n.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (IsText(child)) {
      state_->sizeBound -= child.type() == pugi::node_cdata ? CDataSizeBound(child.value()) : TextSizeBound(child.value());
      n.remove_child(child);
    }
    child = next;
  }
  if (text.empty()) return;
  const TStoredText stored(text);
  stored.NoteIn(*state_);
  CountFirstContent(*state_, n);
  n.append_child(pugi::node_pcdata).set_value(stored.View().data(), stored.View().size());
  state_->sizeBound += stored.WrittenBound() + LeadingSpaceBound(stored.View());
}

void IXMLNode::AddCDataSection(std::string_view text) const {
  RequireElement();
  if (element_ != 0) {
    detail::TXMLStream::TElement& element = state_->stream->Element(element_);
    if (element.held != nullptr) return IXMLNode(state_, element.held).AddCDataSection(text);
    return state_->stream->AddCDataSection(element, text);
  }
  const TStoredText stored(text);
  stored.NoteIn(*state_);
  CountFirstContent(*state_, pugi::xml_node(node_));
  pugi::xml_node(node_).append_child(pugi::node_cdata).set_value(stored.View().data(), stored.View().size());
  state_->sizeBound += CDataSizeBound(stored.View());
}

std::string IXMLNode::XML() const {
  RequireElement();
  QUILLON_IN_MEMORY(node);
  return PrintedText(*state_, pugi::xml_node(node), {});
}

#undef QUILLON_IN_MEMORY

void IXMLNode::HoldForChanges() const {
  RequireElement();
  if (element_ == 0) return;
  detail::TXMLStream::TElement& element = state_->stream->Element(element_);
  if (element.held == nullptr) state_->stream->Hold(*state_, element);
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
  ++state_->attributesVersion;
  // What the removed children took is not counted back: the text is measured when it is saved.
  state_->sizeKnown = false;
  state_->newest = nullptr;
}

namespace {

pugi::xml_node_struct* ElementFrom(pugi::xml_node n) {
  while (!IsEnd(n) && n.type() != pugi::node_element) n = n.next_sibling();
  return std::bit_cast<pugi::xml_node_struct*>(n);
}

}  // namespace

TXMLNodeIterator IXMLNodeList::begin() const {
  pugi::xml_node_struct* const first = ElementFrom(NodeHandle(parent_).first_child());
  return first == nullptr ? TXMLNodeIterator() : TXMLNodeIterator(IXMLNode(state_, first));
}

TXMLNodeIterator& TXMLNodeIterator::operator++() {
  node_.node_ = ElementFrom(NodeHandle(node_.node_).next_sibling());
  return *this;
}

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

namespace {

void RefuseStreamed(const detail::XMLDocumentState& state) {
  if (state.stream != nullptr)
    throw EXMLDocError("An XML document written as it is made cannot be read or saved");
}

}  // namespace

void TXMLDocument::StreamTo(std::string& out) {
  state_ = std::make_shared<detail::XMLDocumentState>();
  state_->stream.reset(new detail::TXMLStream(out));
  state_->stream->Output().Put(FileHead);
  fileName_.clear();
}

void TXMLDocument::StreamTo(TStream& stream) {
  state_ = std::make_shared<detail::XMLDocumentState>();
  state_->stream.reset(new detail::TXMLStream(stream));
  state_->stream->Output().Put(FileHead);
  fileName_.clear();
}

void TXMLDocument::EndStream() {
  if (state_->stream == nullptr) return;
  // Handles still kept see a finished stream.
  const std::shared_ptr<detail::XMLDocumentState> streamed = std::move(state_);
  state_ = std::make_shared<detail::XMLDocumentState>();
  streamed->stream->Finish();
}

IXMLNode TXMLDocument::DocumentElement() const {
  RefuseStreamed(*state_);
  const pugi::xml_node root = state_->document.document_element();
  return root ? IXMLNode(state_, root.internal_object()) : IXMLNode();
}

IXMLNode TXMLDocument::CreateDocumentElement(std::string_view name) {
  const TNameText checked(name, "element");
  if (state_->stream != nullptr) return IXMLNode(state_, state_->stream->AddRoot(name));
  state_ = std::make_shared<detail::XMLDocumentState>();
  pugi::xml_node root = state_->document.append_child(checked.c_str());
  state_->sizeKnown = true;
  state_->sizeBound = ElementSizeBound(name);
  state_->newest = root.internal_object();
  return IXMLNode(state_, root.internal_object());
}

IXMLNodeList TXMLDocument::ChildNodes() const {
  RefuseStreamed(*state_);
  return IXMLNodeList(state_, state_->document.internal_object());
}

std::string TXMLDocument::SaveToXML() const {
  RefuseStreamed(*state_);
  const IXMLNode root = DocumentElement();
  if (root.IsNull()) return std::string(FileHead);
  return XMLFileText(root);
}

void TXMLDocument::SaveToStream(TStream& stream) const {
  RefuseStreamed(*state_);
  // Written as it is made, in pieces, without the whole text in memory.
  stream.WriteBuffer(FileHead.data(), static_cast<std::int64_t>(FileHead.size()));
  const pugi::xml_node root = state_->document.document_element();
  if (!root) return;
  TStreamSink sink(stream);
  PrintElement(root, sink);
  sink.Flush();
}

void TXMLDocument::SaveToFile(const std::string& fileName) const {
  RefuseStreamed(*state_);
  TAtomicFileStream stream(fileName);
  SaveToStream(stream);
  stream.Commit();
}

std::string XMLFileText(const IXMLNode& element) {
  element.RequireElement();
  pugi::xml_node_struct* const node = InMemory(*element.state_, element.node_, element.element_);
  if (node == nullptr) RefuseReading(*element.state_, element.element_);
  return PrintedText(*element.state_, pugi::xml_node(node), FileHead);
}

void SaveNodeToFile(const IXMLNode& element, const std::string& fileName) {
  const std::string text = XMLFileText(element);
  TAtomicFileStream stream(fileName);
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.Commit();
}

}  // namespace platform
