// The action factory: the table of every action class, made from the action table's rows, and
// the maker of an action by its code. It is the one unit that includes every action class, so the
// action base, which reads lists through CreateActionObject (declared in ActionBase.h), depends on
// no class of its own family.
#include "swf/actions/ActionBase.h"
#include "swf/actions/DataActions.h"
#include "swf/actions/PlainActions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

namespace swf {

namespace {

template <typename T>
std::unique_ptr<TSWFAction> MakeAction() {
  return std::make_unique<T>();
}

// The rows of the table in code order.
constexpr auto ClassRows = [] {
#define QUILLON_PLAIN_ACTION_ROW(code, name, group) TActionClassRow{code, #name, &MakeAction<TSWFAction##name>},
#define QUILLON_CLASS_ACTION_ROW(code, constant, name, cls) TActionClassRow{code, name, &MakeAction<cls>},
  std::array rows = {QUILLON_PLAIN_ACTIONS(QUILLON_PLAIN_ACTION_ROW) QUILLON_CLASS_ACTIONS(QUILLON_CLASS_ACTION_ROW)};
#undef QUILLON_PLAIN_ACTION_ROW
#undef QUILLON_CLASS_ACTION_ROW
  std::ranges::sort(rows, {}, &TActionClassRow::Code);
  return rows;
}();

}  // namespace

std::span<const TActionClassRow> ActionClassRows() { return ClassRows; }

std::unique_ptr<TSWFAction> CreateActionObject(std::uint16_t code) {
  static constexpr std::array<TActionMaker, 256> makers = [] {
    std::array<TActionMaker, 256> table{};
    for (const TActionClassRow& row : ClassRows) table[row.Code] = row.Make;
    return table;
  }();
  if (code >= makers.size() || makers[code] == nullptr) return nullptr;
  return makers[code]();
}

}  // namespace swf
