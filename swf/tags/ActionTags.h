// The action tags DoAction and DoInitAction.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/actions/ActionBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace swf {

inline constexpr std::uint16_t tagDoAction = 12;
inline constexpr std::uint16_t tagDoInitAction = 59;

// The values of a DoAction, which Assign copies in one step.
struct TSWFDoActionFields {
  // Reading makes action objects of the body; else the body is one raw-bytes action. Set by the
  // tag list reader before ReadData.
  bool ParseActions = false;
  // The body closes with the end code; false for a body read without one, which is written back
  // without one.
  bool HasEndCode = true;
};

// DoAction (12): action records, then the end code 0, run when the frame is shown.
class TSWFDoAction : public TSWFObject, public TSWFDoActionFields {
public:
  // The element reader that takes the place of the tag's own reading of its actions.
  using TReadActionsEvent = std::function<void(TSWFDoAction& sender, const platform::IXMLNode& node)>;

  // A tag that owns a new, empty list.
  TSWFDoAction() : TSWFDoAction(tagDoAction) {}
  // A tag that works on the caller's list, which must outlive it.
  explicit TSWFDoAction(TSWFActionList& list) : TSWFDoAction(tagDoAction, list) {}

  // When assigned, ReadFromXML hands the element to it instead of reading the actions.
  TReadActionsEvent OnReadActions;

  TSWFActionList& Actions() const { return *actions_; }
  // The tag made the list and frees it with itself.
  bool OwnsActions() const { return ownedActions_ != nullptr; }

  // The largest MinVersion of the actions, at least 3.
  std::uint8_t MinVersion() const override;
  // Parsed: ReadActionList over the body. Not parsed: the body without its end code as one
  // raw-bytes action (the whole body when its last byte is no end code).
  void ReadData(TBitsEngine& be) override;
  // The actions (WriteActionList), then the end code unless HasEndCode is false.
  void WriteData(TBitsEngine& be) const override;
  // "WithoutEnd" "true" when HasEndCode is false; the actions (WriteActionListToXML).
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "WithoutEnd" (false when absent); OnReadActions when assigned, else ReadActionListFromXML
  // into the list (appended to what it holds).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFDoAction(std::uint16_t tagID);
  TSWFDoAction(std::uint16_t tagID, TSWFActionList& list);

  // The actions of the body from the engine's position to the body's end.
  void ReadActions(TBitsEngine& be);
  void WriteActions(TBitsEngine& be) const;
  void WriteActionsToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const;
  void ReadActionsFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings);

private:
  std::unique_ptr<TSWFActionList> ownedActions_;
  TSWFActionList* actions_ = nullptr;

protected:
  // BodySize and the header form, ParseActions, HasEndCode, then a copy of the source's actions
  // (CopyActionList: EListError when this tag's list is not empty).
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DoInitAction (59): UI16 SpriteID, action records, the end code 0; run once to set up a sprite.
class TSWFDoInitAction : public TSWFDoAction {
public:
  TSWFDoInitAction() : TSWFDoAction(tagDoInitAction) {}
  explicit TSWFDoInitAction(TSWFActionList& list) : TSWFDoAction(tagDoInitAction, list) {}

  std::uint16_t SpriteID = 0;

  // 6, whatever the actions.
  std::uint8_t MinVersion() const override { return 6; }
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "ID", then as DoAction.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required), then as DoAction.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // As DoAction, and SpriteID.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ActionTagClasses();

}  // namespace swf
