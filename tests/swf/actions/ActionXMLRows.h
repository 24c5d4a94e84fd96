// The XML elements of the action classes with data: each row is an action stream (actions, then
// the end code) and the exact element its first action writes, attribute for attribute. Every
// class with data has at least one row (ActionCoverage.EveryClassWithDataHasAStreamRowAndAnXMLRow);
// a row with an empty element is only read.
#pragma once

#include <span>
#include <utility>

namespace actiontest {

// Pairs of a stream in hex and the exact element that the first action read from it writes. The
// XML test compares whole text, so attribute order and which attributes appear both matter. The
// GetURL2 rows cover a named method, an empty Method, and a numeric Method "3" that comes with
// Reserved. The GotoFrame2 rows show that SceneBias and Reserved are written only in some
// elements.
inline std::span<const std::pair<const char*, const char*>> XMLRows() {
  // An empty second string marks a row that is only read, not compared; here that is the first
  // With row, and a With element is compared in the past-the-end row. A branch whose target is off
  // a boundary writes its label as "Error Size offset: " plus the offset and also keeps the offset
  // itself: BranchOffset for the Jump, Size for the With.
  static const std::pair<const char*, const char*> rows[] = {
      {"81 02 00 0A 00 00", "<GotoFrame Frame=\"10\"/>"},
      {"83 05 00 C3 A9 00 74 00 00", "<GetURL URL=\"\xC3\xA9\" Target=\"t\"/>"},
      {"8A 03 00 05 00 02 00", "<WaitForFrame Frame=\"5\" SkipCount=\"2\"/>"},
      {"8D 01 00 05 00", "<WaitForFrame2 SkipCount=\"5\"/>"},
      {"8B 02 00 61 00 00", "<SetTarget TargetName=\"a\"/>"},
      {"8C 02 00 61 00 00", "<GoToLabel Label=\"a\"/>"},
      {"87 01 00 03 00", "<StoreRegister RegisterNumber=\"3\"/>"},
      {"9A 01 00 C2 00", "<GetURL2 Method=\"POST\" LoadTargetFlag=\"true\" LoadVariablesFlag=\"true\"/>"},
      {"9A 01 00 01 00", "<GetURL2 Method=\"GET\" LoadTargetFlag=\"false\" LoadVariablesFlag=\"false\"/>"},
      {"9A 01 00 00 00", "<GetURL2 Method=\"\" LoadTargetFlag=\"false\" LoadVariablesFlag=\"false\"/>"},
      {"9A 01 00 27 00", "<GetURL2 Method=\"3\" LoadTargetFlag=\"false\" LoadVariablesFlag=\"false\" Reserved=\"9\"/>"},
      {"9F 03 00 03 05 00 00", "<GotoFrame2 PlayFlag=\"true\" SceneBias=\"5\"/>"},
      {"9F 01 00 01 00", "<GotoFrame2 PlayFlag=\"true\"/>"},
      {"9F 01 00 FC 00", "<GotoFrame2 PlayFlag=\"false\" Reserved=\"63\"/>"},
      {"9E 01 00 7F 00", "<Call ExtraBytes=\"7F\"/>"},
      {"81 03 00 0A 00 FF 00", "<GotoFrame Frame=\"10\" ExtraBytes=\"FF\"/>"},
      {"94 02 00 01 00 07 00", ""},
      {"88 09 00 02 00 61 0D 0A 62 00 63 00 00",
       "<ConstantPool><Variable sp=\"true\">a#$D#$Ab</Variable><Variable>c</Variable></ConstantPool>"},
      {"8E 0B 00 00 01 00 02 01 00 01 61 00 01 00 07 00",
       "<DefineFunction2 Name=\"\" RegisterCount=\"2\" Label=\"label 1\" PreloadThis=\"true\">"
       "<Variable Register=\"1\">a</Variable></DefineFunction2>"},
      {"8E 09 00 66 00 00 00 05 FF FF 00 00 00",
       "<DefineFunction2 Name=\"f\" RegisterCount=\"5\" Label=\"\" PreloadParent=\"true\" PreloadRoot=\"true\" "
       "SuppressSuper=\"true\" PreloadSuper=\"true\" SuppressArguments=\"true\" PreloadArguments=\"true\" "
       "SuppressThis=\"true\" PreloadThis=\"true\" PreloadGlobal=\"true\" Reserved=\"127\"/>"},
      {"8F 09 00 03 01 00 01 00 01 00 65 00 07 07 07 00",
       "<Try Catch=\"e\" TryLabel=\"Try 1\" CatchLabel=\"Catch 1\" FinallyLabel=\"Finally 1\"/>"},
      {"8F 08 00 05 00 00 00 00 00 00 07 00",
       "<Try Catch=\"7\" TryLabel=\"\" CatchLabel=\"\"/>"},
      {"94 02 00 09 00 07 00", "<With Label=\"Error Size offset: 9\" Size=\"9\"/>"},
      {"96 09 00 06 00 00 F8 3F 00 00 00 00 00",
       "<Push><Variable Type=\"double\">1.5</Variable></Push>"},
      {"99 02 00 06 00 C0 02 00 AA BB 07 07 00", "<Jump Label=\"label 1\"/>"},
      {"99 02 00 02 00 96 03 00 00 41 00 00",
       "<Jump Label=\"Error Size offset: 2\" BranchOffset=\"2\"/>"},
      {"9B 0A 00 66 00 02 00 61 00 62 00 01 00 07 00",
       "<DefineFunction Name=\"f\" Label=\"label 1\"><Variable>a</Variable><Variable>b</Variable>"
       "</DefineFunction>"},
      {"9D 02 00 01 00 07 07 00", "<If Label=\"label 1\"/>"},
      {"C0 02 00 AA BB 00", "<ByteCode>C00200AABB</ByteCode>"},
  };
  // The array is static, so the span has a fixed size and stays valid for the whole program;
  // callers may keep it.
  return rows;
}

}  // namespace actiontest
