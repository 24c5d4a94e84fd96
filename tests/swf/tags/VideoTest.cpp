// The video tags: round-trip rows, MinVersion, the long header of DefineVideoStream and short
// frame bodies kept raw.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/tags/Video.h"

#include <gtest/gtest.h>

using namespace swf;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

const TTagCase VideoRows[] = {
    {"DefineVideoStreamSorenson",
     tagDefineVideoStream,
     10,
     Hex("01 00 0A 00 40 01 F0 00 05 02"),
     {{"ID", "1"},
      {"Width", "320"},
      {"Height", "240"},
      {"NumFrames", "10"},
      {"Codec", "2"},
      {"VideoFlagsDeblocking", "2"},
      {"VideoFlagsSmoothing", "true"}}},
    {"DefineVideoStreamDeblocking4Reserved", tagDefineVideoStream, 10, Hex("02 00 01 00 10 00 10 00 F8 03"),
     {{"VideoFlagsDeblocking", "4"}, {"VideoFlagsSmoothing", "false"}, {"Reserved", "15"}}},
    {"VideoFrame", tagVideoFrame, 10, Hex("02 00 05 00 AA BB"),
     {{"ID", "2"}, {"NumFrames", "5"}, {"File", "video0.dat"}}},
    {"VideoFrameWithoutData", tagVideoFrame, 10, Hex("01 00 00 00"), {{"ID", "1"}}},
};

}  // namespace

QUILLON_TAG_HARNESS(Video, VideoRows);

// DefineVideoStream is always written with the long header, even though its 10-byte body would fit
// a short one. 0x0F3F is code 60 shifted left 6 bits with the low bits set to 0x3F, which marks a
// long header. The 32-bit length 0A 00 00 00 follows, and the body is then the 16-bit ID 01 00 and
// eight zero bytes.
TEST(DefineVideoStream, IsWrittenWithTheLongHeaderAndNeedsVersion6Or7) {
  TSWFDefineVideoStream video;
  video.ID = 1;
  EXPECT_EQ(swftest::TagBytes(video), Hex("3F 0F 0A 00 00 00 01 00 00 00 00 00 00 00 00 00"));
  // With every other field at its default, the tag needs version 6, and setting Codec to 3 raises
  // that to 7.
  EXPECT_EQ(video.MinVersion(), 6);
  video.Codec = 3;
  EXPECT_EQ(video.MinVersion(), 7);
}

// Each message counts its position from the start of the tag, short header included. In "02 00
// 05", for example, the header and the ID take bytes 0 to 3, so the frame number is wanted at
// position 4 with 1 byte left.
TEST(VideoFrame, BodiesShorterThanTheirFieldsStayRawAndTheNextTagIsRead) {
  swftest::ExpectHostileBodiesStayRaw({
      {"no stream ID", tagVideoFrame, Hex(""), "2 bytes wanted at position 2, 0 left"},
      {"half a stream ID", tagVideoFrame, Hex("02"), "2 bytes wanted at position 2, 1 left"},
      {"half a frame number", tagVideoFrame, Hex("02 00 05"), "2 bytes wanted at position 4, 1 left"},
  });
}
