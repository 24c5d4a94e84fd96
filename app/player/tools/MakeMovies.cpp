// Build tool: writes the two small movies that the desktop program carries as resources.
//
//   quillon_make_movies <SetVolume.swf> <PlayerImage.swf>
//
// SetVolume is the volume movie: 203 bytes laid out exactly as the program expects, with the
// volume's low byte at offset 135 (the program patches it before loading the movie).
// PlayerImage is the idle picture shown while no movie is open: a compressed version 10 movie of
// 307 x 89 pixels at 12 frames per second whose one frame shows a bitmap, through a shape, inside
// two nested sprites, placed once.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
void U8(Bytes& to, unsigned v) { to.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
void U16(Bytes& to, unsigned v) { U8(to, v); U8(to, v >> 8); }
void U32(Bytes& to, std::uint32_t v) { U16(to, v & 0xFFFF); U16(to, v >> 16); }
void Text(Bytes& to, const std::string& s) { to.insert(to.end(), s.begin(), s.end()); U8(to, 0); }

// ---- SetVolume ----------------------------------------------------------------------------------

// Push of one constant-pool index (type 8).
Bytes PushConstant(unsigned index) { return {0x96, 0x02, 0x00, 0x08, static_cast<std::uint8_t>(index)}; }

Bytes SetVolumeMovie() {
  Bytes m;
  for (char c : std::string("FWS")) U8(m, static_cast<unsigned char>(c));  // 0: signature
  U8(m, 6);                                                                 // 3: version
  U32(m, 203);                                                              // 4: file length
  Append(m, {0x70, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0xBB, 0x80});  // 8: 0..8000 x 0..6000 twips
  Append(m, {0x00, 0x0C});                                      // 16: 12.0 frames per second
  U16(m, 1);                                                    // 18: one frame
  Append(m, {0x43, 0x02, 0xFF, 0xFF, 0xFF});                    // 20: SetBackgroundColor white
  Append(m, {0x3F, 0x03});                                      // 25: DoAction, long header
  U32(m, 168);                                                  //     its length

  // 31: ConstantPool with the seven names and texts of the script.
  const std::vector<std::string> pool = {"soundvolume", "globalsound", "Sound", "setVolume",
                                         "module", "text", "Korvish Quillon Volume Control Module"};
  Bytes constants;
  U16(constants, static_cast<unsigned>(pool.size()));
  for (const auto& s : pool) Text(constants, s);
  U8(m, 0x88);
  U16(m, static_cast<unsigned>(constants.size()));
  Append(m, constants);

  Append(m, PushConstant(0));                               // 126: "soundvolume"
  Append(m, {0x96, 0x05, 0x00, 0x07, 85, 0x00, 0x00, 0x00});  // 131: integer 85; 135 = its low byte
  U8(m, 0x1D);                                              // 139: SetVariable
  Append(m, {0x96, 0x07, 0x00, 0x08, 0x01, 0x07, 0x00, 0x00, 0x00, 0x00});  // 140: "globalsound", 0
  Append(m, PushConstant(2));                               // 150: "Sound"
  Append(m, {0x40, 0x3C});                                  // 155: NewObject, DefineLocal
  Append(m, PushConstant(0));                               // 157: "soundvolume"
  U8(m, 0x1C);                                              //      GetVariable
  Append(m, {0x96, 0x07, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x08, 0x01});  // 163: 1, "globalsound"
  U8(m, 0x1C);                                              //      GetVariable
  Append(m, PushConstant(3));                               // 174: "setVolume"
  Append(m, {0x52, 0x17});                                  //      CallMethod, Pop
  Append(m, PushConstant(4));                               // 181: "module"
  U8(m, 0x1C);                                              //      GetVariable
  Append(m, PushConstant(5));                               //      "text"
  Append(m, PushConstant(6));                               //      the module's name
  U8(m, 0x4F);                                              //      SetMember
  U8(m, 0x00);                                              // 198: end of actions
  Append(m, {0x40, 0x00});                                  // 199: ShowFrame
  Append(m, {0x00, 0x00});                                  // 201: End
  return m;
}

// ---- PlayerImage --------------------------------------------------------------------------------

// Bit fields, most significant bit first, as the SWF records pack them.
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
  Bytes Take() { used_ = 0; return std::move(bytes_); }

private:
  Bytes bytes_;
  int used_ = 0;
};

// Bits needed for signed values.
int SignedBits(std::initializer_list<std::int32_t> values) {
  int n = 1;
  for (std::int32_t v : values)
    while (!(v >= -(std::int64_t{1} << (n - 1)) && v < (std::int64_t{1} << (n - 1)))) ++n;
  return n;
}

Bytes Rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
  BitWriter w;
  const int n = SignedBits({xmin, xmax, ymin, ymax});
  w.Bits(static_cast<std::uint32_t>(n), 5);
  for (std::int32_t v : {xmin, xmax, ymin, ymax}) w.Signed(v, n);
  return w.Take();
}

// A matrix with an optional scale (16.16) and a translation in twips.
Bytes Matrix(std::int32_t scale, std::int32_t tx, std::int32_t ty) {
  BitWriter w;
  w.Bits(scale != 0 ? 1 : 0, 1);
  if (scale != 0) {
    const int n = SignedBits({scale});
    w.Bits(static_cast<std::uint32_t>(n), 5);
    w.Signed(scale, n);
    w.Signed(scale, n);
  }
  w.Bits(0, 1);  // no rotation
  const int n = (tx == 0 && ty == 0) ? 0 : SignedBits({tx, ty});
  w.Bits(static_cast<std::uint32_t>(n), 5);
  if (n > 0) { w.Signed(tx, n); w.Signed(ty, n); }
  return w.Take();
}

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

Bytes Deflate(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) return {};
  out.resize(size);
  return out;
}

constexpr int kWidth = 307;
constexpr int kHeight = 89;

// The picture: a slate panel with a soft vertical shade, thin light rules, and an amber disc at
// (44, 44) of radius 30 whose middle is one solid colour.
Bytes PicturePixels() {
  Bytes pixels;  // 32-bit pixels: reserved byte, red, green, blue
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double shade = 1.0 - 0.25 * y / (kHeight - 1);
      int r = static_cast<int>(0x23 * shade + 0.5), g = static_cast<int>(0x39 * shade + 0.5),
          b = static_cast<int>(0x5B * shade + 0.5);
      if (x >= 96 && x < 290 && (y == 30 || y == 44 || y == 58)) r = g = b = 0xC8;
      const double d = std::hypot(x - 44.0, y - 44.0);
      if (d <= 30.0) {
        const double edge = d > 28.0 ? (30.0 - d) / 2.0 : 1.0;  // smooth rim
        r = static_cast<int>(r + (0xF2 - r) * edge + 0.5);
        g = static_cast<int>(g + (0xA5 - g) * edge + 0.5);
        b = static_cast<int>(b + (0x41 - b) * edge + 0.5);
      }
      Append(pixels, {0x00, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                      static_cast<std::uint8_t>(b)});
    }
  }
  return pixels;
}

Bytes PlayerImageMovie() {
  constexpr unsigned kBitmap = 1, kShape = 2, kInnerSprite = 3, kOuterSprite = 4;
  Bytes tags;
  Append(tags, Tag(69, {0x00, 0x00, 0x00, 0x00}));  // FileAttributes: no flags
  Append(tags, Tag(9, {0xFF, 0xFF, 0xFF}));         // SetBackgroundColor white

  Bytes bitmap;  // DefineBitsLossless, 32-bit pixels
  U16(bitmap, kBitmap);
  U8(bitmap, 5);
  U16(bitmap, kWidth);
  U16(bitmap, kHeight);
  Append(bitmap, Deflate(PicturePixels()));
  Append(tags, Tag(20, bitmap));

  // DefineShape: a rectangle the size of the stage filled with the bitmap, one bitmap pixel to a
  // stage pixel (20 twips, a scale of 20.0).
  const std::int32_t w = kWidth * 20, h = kHeight * 20;
  Bytes shape;
  U16(shape, kShape);
  Append(shape, Rect(0, w, 0, h));
  U8(shape, 1);     // one fill style
  U8(shape, 0x41);  // clipped bitmap fill
  U16(shape, kBitmap);
  Append(shape, Matrix(20 << 16, 0, 0));
  U8(shape, 0);  // no line styles
  BitWriter records;
  records.Bits(1, 4);  // fill index bits
  records.Bits(0, 4);  // line index bits
  // Style change: move to (0, 0), fill style 1 on the edges' right.
  records.Bits(0, 1);
  records.Bits(0b00101, 5);
  records.Bits(1, 5);
  records.Signed(0, 1);
  records.Signed(0, 1);
  records.Bits(1, 1);
  for (const auto& [dx, dy] : {std::pair{w, 0}, {0, h}, {-w, 0}, {0, -h}}) {
    const int n = std::max(SignedBits({dx != 0 ? dx : dy}), 2);
    records.Bits(1, 1);  // edge
    records.Bits(1, 1);  // straight
    records.Bits(static_cast<std::uint32_t>(n - 2), 4);
    records.Bits(0, 1);  // vertical or horizontal
    records.Bits(dx != 0 ? 0 : 1, 1);
    records.Signed(dx != 0 ? dx : dy, n);
  }
  records.Bits(0, 6);  // end of shape
  Append(shape, records.Take());
  Append(tags, Tag(2, shape));

  // A sprite that shows the shape, and one that shows that sprite.
  const auto sprite = [](unsigned id, unsigned child) {
    Bytes s;
    U16(s, id);
    U16(s, 1);  // one frame
    Bytes place;
    U8(place, 0x06);  // PlaceObject2 with a character and a matrix
    U16(place, 1);
    U16(place, child);
    Append(place, Matrix(0, 0, 0));
    Append(s, Tag(26, place));
    Append(s, Tag(1, {}));
    Append(s, Tag(0, {}));
    return Tag(39, s);
  };
  Append(tags, sprite(kInnerSprite, kShape));
  Append(tags, sprite(kOuterSprite, kInnerSprite));

  Bytes place;  // the one placement of the movie itself
  U8(place, 0x06);
  U16(place, 1);
  U16(place, kOuterSprite);
  Append(place, Matrix(0, 0, 0));
  Append(tags, Tag(26, place));
  Append(tags, Tag(1, {}));
  Append(tags, Tag(0, {}));

  Bytes body = Rect(0, w, 0, h);
  Append(body, {0x00, 12});  // 12.0 frames per second
  U16(body, 1);
  Append(body, tags);

  Bytes movie = {'C', 'W', 'S', 10};
  U32(movie, static_cast<std::uint32_t>(8 + body.size()));
  const Bytes packed = Deflate(body);
  if (packed.empty()) return {};
  Append(movie, packed);
  return movie;
}

bool WriteFile(const char* name, const Bytes& bytes) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillon_make_movies SetVolume.swf PlayerImage.swf\n");
    return 2;
  }
  const Bytes volume = SetVolumeMovie();
  const Bytes image = PlayerImageMovie();
  if (volume.size() != 203 || image.empty()) {
    std::fprintf(stderr, "quillon_make_movies: a movie came out wrong\n");
    return 1;
  }
  if (!WriteFile(argv[1], volume) || !WriteFile(argv[2], image)) {
    std::fprintf(stderr, "quillon_make_movies: cannot write the movies\n");
    return 1;
  }
  return 0;
}
