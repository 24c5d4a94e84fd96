// The round-trip harness every tag class gets: a table of rows per family (a name, the code, the
// movie's version, the body bytes, the attributes its XML element must carry), and one test per
// row that checks, for the body read as the class:
//   - read through the tag walk of a movie, then written: the same bytes;
//   - written to XML, saved as text, read back: the same bytes;
//   - Assign into a fresh object of the code: the same bytes;
//   - every shorter prefix of the body, read inside a movie and written back: the same bytes,
//     whether the class reads it (the bytes it leaves kept as the tag's ExtraBytes; then also
//     written alone, after Assign and through XML) or the tag is kept raw (never a crash, never
//     another body).
// A family's test file holds its rows and one line:
//   QUILLON_TAG_HARNESS(ControlTags, ControlTagRows);
// which also lists the rows' codes for the coverage check (TagCoverage.EveryClassHasARoundTripRow
// fails, naming the class, for a code with a class and no row).
#pragma once

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swftest {

struct TTagCase {
  // What the row shows, as a test name: letters, digits and "_".
  std::string Name;
  std::uint16_t Code = 0;
  // The movie's version, handed to the classes that read by it.
  std::uint8_t Version = 10;
  testsupport::Bytes Body;
  // Attributes the tag's element must carry, with their texts ("Child/Name": an attribute of the
  // element's first child of that name; "Child/Grandchild/Name" one level further down).
  std::vector<std::pair<std::string, std::string>> Attributes;
  // Actions and byte code are parsed (else kept as bytes).
  bool ParseActions = true;
};

// Tests name their rows; the bytes are not worth printing.
inline void PrintTo(const TTagCase& row, std::ostream* out) { *out << row.Name; }

// The checks of one row.
void CheckTagCase(const TTagCase& row);

// Every harness row of the program, as the suite and the row's name, by the row's code; filled
// when the program starts by QUILLON_TAG_HARNESS.
const std::multimap<std::uint16_t, std::string>& HarnessRowsByCode();
// The bodies of those rows, by the row's code.
const std::multimap<std::uint16_t, testsupport::Bytes>& HarnessBodiesByCode();
void ListHarnessRow(std::string_view suite, const TTagCase& row);
template <typename Rows>
bool ListHarnessRows(std::string_view suite, const Rows& rows) {
  for (const TTagCase& row : rows) ListHarnessRow(suite, row);
  return true;
}

// The row's name, for the test's name.
std::string TagCaseName(const testing::TestParamInfo<TTagCase>& info);

// The tag as a movie holds it: the header its code takes by the rule, then the body.
testsupport::Bytes TagWithRuleHeader(std::uint16_t code, const testsupport::Bytes& body);

// A body its class must not read (its reader raises, or it stops early on bytes it would not
// write back): the tag stays raw under its code with its bytes, and its message says why.
struct THostileBody {
  const char* Name;
  std::uint16_t Code;
  testsupport::Bytes Body;
  // A part of the raw tag's message that names the fault (nullptr: not checked).
  const char* Reason = nullptr;
};

// The movie the bodies are read in.
struct THostileMovie {
  std::uint8_t Version = 10;
  // Actions and byte code are parsed (else kept as bytes).
  bool ParseActions = true;
  // The tag takes the header its code takes by the rule (TagWithRuleHeader), else the short one
  // while the body fits it.
  bool RuleHeader = false;
};

// Each body as a tag of the movie before a SetBackgroundColor and End: the tag is kept raw under
// its code, with the reason in its message and the code 240 in the tag list, the next tag is read
// as its class, and the rebuilt body is the body read.
void ExpectHostileBodiesStayRaw(const std::vector<THostileBody>& cases, const THostileMovie& movie = {});

}  // namespace swftest

#define QUILLON_TAG_HARNESS(Family, rows)                                                       \
  class Family##RoundTrip : public testing::TestWithParam<swftest::TTagCase> {};               \
  TEST_P(Family##RoundTrip, ReadWriteXMLAssignAndPrefixes) { swftest::CheckTagCase(GetParam()); } \
  INSTANTIATE_TEST_SUITE_P(Family, Family##RoundTrip, testing::ValuesIn(rows), swftest::TagCaseName); \
  [[maybe_unused]] static const bool Family##HarnessRowsListed = swftest::ListHarnessRows(#Family, rows)
