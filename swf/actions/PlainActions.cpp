/*
 * Expands the plain-action table macro into a constant array of code, name and group rows, and
 * hands it out as a read-only span.
 */
#include "swf/actions/PlainActions.h"

namespace swf {

namespace {

#define QUILLON_PLAIN_ACTION_ROW(code, name, group) {code, #name, group},
constexpr TPlainActionRow Rows[] = {QUILLON_PLAIN_ACTIONS(QUILLON_PLAIN_ACTION_ROW)};
#undef QUILLON_PLAIN_ACTION_ROW

}  // namespace

std::span<const TPlainActionRow> PlainActionRows() { return Rows; }

}  // namespace swf
