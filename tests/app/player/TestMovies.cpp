#include "TestMovies.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace playertest {

namespace {

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
void U16(Bytes& to, unsigned v) {
  to.push_back(static_cast<std::uint8_t>(v & 0xFF));
  to.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void U32(Bytes& to, std::uint32_t v) {
  U16(to, v & 0xFFFF);
  U16(to, v >> 16);
}

class BitWriter {
public:
  void Bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1U) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80U >> used_));
      used_ = (used_ + 1) % 8;
    }
  }
  void Signed(std::int32_t value, int count) { Bits(static_cast<std::uint32_t>(value), count); }
  Bytes Take() { return std::move(bytes_); }

private:
  Bytes bytes_;
  int used_ = 0;
};

int SignedBits(std::initializer_list<std::int32_t> values) {
  int n = 1;
  for (std::int32_t v : values)
    while (!(v >= -(std::int64_t{1} << (n - 1)) && v < (std::int64_t{1} << (n - 1)))) ++n;
  return n;
}

Bytes Rect(std::int32_t xmax, std::int32_t ymax) {
  BitWriter w;
  const int n = SignedBits({0, xmax, 0, ymax});
  w.Bits(static_cast<std::uint32_t>(n), 5);
  for (std::int32_t v : {0, xmax, 0, ymax}) w.Signed(v, n);
  return w.Take();
}

Bytes Translate(std::int32_t x, std::int32_t y) {
  BitWriter w;
  w.Bits(0, 1);
  w.Bits(0, 1);
  const int n = (x == 0 && y == 0) ? 0 : SignedBits({x, y});
  w.Bits(static_cast<std::uint32_t>(n), 5);
  if (n > 0) {
    w.Signed(x, n);
    w.Signed(y, n);
  }
  return w.Take();
}

}  // namespace

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Tag(unsigned code, const Bytes& body) {
  Bytes t;
  if (body.size() < 0x3F) {
    U16(t, (code << 6) | static_cast<unsigned>(body.size()));
  } else {
    U16(t, (code << 6) | 0x3F);
    U32(t, static_cast<std::uint32_t>(body.size()));
  }
  Append(t, body);
  return t;
}

Bytes SetBackgroundColor(std::uint32_t rgb) {
  return Tag(9, {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb)});
}

Bytes RectangleShape(unsigned id, std::int32_t width, std::int32_t height, std::uint32_t rgb) {
  Bytes body;
  U16(body, id);
  Append(body, Rect(width, height));
  Append(body, {1, 0x00, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 0});  // one solid fill, no line styles
  BitWriter w;
  w.Bits(1, 4);
  w.Bits(0, 4);
  w.Bits(0, 1);  // style change: move to (0, 0), fill style 1
  w.Bits(0b00101, 5);
  w.Bits(1, 5);
  w.Signed(0, 1);
  w.Signed(0, 1);
  w.Bits(1, 1);
  const std::pair<std::int32_t, std::int32_t> edges[] = {{width, 0}, {0, height}, {-width, 0}, {0, -height}};
  for (const auto& [dx, dy] : edges) {
    const std::int32_t d = dx != 0 ? dx : dy;
    const int n = std::max(SignedBits({d}), 2);
    w.Bits(1, 1);
    w.Bits(1, 1);
    w.Bits(static_cast<std::uint32_t>(n - 2), 4);
    w.Bits(0, 1);
    w.Bits(dx != 0 ? 0 : 1, 1);
    w.Signed(d, n);
  }
  w.Bits(0, 6);
  Append(body, w.Take());
  return Tag(2, body);
}

Bytes Place(unsigned depth, unsigned id, std::int32_t x, std::int32_t y) {
  Bytes body = {0x06};
  U16(body, depth);
  U16(body, id);
  Append(body, Translate(x, y));
  return Tag(26, body);
}

Bytes Move(unsigned depth, std::int32_t x, std::int32_t y) {
  Bytes body = {0x05};
  U16(body, depth);
  Append(body, Translate(x, y));
  return Tag(26, body);
}

Bytes ShowFrame() { return Tag(1, {}); }

Bytes DoAction(const Bytes& actions) {
  Bytes body = actions;
  body.push_back(0);
  return Tag(12, body);
}

Bytes Action(std::uint8_t code, const Bytes& payload) {
  Bytes a = {code};
  if (code >= 0x80) {
    U16(a, static_cast<unsigned>(payload.size()));
    Append(a, payload);
  }
  return a;
}

Bytes PushString(const std::string& s) {
  Bytes p = {0};
  Append(p, ToBytes(s));
  p.push_back(0);
  return Action(0x96, p);
}

Bytes PushInteger(std::int32_t v) {
  Bytes p = {7};
  U32(p, static_cast<std::uint32_t>(v));
  return Action(0x96, p);
}

Bytes CallSetVolume(const Bytes& pushVolume) {
  Bytes a;
  // s = new Sound(); s.setVolume(<volume>)
  Append(a, PushString("s"));
  Append(a, PushInteger(0));
  Append(a, PushString("Sound"));
  Append(a, Action(0x40));
  Append(a, Action(0x1D));
  Append(a, pushVolume);
  Append(a, PushInteger(1));
  Append(a, PushString("s"));
  Append(a, Action(0x1C));
  Append(a, PushString("setVolume"));
  Append(a, Action(0x52));
  Append(a, Action(0x17));
  return a;
}

Bytes Movie(int version, int width, int height, int frames, std::initializer_list<Bytes> tags) {
  Bytes body = Rect(width * 20, height * 20);
  Append(body, {0x00, 12});  // 12 frames per second
  U16(body, static_cast<unsigned>(frames));
  for (const Bytes& t : tags) Append(body, t);
  Append(body, Tag(0, {}));
  Bytes movie = {'F', 'W', 'S', static_cast<std::uint8_t>(version)};
  U32(movie, static_cast<std::uint32_t>(8 + body.size()));
  Append(movie, body);
  return movie;
}

Bytes Compressed(const Bytes& movie) {
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes packed(size);
  compress2(packed.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8), 9);
  packed.resize(size);
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'C';
  Append(out, packed);
  return out;
}

Bytes TwoRectanglesMovie() {
  return Movie(8, 200, 150, 1,
               {Tag(69, {0, 0, 0, 0}), SetBackgroundColor(0x336699),
                RectangleShape(1, 100 * 20, 150 * 20, 0xFF0000),
                RectangleShape(2, 50 * 20, 50 * 20, 0x00FF00), Place(1, 1),
                Place(2, 2, 150 * 20, 100 * 20), ShowFrame()});
}

Bytes MovingSquareMovie() {
  Bytes tags;
  for (int frame = 1; frame < 10; ++frame) {
    Append(tags, Move(1, frame * 16 * 20, 55 * 20));
    if (frame == 9) Append(tags, DoAction(Action(0x07)));  // stop()
    Append(tags, ShowFrame());
  }
  return Movie(8, 200, 150, 10,
               {Tag(69, {0, 0, 0, 0}), SetBackgroundColor(0x000000),
                RectangleShape(1, 40 * 20, 40 * 20, 0xFFFFFF), Place(1, 1, 0, 55 * 20), ShowFrame(),
                tags});
}

Bytes TarHeader(const std::string& name, std::size_t size, char type) {
  Bytes h(512, 0);
  std::memcpy(h.data(), name.data(), std::min<std::size_t>(name.size(), 100));
  std::snprintf(reinterpret_cast<char*>(h.data()) + 100, 8, "%07o", 0644);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 108, 8, "%07o", 0);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 116, 8, "%07o", 0);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 124, 12, "%011zo", size);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 136, 12, "%011o", 0);
  h[156] = static_cast<std::uint8_t>(type);
  std::memcpy(h.data() + 257, "ustar\0" "00", 8);
  SealTarHeader(h);
  return h;
}

void SealTarHeader(Bytes& tar, std::size_t offset) {
  std::uint8_t* h = tar.data() + offset;
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) sum += h[i];
  std::snprintf(reinterpret_cast<char*>(h) + 148, 8, "%06o", sum);
}

Bytes Tar(const std::vector<std::pair<std::string, Bytes>>& files) {
  Bytes tar;
  for (const auto& [name, content] : files) {
    Append(tar, TarHeader(name, content.size()));
    Append(tar, content);
    tar.resize((tar.size() + 511) / 512 * 512, 0);
  }
  tar.resize(tar.size() + 1024, 0);
  return tar;
}

}  // namespace playertest
