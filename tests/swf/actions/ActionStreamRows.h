// The action streams (actions, then the end code) that the action tests read, write, copy and
// send through XML: one row per branch of the readers, named for what it shows.
#pragma once

#include "support/TestSupport.h"

#include <ostream>
#include <string>
#include <vector>

namespace actiontest {

using testsupport::Bytes;
using testsupport::Hex;

// One row of the stream tests. The test reads Body into a list and checks four things: every byte
// is consumed, the list's element names equal Elements, its marker labels equal Labels, and
// writing, a second write and a copy all give Body again. Every shorter prefix of Body is also
// read, so one row tests both the whole stream and each cut of it.
struct TStreamCase {
  // Serves both PrintTo and the parameterised test's name suffix. Googletest requires parameter
  // names to be unique among the rows and made only of letters, digits and underscores, so each
  // Name must follow that rule.
  std::string Name;
  // The whole stream, end code included. The reader must report the end and consume exactly these
  // bytes, and writing the list back must give them byte for byte, so a row cannot carry bytes
  // after its end code.
  Bytes Body;
  // The element names of the list read (markers as "Offset").
  std::string Elements;
  // The labels of the markers in the list, in order.
  std::vector<std::string> Labels;
};

// Googletest calls this when it prints a parameter, so a failing row is shown by its Name rather
// than as a dump of its fields and bytes.
inline void PrintTo(const TStreamCase& row, std::ostream* out) { *out << row.Name; }

// In each row, Labels holds one entry per "Offset" in Elements, in the same order. Label numbers
// come from one counter shared by branches and tries: in JumpTryJumpShareOneCounter the first jump
// takes 1, the try's Try and Catch markers take 2, and the last jump takes 3. Rows whose branch
// target falls off an action boundary (JumpIntoTheMiddle, JumpPastTheEnd, JumpBeforeTheStart) show
// no Offset and no label. That branch's marker stays owned by the branch and is never placed in
// the list.
inline const std::vector<TStreamCase>& StreamRows() {
  // Built once, on the first call, and kept for the program's life, so the reference stays valid
  // while INSTANTIATE_TEST_SUITE_P copies the rows through ValuesIn. Some input the reader cannot
  // take appears as "ByteCode" elements yet still writes back the same bytes. This covers an
  // unknown Push type, a cut Push value, a huge pool count, data shorter than the class needs, and
  // unknown or internal codes.
  static const std::vector<TStreamCase> rows = {
    {"PushString", Hex("96 03 00 00 41 00 00"), "Push", {}},
    {"StopThenRawByte", Hex("07 01 00"), "Stop ByteCode", {}},
    {"JumpOverUnknownAction", Hex("99 02 00 06 00 C0 02 00 AA BB 07 07 00"), "Jump ByteCode Stop Offset Stop", {"label 1"}},
    {"JumpAfterFifthAction", Hex("99 02 00 05 00 04 05 06 07 08 00"),
     "Jump NextFrame PreviousFrame Play Stop ToggleQuality Offset", {"label 1"}},
    {"JumpBackward", Hex("96 01 00 02 99 02 00 F7 FF 00"), "Offset Push Jump", {"label 1"}},
    {"JumpToItself", Hex("99 02 00 FB FF 00"), "Offset Jump", {"label 1"}},
    {"JumpIntoTheMiddle", Hex("99 02 00 02 00 96 03 00 00 41 00 00"), "Jump Push", {}},
    {"JumpPastTheEnd", Hex("99 02 00 05 00 07 00"), "Jump Stop", {}},
    {"JumpBeforeTheStart", Hex("07 99 02 00 F0 FF 00"), "Stop Jump", {}},
    {"JumpOffsetZero", Hex("99 02 00 00 00 07 00"), "Jump Stop", {}},
    // Forward branches ending on one boundary: each marker goes in front of those placed there
    // before it.
    {"JumpsEndingTogether", Hex("99 02 00 06 00 99 02 00 01 00 07 00"), "Jump Jump Stop Offset Offset",
     {"label 2", "label 1"}},
    // Backward branches to one boundary: each marker goes behind those placed there before it,
    // and behind a forward branch's marker.
    {"BackwardJumpsToOneBoundary", Hex("07 99 02 00 FB FF 99 02 00 F6 FF 00"), "Stop Offset Offset Jump Jump",
     {"label 1", "label 2"}},
    {"ForwardAndBackwardJumpToOneBoundary", Hex("99 02 00 01 00 07 99 02 00 FB FF 00"), "Jump Stop Offset Offset Jump",
     {"label 1", "label 2"}},
    {"IfForward", Hex("9D 02 00 01 00 07 07 00"), "If Stop Offset Stop", {"label 1"}},
    {"JumpTryJumpShareOneCounter",
     Hex("99 02 00 01 00 07 8F 09 00 01 01 00 01 00 00 00 65 00 07 07 99 02 00 01 00 07 00"),
     "Jump Stop Offset Try Stop Offset Stop Offset Jump Stop Offset", {"label 1", "Try 2", "Catch 2", "label 3"}},
    {"TwoTriesThenJump",
     Hex("8F 08 00 00 01 00 00 00 00 00 00 07 8F 08 00 00 01 00 00 00 00 00 00 07 99 02 00 01 00 07 00"),
     "Try Stop Offset Try Stop Offset Jump Stop Offset", {"Try 1", "Try 2", "label 3"}},
    {"CallWithEmptyData", Hex("9E 00 00 00"), "Call", {}},
    {"CallWithData", Hex("9E 01 00 7F 00"), "Call", {}},
    {"GotoFrame", Hex("81 02 00 0A 00 00"), "GotoFrame", {}},
    {"GotoFrame2SceneBias", Hex("9F 03 00 03 05 00 00"), "GotoFrame2", {}},
    {"GotoFrame2Play", Hex("9F 01 00 01 00"), "GotoFrame2", {}},
    {"GotoFrame2ReservedBits", Hex("9F 01 00 FD 00"), "GotoFrame2", {}},
    {"GetURL2Post", Hex("9A 01 00 C2 00"), "GetURL2", {}},
    {"GetURL2MethodThreeReservedBits", Hex("9A 01 00 3F 00"), "GetURL2", {}},
    {"WaitForFrame", Hex("8A 03 00 05 00 02 00"), "WaitForFrame", {}},
    {"SetTarget", Hex("8B 02 00 61 00 00"), "SetTarget", {}},
    {"GoToLabel", Hex("8C 02 00 61 00 00"), "GoToLabel", {}},
    {"StoreRegister", Hex("87 01 00 03 00"), "StoreRegister", {}},
    {"GetUrlUtf8Url", Hex("83 05 00 C3 A9 00 74 00 00"), "GetURL", {}},
    {"GetUrlInvalidUtf8", Hex("83 04 00 FF 00 FE 00 00"), "GetURL", {}},
    {"WaitForFrame2SkipCount", Hex("8D 01 00 05 00"), "WaitForFrame2", {}},
    {"PushAllTenTypes",
     Hex("96 21 00 00 61 00 01 00 00 80 3F 02 03 04 01 05 01 06 00 00 F8 3F 00 00 00 00 07 07 00 00 00 08 03 09 02 01 00"),
     "Push", {}},
    {"PushBooleanByteTwo", Hex("96 02 00 05 02 00"), "Push", {}},
    {"PushNegativeInteger", Hex("96 05 00 07 FF FF FF FF 00"), "Push", {}},
    {"PushNaNWithPayload", Hex("96 0E 00 06 01 00 F8 7F 00 00 00 00 01 01 00 C0 FF 00"), "Push", {}},
    {"PushEmpty", Hex("96 00 00 00"), "Push", {}},
    {"PushUnknownTypeKeptAsBytes", Hex("96 02 00 0B 00 07 00"), "ByteCode Stop", {}},
    {"PushCutValueKeptAsBytes", Hex("96 03 00 07 01 00 07 00"), "ByteCode Stop", {}},
    {"ConstantPoolLineBreaks", Hex("88 09 00 02 00 61 0D 0A 62 00 63 00 00"), "ConstantPool", {}},
    {"ConstantPoolShortCountKeepsRest", Hex("88 06 00 01 00 61 00 62 00 00"), "ConstantPool", {}},
    {"ConstantPoolHugeCountKeptAsBytes", Hex("88 04 00 FF FF 61 00 00"), "ByteCode", {}},
    {"DefineFunction", Hex("9B 06 00 66 00 00 00 01 00 07 00"), "DefineFunction Stop Offset", {"label 1"}},
    {"FunctionsEndingTogether", Hex("9B 05 00 00 00 00 09 00 9B 05 00 00 00 00 01 00 07 00"),
     "DefineFunction DefineFunction Stop Offset Offset", {"label 2", "label 1"}},
    {"DefineFunctionEmpty", Hex("9B 06 00 66 00 00 00 00 00 00"), "DefineFunction", {}},
    {"DefineFunctionParams", Hex("9B 0A 00 66 00 02 00 61 00 62 00 01 00 07 00"), "DefineFunction Stop Offset",
     {"label 1"}},
    {"DefineFunctionIntoTheMiddle", Hex("9B 06 00 66 00 00 00 02 00 96 01 00 02 00"), "DefineFunction Push", {}},
    {"DefineFunction2", Hex("8E 0B 00 00 01 00 02 01 00 01 61 00 01 00 07 00"), "DefineFunction2 Stop Offset",
     {"label 1"}},
    {"Functions2EndingTogether", Hex("8E 08 00 00 00 00 00 00 00 0C 00 8E 08 00 00 00 00 00 00 00 01 00 07 00"),
     "DefineFunction2 DefineFunction2 Stop Offset Offset", {"label 2", "label 1"}},
    {"DefineFunction2AllFlagsReserved", Hex("8E 09 00 66 00 00 00 05 FF FF 00 00 00"), "DefineFunction2", {}},
    {"With", Hex("94 02 00 01 00 07 00"), "With Stop Offset", {"label 1"}},
    {"WithPastTheEnd", Hex("94 02 00 09 00 07 00"), "With Stop", {}},
    {"TryCatchFinallyName", Hex("8F 09 00 03 01 00 01 00 01 00 65 00 07 07 07 00"),
     "Try Stop Offset Stop Offset Stop Offset", {"Try 1", "Catch 1", "Finally 1"}},
    {"TryCatchFinallyRegister", Hex("8F 08 00 07 01 00 01 00 01 00 01 07 07 07 00"),
     "Try Stop Offset Stop Offset Stop Offset", {"Try 1", "Catch 1", "Finally 1"}},
    {"TryEmptyTryBlock", Hex("8F 09 00 01 00 00 01 00 00 00 65 00 07 00"), "Try Stop Offset", {"Catch 1"}},
    // The catch marker, placed after the try marker at the same boundary, stands before it.
    {"TryEmptyCatchBlock", Hex("8F 09 00 01 01 00 00 00 00 00 65 00 07 00"), "Try Stop Offset Offset",
     {"Catch 1", "Try 1"}},
    {"TryEmptyCatchAndFinallyBlocks", Hex("8F 09 00 03 01 00 00 00 00 00 65 00 07 00"), "Try Stop Offset Offset Offset",
     {"Finally 1", "Catch 1", "Try 1"}},
    {"TryEmptyCatchThenFinally", Hex("8F 09 00 03 01 00 00 00 01 00 65 00 07 07 00"),
     "Try Stop Offset Offset Stop Offset", {"Catch 1", "Try 1", "Finally 1"}},
    {"TryFinallyAfterEmptyCatch", Hex("8F 09 00 03 00 00 00 00 01 00 65 00 07 00"), "Try Stop Offset", {"Finally 1"}},
    {"TryCatchSizeWithoutCatch", Hex("8F 08 00 00 01 00 01 00 00 00 00 07 07 00"), "Try Stop Offset Stop", {"Try 1"}},
    {"TryIntoTheMiddle", Hex("8F 08 00 01 02 00 01 00 00 00 00 96 01 00 02 07 00"), "Try Push Stop", {}},
    {"TryReservedBitsAndNumberName", Hex("8F 09 00 F8 00 00 00 00 00 00 37 00 00"), "Try", {}},
    {"ExtraBytesAfterData", Hex("81 03 00 0A 00 FF 00"), "GotoFrame", {}},
    {"ExtraBytesAfterJump", Hex("99 04 00 01 00 AA BB 07 07 00"), "Jump Stop Offset Stop", {"label 1"}},
    {"DataShorterThanClassNeeds", Hex("81 01 00 0A 00"), "ByteCode", {}},
    {"UnknownCodeBelow80", Hex("01 02 03 00"), "ByteCode ByteCode ByteCode", {}},
    {"InternalCodesFoundInFile", Hex("FE 01 00 AA FF 00 00 00"), "ByteCode ByteCode", {}},
};
  // Every call returns this same vector; callers get a reference, not a copy.
  return rows;
}

}  // namespace actiontest
