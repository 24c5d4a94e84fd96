// Helpers of the action tests: reading and writing action streams, and the XML element of one
// action as text.
#pragma once

#include "support/TestSupport.h"

#include "swf/SWFConsts.h"
#include "swf/actions/ActionBase.h"

#include "platform/XMLNode.h"

#include <memory>
#include <string>
#include <vector>

namespace actiontest {

using testsupport::Bytes;

// Reads an action stream (actions and the end code) into the list; true when the end code was
// read. `consumed` is where reading stopped.
inline bool ReadBytes(const Bytes& bytes, swf::TSWFActionList& list, std::int64_t* consumed = nullptr) {
  swf::TBitsEngine be(bytes);
  const bool ended = swf::ReadActionList(be, list, static_cast<std::int64_t>(bytes.size()));
  if (consumed != nullptr) *consumed = be.Position();
  return ended;
}

// The list written, then the end code when `withEnd`.
inline Bytes WriteBytes(const swf::TSWFActionList& list, bool withEnd = true) {
  swf::TBitsEngine out;
  swf::WriteActionList(out, list);
  if (withEnd) out.WriteByte(0);
  return out.TakeBytes();
}

// One action written alone.
inline Bytes ActionBytes(swf::TSWFAction& action) {
  swf::TBitsEngine out;
  action.WriteToStream(out);
  return out.TakeBytes();
}

// The XML text of the list's elements (inside a parent "Actions").
inline std::string ListXML(const swf::TSWFActionList& list) {
  platform::TXMLDocument doc;
  const platform::IXMLNode root = doc.CreateDocumentElement("Actions");
  for (const auto& action : list) swf::AddXMLNode(*action, root);
  return root.XML();
}

// The element names of the list's actions, joined by blanks.
inline std::string ElementNames(const swf::TSWFActionList& list) {
  std::string names;
  for (const auto& action : list) {
    if (!names.empty()) names += ' ';
    names += action->ActionCode == swf::actOffsetMarker ? std::string("Offset")
                                                        : swf::ActionCodeToName(action->ActionCode, false);
  }
  return names;
}

// The labels of the markers in the list, in order.
inline std::vector<std::string> MarkerLabels(const swf::TSWFActionList& list) {
  std::vector<std::string> labels;
  for (const auto& action : list)
    if (const auto* marker = dynamic_cast<const swf::TSWFOffsetMarker*>(action.get())) labels.push_back(marker->Label);
  return labels;
}

// The action's element as XML text.
inline std::string ElementXML(swf::TSWFAction& action) {
  platform::TXMLDocument doc;
  const platform::IXMLNode root = doc.CreateDocumentElement("Actions");
  return swf::AddXMLNode(action, root).XML();
}

// A new action read from the XML text of one element (parsed from its text).
inline std::unique_ptr<swf::TSWFAction> ActionFromXML(const std::string& xml) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(xml);
  const platform::IXMLNode node = doc.DocumentElement();
  const std::int32_t code = swf::ActionNameToCode(node.NodeName());
  if (code < 0) return nullptr;
  std::unique_ptr<swf::TSWFAction> action = swf::CreateActionObject(static_cast<std::uint16_t>(code));
  action->ReadFromXML(node);
  return action;
}

}  // namespace actiontest
