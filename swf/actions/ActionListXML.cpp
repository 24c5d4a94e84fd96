#include "swf/actions/ActionListXML.h"

#include "swf/SWFConsts.h"
#include "swf/XMLCodeFiles.h"
#include "swf/actions/DataActions.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <string>
#include <unordered_map>

namespace swf {

namespace {

std::string FoldedLabel(std::string_view label) {
  std::string folded(label);
  for (char& c : folded) c = platform::AsciiLower(c);
  return folded;
}

// The "Offset" elements read, by folded label: the index in the list of the first marker that
// carries each label. An entry is removed when a branch's marker takes that marker's place, so
// the table never names a marker that was freed.
class TLabelTable {
public:
  void Add(const std::string& label, std::size_t index) {
    if (!label.empty()) indices_.emplace(FoldedLabel(label), index);
  }
  // Takes the entry of the label out of the table: the index, or false when none.
  bool Take(const std::string& label, std::size_t& index) {
    if (label.empty()) return false;
    const auto found = indices_.find(FoldedLabel(label));
    if (found == indices_.end()) return false;
    index = found->second;
    indices_.erase(found);
    return true;
  }

private:
  std::unordered_map<std::string, std::size_t> indices_;
};

// Puts each branch's markers where the "Offset" elements of their labels stand.
void ResolveLabels(TSWFActionList& list, std::size_t first, TLabelTable& labels) {
  for (std::size_t i = first; i < list.Count(); ++i) {
    TSWFAction& action = list[i];
    if (action.MarkerCount() == 0 || action.WritesStoredValues()) continue;
    auto* jump = dynamic_cast<TSWFActionJump*>(&action);
    for (std::size_t m = 0; m < action.MarkerCount(); ++m) {
      TMarkerRef& ref = *action.MarkerRefAt(m);
      TSWFOffsetMarker* marker = ref.Get();
      if (marker == nullptr || !ref.Owns()) continue;
      std::size_t k = 0;
      if (!labels.Take(marker->Label, k)) {
        if (!marker->Label.empty())
          throw platform::EConvertError(ActionCodeToName(action.ActionCode, false) + ": the label \"" + marker->Label +
                                        "\" names no Offset element");
        // No label: a jump to the next action, an empty block.
        if (jump != nullptr) jump->SetBranchOffset(0);
        continue;
      }
      marker->Backward = jump != nullptr && k < i;
      marker->Active = true;
      list.SetAction(k, ref.Release());
    }
  }
}

}  // namespace

void WriteActionListToXML(const platform::IXMLNode& node, const TSWFActionList& list, TXMLReadWriteSettings& settings) {
  if (list.Empty()) return;
  WriteCodeToXML(
      node, settings, settings.CodeFileType,
      [&list](const platform::IXMLNode& parent) {
        for (const auto& action : list) AddXMLNode(*action, parent);
      },
      [&list] {
        TBitsEngine out;
        WriteActionList(out, list);
        return out.TakeBytes();
      });
}

void ReadActionListFromXML(const platform::IXMLNode& node, TSWFActionList& list, TXMLReadWriteSettings& settings) {
  const TCodeSource source = ReadCodeFromXML(node, settings);
  if (source.IsByteCode) {
    if (!source.Bytes.empty()) list.Add(MakeRawAction(source.Bytes));
    return;
  }
  const std::size_t first = list.Count();
  TLabelTable labels;
  for (const platform::IXMLNode& child : source.Element.ChildNodes()) {
    const std::int32_t code = ActionNameToCode(child.NodeName());
    if (code < 0) continue;
    std::unique_ptr<TSWFAction> action = CreateActionObject(static_cast<std::uint16_t>(code));
    if (!action) continue;
    action->ReadFromXML(child);
    if (const auto* marker = dynamic_cast<const TSWFOffsetMarker*>(action.get())) labels.Add(marker->Label, list.Count());
    list.Add(std::move(action));
  }
  ResolveLabels(list, first, labels);
}

}  // namespace swf
