/*
 * Reads the sound volume out of a Flash movie's DoAction scripts without running a player.
 * ReadMovieVolume checks the signature, inflates a "CWS" body, skips the frame header and walks
 * the tags, handing each DoAction body to a fresh Script. Each Script keeps its own operand stack,
 * constant pool and variables, and shares with the caller only one optional volume that every
 * Sound setVolume call overwrites, so the last call wins. Cursor bounds every read, and CutShort
 * turns a read past the end into an error.
 */
#include "VolumeMovie.h"

#include "PlayerModule.h"

#include "platform/ZLibStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

namespace {

// A compressed volume movie larger than this is no volume movie; it is not inflated further.
constexpr std::size_t kMaxMovieSize = 16 * 1024 * 1024;

[[noreturn]] void CutShort() { throw EFlashPlayerError("The volume movie is cut short."); }

// Reads little-endian values from a block, never past its end.
class Cursor {
public:
  explicit Cursor(std::span<const std::uint8_t> data) : data_(data) {}

  bool AtEnd() const { return at_ >= data_.size(); }
  std::uint8_t U8() { return Take(1)[0]; }
  std::uint16_t U16() {
    const auto b = Take(2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t U32() {
    const auto b = Take(4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::span<const std::uint8_t> Take(std::size_t count) {
    // Written as a subtraction so a huge count cannot wrap; at_ never exceeds the size, because
    // Take and CString only advance within the block.
    if (count > data_.size() - at_) CutShort();
    const auto part = data_.subspan(at_, count);
    at_ += count;
    return part;
  }
  // Needs a zero byte inside the block and steps past it, so the next read starts after the
  // terminator.
  std::string CString() {
    const auto rest = data_.subspan(at_);
    const auto end = std::find(rest.begin(), rest.end(), 0);
    if (end == rest.end()) CutShort();
    std::string s(rest.begin(), end);
    at_ += s.size() + 1;
    return s;
  }

private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The values a volume script handles: undefined, numbers, texts and Sound objects.
struct Undefined {};
struct SoundObject {};
using Value = std::variant<Undefined, double, std::string, SoundObject>;

// A text counts as a number only if all of it parses: "85" gives 85, while "85x", "" or a Sound
// object give NaN, which setVolume then ignores.
double ToNumber(const Value& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    char* end = nullptr;
    const double d = std::strtod(s->c_str(), &end);
    if (!s->empty() && end && *end == '\0') return d;
  }
  return std::nan("");
}

// Lowercases so that names match without regard to case, so "setVolume" and "SETVOLUME" both give
// "setvolume"; non-texts give an empty name.
std::string ToName(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return Lower(*s);
  return {};
}

// Follows one DoAction script far enough to see the setVolume calls it makes.
class Script {
public:
  explicit Script(std::optional<double>& volume) : volume_(volume) {}

  // Action codes of 0x80 and above carry a UI16 length and that many payload bytes; lower codes
  // have none. Reading stops at code 0 or at the first action Step does not follow.
  void Run(std::span<const std::uint8_t> actions) {
    Cursor in(actions);
    while (!in.AtEnd()) {
      const std::uint8_t code = in.U8();
      if (code == 0x00) return;  // end of actions
      const auto payload = code >= 0x80 ? in.Take(in.U16()) : std::span<const std::uint8_t>{};
      if (!Step(code, payload)) return;
    }
  }

private:
  // An empty stack yields Undefined rather than failing, so an unbalanced script keeps going.
  Value Pop() {
    if (stack_.empty()) return Undefined{};
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }

  // Pops the argument count and that many arguments (first argument first).
  std::vector<Value> PopArguments() {
    const double n = ToNumber(Pop());
    // NaN, zero and negative counts pop nothing, and a count above the stack size is cut to it.
    const std::size_t count =
        std::isfinite(n) && n > 0 ? std::min(static_cast<std::size_t>(n), stack_.size()) : 0;
    std::vector<Value> args;
    for (std::size_t i = 0; i < count; ++i) args.push_back(Pop());
    return args;
  }

  // False for an action this reading does not follow.
  bool Step(std::uint8_t code, std::span<const std::uint8_t> payload) {
    switch (code) {
      // A new pool replaces the old one wholesale; later indices past its end push Undefined.
      case 0x88: {  // ConstantPool
        Cursor p(payload);
        pool_.assign(p.U16(), std::string());
        for (auto& s : pool_) s = p.CString();
        return true;
      }
      case 0x96:  // Push
        return Push(payload);
      case 0x17:  // Pop
        Pop();
        return true;
      case 0x4C:  // PushDuplicate
        stack_.push_back(stack_.empty() ? Value{Undefined{}} : stack_.back());
        return true;
      case 0x1C: {  // GetVariable
        const auto it = variables_.find(ToName(Pop()));
        stack_.push_back(it == variables_.end() ? Value{Undefined{}} : it->second);
        return true;
      }
      case 0x1D:    // SetVariable
      case 0x3C: {  // DefineLocal
        Value value = Pop();
        variables_[ToName(Pop())] = std::move(value);
        return true;
      }
      case 0x41:  // DefineLocal2
        // try_emplace keeps any value the name already has.
        variables_.try_emplace(ToName(Pop()), Undefined{});
        return true;
      case 0x40: {  // NewObject
        const std::string name = ToName(Pop());
        PopArguments();
        // Only a "Sound" constructor, in any case, yields the marker that CallMethod looks for;
        // its arguments are discarded.
        stack_.push_back(name == "sound" ? Value{SoundObject{}} : Value{Undefined{}});
        return true;
      }
      case 0x52: {  // CallMethod
        const std::string method = ToName(Pop());
        const Value object = Pop();
        const auto args = PopArguments();
        // With the stack holding 85, 1, a Sound object and "setVolume" from the bottom up, the
        // pops give method "setvolume", the Sound object and args [85], so volume_ becomes 85.
        if (std::holds_alternative<SoundObject>(object) && method == "setvolume" && !args.empty()) {
          const double v = ToNumber(args[0]);
          if (std::isfinite(v)) volume_ = v;
        }
        stack_.push_back(Undefined{});
        return true;
      }
      case 0x3D:  // CallFunction
        // Unknown functions and members give Undefined, but their operands are still popped so the
        // stack stays balanced.
        Pop();
        PopArguments();
        stack_.push_back(Undefined{});
        return true;
      case 0x4E:  // GetMember
        Pop();
        Pop();
        stack_.push_back(Undefined{});
        return true;
      case 0x4F:  // SetMember
        Pop();
        Pop();
        Pop();
        return true;
      default:
        return false;
    }
  }

  bool Push(std::span<const std::uint8_t> payload) {
    Cursor p(payload);
    while (!p.AtEnd()) {
      // An unknown value type makes Push return false, which ends the script's reading.
      switch (p.U8()) {
        case 0: stack_.push_back(p.CString()); break;
        case 1: {
          const std::uint32_t bits = p.U32();
          float f;
          std::memcpy(&f, &bits, sizeof f);
          stack_.push_back(static_cast<double>(f));
          break;
        }
        case 2:
        case 3: stack_.push_back(Undefined{}); break;           // null, undefined
        // A register's content is not tracked, so it reads as Undefined.
        case 4: p.U8(); stack_.push_back(Undefined{}); break;  // register
        case 5: stack_.push_back(static_cast<double>(p.U8() != 0)); break;
        case 6: {  // double: the high word first
          const std::uint64_t high = p.U32(), low = p.U32();
          const std::uint64_t bits = high << 32 | low;
          double d;
          std::memcpy(&d, &bits, sizeof d);
          stack_.push_back(d);
          break;
        }
        // The cast keeps the sign, so 0xFFFFFFFF pushes -1.
        case 7: stack_.push_back(static_cast<double>(static_cast<std::int32_t>(p.U32()))); break;
        case 8: PushConstant(p.U8()); break;
        case 9: PushConstant(p.U16()); break;
        default: return false;
      }
    }
    return true;
  }

  void PushConstant(std::size_t index) {
    stack_.push_back(index < pool_.size() ? Value{pool_[index]} : Value{Undefined{}});
  }

  // Refers to the caller's optional, which outlives each Script.
  std::optional<double>& volume_;
  std::vector<Value> stack_;
  std::vector<std::string> pool_;
  std::map<std::string, Value> variables_;
};

}  // namespace

int ReadMovieVolume(std::span<const std::uint8_t> movie) {
  Cursor header(movie);
  const auto signature = header.Take(3);
  // 'C' marks a zlib body after the 8-byte header; 'F' marks a plain one.
  const bool compressed = signature[0] == 'C';
  if ((signature[0] != 'F' && signature[0] != 'C') || signature[1] != 'W' || signature[2] != 'S')
    throw EFlashPlayerError("The stream is not a Flash movie.");
  header.U8();  // version
  const std::uint32_t length = header.U32();
  // The length counts the whole file, header included, so it cannot be below 8.
  if (length < 8) CutShort();

  std::vector<std::uint8_t> inflated;
  std::span<const std::uint8_t> body = movie.subspan(8);
  if (compressed) {
    // The inflated size asked for is the declared body length, but no more than kMaxMovieSize.
    inflated = platform::InflateBytes(body.data(), body.size(),
                                      std::min<std::size_t>(length - 8, kMaxMovieSize));
    body = inflated;
  }

  Cursor in(body);
  // The rectangle is a 5-bit field width plus four fields of that width. With rectBits 15 that is
  // 65 bits, or 9 bytes, of which 8 remain after the one already read.
  const std::uint8_t rectBits = static_cast<std::uint8_t>(in.U8() >> 3);
  in.Take((5 + 4 * rectBits + 7) / 8 - 1);  // the rest of the frame rectangle
  in.U16();                                 // frame rate
  in.U16();                                 // frame count

  std::optional<double> volume;
  while (!in.AtEnd()) {
    // The upper 10 bits hold the tag code and the lower 6 the length. 0x3F means a UI32 length
    // follows, so 0x033F is code 12 with a long length.
    const std::uint16_t codeAndLength = in.U16();
    const unsigned code = codeAndLength >> 6;
    std::uint32_t size = codeAndLength & 0x3F;
    if (size == 0x3F) size = in.U32();
    if (code == 0) break;
    const auto tag = in.Take(size);
    // Each DoAction tag gets a fresh Script, so pool and variables do not carry over between tags,
    // while the volume does.
    if (code == 12) Script(volume).Run(tag);  // DoAction
  }
  if (!volume) throw EFlashPlayerError("The movie for player layer 1 sets no sound volume.");
  // The value is clamped before rounding, so 150 gives 100, -3 gives 0 and 42.5 gives 43.
  return static_cast<int>(std::lround(std::clamp(*volume, 0.0, 100.0)));
}

}  // namespace app
