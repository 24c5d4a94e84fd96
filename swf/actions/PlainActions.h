// The actions that carry no data, from their table (QUILLON_PLAIN_ACTIONS in ActionTable.h): each
// is the code byte alone (or, for Call, the code and an empty length), has no XML attributes, and
// takes its MinVersion from its group.
#pragma once

#include "swf/actions/ActionBase.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace swf {

// The base class of a version group.
template <int Group>
struct TActionGroupOf;
template <>
struct TActionGroupOf<3> {
  using Type = TSWFAction;
};
template <>
struct TActionGroupOf<4> {
  using Type = TSWFAction4;
};
template <>
struct TActionGroupOf<5> {
  using Type = TSWFAction5;
};
template <>
struct TActionGroupOf<6> {
  using Type = TSWFAction6;
};
template <>
struct TActionGroupOf<7> {
  using Type = TSWFAction7;
};

// An action without data: its code and its group are all it has.
template <std::uint8_t Code, int Group>
class TSWFPlainAction final : public TActionGroupOf<Group>::Type {
public:
  TSWFPlainAction() : TActionGroupOf<Group>::Type(Code) {}
};

#define QUILLON_PLAIN_ACTION_CLASS(code, name, group) using TSWFAction##name = TSWFPlainAction<act##name, group>;
QUILLON_PLAIN_ACTIONS(QUILLON_PLAIN_ACTION_CLASS)
#undef QUILLON_PLAIN_ACTION_CLASS

// One row of the table: the code, the name and the version group (CreateActionObject makes the
// classes from the action table's rows).
struct TPlainActionRow {
  std::uint8_t Code;
  std::string_view Name;
  std::uint8_t Group;
};

// The rows, in table order.
std::span<const TPlainActionRow> PlainActionRows();

}  // namespace swf
