/*
 * Reads and writes the two action tags, whose bodies are an action list optionally closed by the
 * end code 0. TSWFDoAction holds its list either owned or borrowed through one pointer. Protected
 * helpers read, write and convert the actions, so TSWFDoInitAction only adds its sprite word in
 * front. ParseActions chooses between a parsed list and one raw-bytes action, and HasEndCode
 * records whether the end code was present so the body is written back as read.
 */
#include "swf/tags/ActionTags.h"

#include "swf/XMLValues.h"
#include "swf/actions/ActionListXML.h"

#include "platform/XMLNode.h"

#include <typeinfo>

namespace swf {

namespace {

// Both tags take the parse-actions option at movie and sprite level.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDoAction>(tagDoAction, "DoAction", {.Movie = cfParseActions, .Sprite = cfParseActions}),
    TagClass<TSWFDoInitAction>(tagDoInitAction, "DoInitAction", {.Movie = cfParseActions, .Sprite = cfParseActions}),
};


}  // namespace

std::span<const TTagClassRow> ActionTagClasses() { return Rows; }

// ---- TSWFDoAction ----------------------------------------------------------------------------

TSWFDoAction::TSWFDoAction(std::uint16_t tagID)
    : TSWFObject(tagID), ownedActions_(std::make_unique<TSWFActionList>()), actions_(ownedActions_.get()) {}

// Borrowed list: ownedActions_ stays null, so OwnsActions is false and the list is not freed with
// the tag.
TSWFDoAction::TSWFDoAction(std::uint16_t tagID, TSWFActionList& list) : TSWFObject(tagID), actions_(&list) {}

void TSWFDoAction::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDoAction>(source, *this);
  // The exact dynamic types must match, so a DoAction and a DoInitAction are never assigned into
  // each other.
  if (typeid(other) != typeid(*this)) RaiseAssignMismatch(source, *this);
  TSWFDoActionFields::operator=(other);
  // The actions are copied into this tag's own list, whether owned or borrowed, rather than
  // sharing the source's list.
  CopyActionList(other.Actions(), Actions());
}

std::uint8_t TSWFDoAction::MinVersion() const { return Actions().MinVersion(); }

void TSWFDoAction::ReadActions(TBitsEngine& be) {
  const std::size_t size = be.BytesLeft();
  if (ParseActions) {
    // The parser reports whether it met the end code within the body's size.
    HasEndCode = ReadActionList(be, Actions(), static_cast<std::int64_t>(size));
    return;
  }
  // The body as one block, without the end code when it closes with one.
  const std::span<const std::uint8_t> body = be.RemainingBytes();
  // Example: a 5-byte body ending in 0 becomes one 4-byte raw action; a body ending otherwise, or
  // an empty one, sets HasEndCode false and keeps every byte.
  HasEndCode = !body.empty() && body.back() == 0;
  Actions().Add(MakeRawAction(body.first(HasEndCode ? body.size() - 1 : body.size())));
  // The bytes were only viewed, so the engine is moved past the body here.
  be.SkipToEnd();
}

void TSWFDoAction::WriteActions(TBitsEngine& be) const {
  WriteActionList(be, Actions());
  if (HasEndCode) be.WriteByte(0);
}

void TSWFDoAction::WriteActionsToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  // Written only when true, so a body with its end code adds no attribute.
  WriteKeptAttr(node, TKept::DoActionWithoutEnd, !HasEndCode, false);
  WriteActionListToXML(node, Actions(), settings);
}

void TSWFDoAction::ReadActionsFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  // An absent attribute reads as false, giving HasEndCode true.
  HasEndCode = !ReadKeptAttr<bool>(node, TKept::DoActionWithoutEnd);
  if (OnReadActions) {
    OnReadActions(*this, node);
  } else {
    ReadActionListFromXML(node, Actions(), settings);
  }
}

void TSWFDoAction::ReadData(TBitsEngine& be) { ReadActions(be); }

void TSWFDoAction::WriteData(TBitsEngine& be) const { WriteActions(be); }

void TSWFDoAction::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  WriteActionsToXML(node, settings);
}

void TSWFDoAction::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ReadActionsFromXML(node, settings);
}

// ---- TSWFDoInitAction ------------------------------------------------------------------------

void TSWFDoInitAction::AssignFrom(const TBasedSWFObject& source) {
  TSWFDoAction::AssignFrom(source);
  SpriteID = AssignSource<TSWFDoInitAction>(source, *this).SpriteID;
}

void TSWFDoInitAction::ReadData(TBitsEngine& be) {
  SpriteID = be.ReadWord();
  ReadActions(be);
}

void TSWFDoInitAction::WriteData(TBitsEngine& be) const {
  be.WriteWord(SpriteID);
  WriteActions(be);
}

void TSWFDoInitAction::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", SpriteID);
  WriteActionsToXML(node, settings);
}

void TSWFDoInitAction::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  SpriteID = node.AttributeAs<std::uint16_t>("ID");
  ReadActionsFromXML(node, settings);
}

}  // namespace swf
