// Build tool: writes the two small movies that the desktop program carries as resources.
//
//   quillon_make_movies <SetVolume.swf> <PlayerImage.swf>
//
// SetVolume is the volume movie: 203 bytes laid out exactly as the program expects, with the
// volume's low byte at offset 135 (the program patches it before loading the movie).
// PlayerImage is the idle picture shown while no movie is open: a compressed version 10 movie of
// 307 x 89 pixels at 12 frames per second whose one frame shows a bitmap, through a shape, inside
// two nested sprites, placed once.
//
// Both are written with the object model: the movie container writes header, body and
// compression, the bit engine the records, and tags without a class of their own yet are raw tags.

#include "swf/BitsEngine.h"
#include "swf/SWFObject.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Sprite.h"
#include "swf/SWFStreamReader.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ZLibStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using swf::TBitsEngine;

constexpr std::uint16_t tagDefineShape = 2;
constexpr std::uint16_t tagDoAction = 12;

// A tag the object model has no class for yet, holding the body an engine wrote.
std::unique_ptr<swf::TSWFByteCodeTag> RawTag(std::uint16_t code, const TBitsEngine& body = TBitsEngine()) {
  const std::span<const std::uint8_t> bytes = body.Written();
  return swf::MakeRawTag(code, bytes.data(), swf::CheckedCast<std::int32_t>(bytes.size(), "Tag body"),
                         swf::THeaderForm::Rule, {});
}

std::unique_ptr<swf::TSWFSetBackgroundColor> WhiteBackground() {
  auto tag = std::make_unique<swf::TSWFSetBackgroundColor>();
  tag->Color.SetRec(swf::MakeRGBRec(0xFF, 0xFF, 0xFF));
  return tag;
}

Bytes Save(swf::TBasedSWFStream& movie) {
  platform::TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

// ---- SetVolume ----------------------------------------------------------------------------------

// One value of an ActionPush: a constant-pool index (type 8) or a 32-bit integer (type 7).
struct TPushValue {
  std::uint8_t Type;
  std::uint32_t Value;
};
TPushValue Constant(std::uint8_t index) { return {8, index}; }
TPushValue Integer(std::uint32_t value) { return {7, value}; }

// An action with a payload: its code, the payload's UI16 length, the payload.
void WriteAction(TBitsEngine& be, std::uint8_t code, const TBitsEngine& payload) {
  be.WriteByte(code);
  be.WriteWord(swf::CheckedCast<std::uint16_t>(payload.Written().size(), "Action length"));
  be.WriteBytes(payload.Written());
}

void Push(TBitsEngine& be, std::initializer_list<TPushValue> values) {
  TBitsEngine payload;
  for (const TPushValue& v : values) {
    payload.WriteByte(v.Type);
    if (v.Type == 8)
      payload.WriteByte(static_cast<std::uint8_t>(v.Value));
    else
      payload.WriteDWord(v.Value);
  }
  WriteAction(be, 0x96, payload);
}

// soundvolume = 85; var globalsound = new Sound(); globalsound.setVolume(soundvolume);
// module.text = "Korvish Quillon Volume Control Module". Offsets are those in the movie.
TBitsEngine VolumeScript() {
  TBitsEngine script;
  TBitsEngine pool;  // 31: ConstantPool with the seven names and texts of the script
  const std::string_view constants[] = {"soundvolume", "globalsound", "Sound", "setVolume",
                                        "module", "text", "Korvish Quillon Volume Control Module"};
  pool.WriteWord(static_cast<std::uint16_t>(std::size(constants)));
  for (std::string_view text : constants) pool.WriteString(text);
  WriteAction(script, 0x88, pool);

  Push(script, {Constant(0)});                // 126: "soundvolume"
  Push(script, {Integer(85)});                // 131: integer 85; 135 = its low byte
  script.WriteByte(0x1D);                     // 139: SetVariable
  Push(script, {Constant(1), Integer(0)});    // 140: "globalsound", 0
  Push(script, {Constant(2)});                // 150: "Sound"
  script.WriteByte(0x40);                     // 155: NewObject
  script.WriteByte(0x3C);                     //      DefineLocal
  Push(script, {Constant(0)});                // 157: "soundvolume"
  script.WriteByte(0x1C);                     //      GetVariable
  Push(script, {Integer(1), Constant(1)});    // 163: 1, "globalsound"
  script.WriteByte(0x1C);                     //      GetVariable
  Push(script, {Constant(3)});                // 174: "setVolume"
  script.WriteByte(0x52);                     //      CallMethod
  script.WriteByte(0x17);                     //      Pop
  Push(script, {Constant(4)});                // 181: "module"
  script.WriteByte(0x1C);                     //      GetVariable
  Push(script, {Constant(5)});                //      "text"
  Push(script, {Constant(6)});                //      the module's name
  script.WriteByte(0x4F);                     //      SetMember
  script.WriteByte(0x00);                     // 198: end of actions
  return script;
}

Bytes SetVolumeMovie() {
  swf::TSWFStreamReader movie(0, 0, 8000, 6000, 12.0f, false);  // 8: 0..8000 x 0..6000 twips
  movie.SetVersion(6);
  movie.FrameCount = 1;
  TBitsEngine body(movie.GetBodyStream());
  WhiteBackground()->WriteToStream(body);              // 20: SetBackgroundColor
  RawTag(tagDoAction, VolumeScript())->WriteToStream(body);  // 25: DoAction, long header
  RawTag(swf::tagShowFrame)->WriteToStream(body);      // 199
  RawTag(swf::tagEnd)->WriteToStream(body);            // 201
  return Save(movie);
}

// ---- PlayerImage --------------------------------------------------------------------------------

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
      pixels.insert(pixels.end(), {0x00, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b)});
    }
  }
  return pixels;
}

Bytes Deflate(const Bytes& data) {
  platform::TMemoryStream out;
  platform::TCompressionStream zip(out, platform::TCompressionLevel::clMax);
  zip.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  zip.Finish();
  return out.Bytes();
}

// The shape records of a rectangle from (0, 0) to (w, h) filled with fill style 1: a style change
// that moves to the origin, four straight edges, the end of the shape.
void WriteRectangleEdges(TBitsEngine& be, std::int32_t w, std::int32_t h) {
  be.WriteBits(1, 4);        // fill index bits
  be.WriteBits(0, 4);        // line index bits
  be.WriteBit(false);        // style change:
  be.WriteBits(0b00101, 5);  //   fill style 1 and a move
  be.WriteBits(1, 5);        //   to (0, 0)
  be.WriteSBits(0, 1);
  be.WriteSBits(0, 1);
  be.WriteBits(1, 1);        //   fill style 1 on the edges' right
  for (const auto& [dx, dy] : {std::pair{w, 0}, {0, h}, {-w, 0}, {0, -h}}) {
    const std::int32_t d = dx != 0 ? dx : dy;
    const unsigned n = std::max<unsigned>(swf::GetSignedBitsCount(d, 1), 2);
    be.WriteBit(true);       // edge
    be.WriteBit(true);       // straight
    be.WriteBits(n - 2, 4);
    be.WriteBit(false);      // vertical or horizontal
    be.WriteBit(dx == 0);
    be.WriteSBits(d, n);
  }
  be.WriteBits(0, 6);        // end of shape
  be.FlushBits(true);
}

// PlaceObject2 of a character at depth 1, not moved.
std::unique_ptr<swf::TSWFByteCodeTag> Place(std::uint16_t id) {
  TBitsEngine place;
  place.WriteByte(0x06);  // a character and a matrix
  place.WriteWord(1);
  place.WriteWord(id);
  place.WriteMatrix({});
  return RawTag(swf::tagPlaceObject2, place);
}

// A sprite of one frame that shows the child.
std::unique_ptr<swf::TSWFDefineSprite> Sprite(std::uint16_t id, std::uint16_t child) {
  auto sprite = std::make_unique<swf::TSWFDefineSprite>();
  sprite->SpriteID = id;
  sprite->FrameCount = 1;
  sprite->Tags.push_back(Place(child));
  sprite->Tags.push_back(RawTag(swf::tagShowFrame));  // the writer adds the End tag
  return sprite;
}

Bytes PlayerImageMovie() {
  constexpr std::uint16_t kBitmap = 1, kShape = 2, kInnerSprite = 3, kOuterSprite = 4;
  swf::TSWFStreamReader movie(0, 0, kWidth, kHeight, 12.0f, true);
  movie.SetCompressed(true);
  movie.SetVersion(10);
  movie.FrameCount = 1;
  TBitsEngine body(movie.GetBodyStream());

  TBitsEngine attributes;
  attributes.WriteDWord(0);  // no flags
  RawTag(swf::tagFileAttributes, attributes)->WriteToStream(body);
  WhiteBackground()->WriteToStream(body);

  TBitsEngine bitmap;  // DefineBitsLossless, 32-bit pixels
  bitmap.WriteWord(kBitmap);
  bitmap.WriteByte(5);
  bitmap.WriteWord(kWidth);
  bitmap.WriteWord(kHeight);
  bitmap.WriteBytes(Deflate(PicturePixels()));
  RawTag(swf::tagDefineBitsLossless, bitmap)->WriteToStream(body);

  // DefineShape: a rectangle the size of the stage filled with the bitmap, one bitmap pixel to a
  // stage pixel (20 twips, a scale of 20.0).
  const std::int32_t w = kWidth * 20, h = kHeight * 20;
  TBitsEngine shape;
  shape.WriteWord(kShape);
  shape.WriteRect({0, w, 0, h});
  shape.WriteByte(1);     // one fill style
  shape.WriteByte(0x41);  // clipped bitmap fill
  shape.WriteWord(kBitmap);
  shape.WriteMatrix(swf::MakeMatrixRec(true, false, 20 << 16, 20 << 16, 0, 0, 0, 0));
  shape.WriteByte(0);  // no line styles
  WriteRectangleEdges(shape, w, h);
  RawTag(tagDefineShape, shape)->WriteToStream(body);

  Sprite(kInnerSprite, kShape)->WriteToStream(body);
  Sprite(kOuterSprite, kInnerSprite)->WriteToStream(body);
  Place(kOuterSprite)->WriteToStream(body);  // the one placement of the movie itself
  RawTag(swf::tagShowFrame)->WriteToStream(body);
  RawTag(swf::tagEnd)->WriteToStream(body);
  return Save(movie);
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
  Bytes volume, image;
  try {
    volume = SetVolumeMovie();
    image = PlayerImageMovie();
  } catch (const platform::Exception& e) {
    std::fprintf(stderr, "quillon_make_movies: %s\n", e.Message().c_str());
    return 1;
  }
  if (volume.size() != 203 || volume[135] != 85) {
    std::fprintf(stderr, "quillon_make_movies: the volume movie came out wrong\n");
    return 1;
  }
  if (!WriteFile(argv[1], volume) || !WriteFile(argv[2], image)) {
    std::fprintf(stderr, "quillon_make_movies: cannot write the movies\n");
    return 1;
  }
  return 0;
}
