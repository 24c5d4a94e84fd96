#include "swf/tags/ButtonTags.h"

#include "swf/XMLValues.h"

namespace swf {

namespace {

constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineButtonSound>(tagDefineButtonSound),
    TagClass<TSWFDefineButtonCxform>(tagDefineButtonCxform),
};

constexpr std::string_view TransitionNames[ButtonSoundTransitionCount] = {
    "OverUpToIdle", "IdleToOverUp", "OverUpToOverDown", "OverDownToOverUp"};

constexpr TButtonSoundTransition Transitions[ButtonSoundTransitionCount] = {
    TButtonSoundTransition::OverUpToIdle, TButtonSoundTransition::IdleToOverUp,
    TButtonSoundTransition::OverUpToOverDown, TButtonSoundTransition::OverDownToOverUp};

std::size_t IndexOf(TButtonSoundTransition transition) { return static_cast<std::size_t>(transition); }

}  // namespace

std::span<const TTagClassRow> ButtonTagClasses() { return Rows; }

// ---- TSWFDefineButtonCxform ------------------------------------------------------------------

void TSWFDefineButtonCxform::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDefineButtonCxform>(source, *this);
  ButtonId = other.ButtonId;
  ButtonColorTransform.Assign(other.ButtonColorTransform);
  RecordColorTransforms = other.RecordColorTransforms;
}

void TSWFDefineButtonCxform::ReadData(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  ButtonColorTransform.SetRec(be.ReadColorTransform(false));
  RecordColorTransforms.clear();
  // Every CXFORM takes at least one byte, so the loop ends with the body.
  while (!be.AtEnd()) RecordColorTransforms.push_back(be.ReadColorTransform(false));
}

void TSWFDefineButtonCxform::WriteData(TBitsEngine& be) {
  be.WriteWord(ButtonId);
  TSWFColorTransformRec rec = ButtonColorTransform.GetRec();
  rec.HasAlpha = false;
  be.WriteColorTransform(rec);
  for (TSWFColorTransformRec later : RecordColorTransforms) {
    later.HasAlpha = false;
    be.WriteColorTransform(later);
  }
}

void TSWFDefineButtonCxform::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  node.SetAttribute("ID", ButtonId);
  WriteColorTransformNode(node, ButtonColorTransform.GetRec());
  for (const TSWFColorTransformRec& later : RecordColorTransforms)
    WriteColorTransformNode(node.AddChild("Record"), later);
}

void TSWFDefineButtonCxform::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  ButtonId = node.AttributeAs<std::uint16_t>("ID");
  ButtonColorTransform.SetRec(ReadColorTransformNode(node));
  for (const platform::IXMLNode& child : node.ChildNodes())
    if (child.NodeName() == "Record") RecordColorTransforms.push_back(ReadColorTransformNode(child));
}

// ---- TSWFDefineButtonSound -------------------------------------------------------------------

std::string_view ButtonSoundTransitionName(TButtonSoundTransition transition) {
  return TransitionNames[IndexOf(transition)];
}

bool TSWFDefineButtonSound::HasEntry(TButtonSoundTransition transition) const {
  return entries_[IndexOf(transition)] != nullptr;
}

TSWFStartSound& TSWFDefineButtonSound::Entry(TButtonSoundTransition transition) {
  std::unique_ptr<TSWFStartSound>& entry = entries_[IndexOf(transition)];
  if (!entry) entry = std::make_unique<TSWFStartSound>();
  return *entry;
}

bool TSWFDefineButtonSound::EntryPresent(TButtonSoundTransition transition) const {
  const std::unique_ptr<TSWFStartSound>& entry = entries_[IndexOf(transition)];
  return entry != nullptr && entry->ID != 0;
}

void TSWFDefineButtonSound::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDefineButtonSound>(source, *this);
  ButtonId = other.ButtonId;
  for (const TButtonSoundTransition transition : Transitions)
    if (other.EntryPresent(transition)) Entry(transition).Assign(*other.entries_[IndexOf(transition)]);
}

void TSWFDefineButtonSound::ReadData(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  for (const TButtonSoundTransition transition : Transitions) {
    const std::int64_t start = be.Position();
    if (be.ReadWord() == 0) continue;
    // The entry's StartSound body begins with the sound ID just read.
    be.SetPosition(start);
    Entry(transition).ReadData(be);
  }
}

void TSWFDefineButtonSound::WriteData(TBitsEngine& be) {
  be.WriteWord(ButtonId);
  for (const TButtonSoundTransition transition : Transitions) {
    if (EntryPresent(transition)) {
      entries_[IndexOf(transition)]->WriteData(be);
    } else {
      be.WriteWord(0);
    }
  }
}

void TSWFDefineButtonSound::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  node.SetAttribute("ID", ButtonId);
  for (const TButtonSoundTransition transition : Transitions)
    if (EntryPresent(transition))
      entries_[IndexOf(transition)]->WriteToXML(node.AddChild(ButtonSoundTransitionName(transition)), settings);
}

void TSWFDefineButtonSound::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ButtonId = node.AttributeAs<std::uint16_t>("ID");
  for (const TButtonSoundTransition transition : Transitions) {
    const platform::IXMLNode child = node.ChildNodes().FindNode(ButtonSoundTransitionName(transition));
    if (!child.IsNull()) Entry(transition).ReadFromXML(child, settings);
  }
}

}  // namespace swf
