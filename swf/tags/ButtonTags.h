// The button tags: DefineButton, DefineButton2, DefineButtonCxform, DefineButtonSound.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagRegistry.h"
#include "swf/SWFTypes.h"
#include "swf/tags/Sounds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDefineButtonSound = 17;
inline constexpr std::uint16_t tagDefineButtonCxform = 23;

// DefineButtonCxform (23): UI16 ButtonId, then a CXFORM without alpha terms. Some authoring tools
// write one CXFORM per record of the button; the ones after the first are kept in
// RecordColorTransforms, in file order, so the body comes back whole.
class TSWFDefineButtonCxform : public TSWFObject {
public:
  TSWFDefineButtonCxform() : TSWFObject(tagDefineButtonCxform) {}

  TSWFColorTransform ButtonColorTransform;
  std::uint16_t ButtonId = 0;
  // The CXFORMs that follow the first one in the body (none in most movies).
  std::vector<TSWFColorTransformRec> RecordColorTransforms;

  // BodySize, the header form, ButtonId and the transforms.
  void Assign(const TBasedSWFObject& source) override;
  std::uint8_t MinVersion() const override { return 2; }
  // ButtonId and the first CXFORM, then CXFORMs up to the end of the body into
  // RecordColorTransforms (EReadError for one cut by the end).
  void ReadData(TBitsEngine& be) override;
  // The transforms are written without alpha terms, whatever their HasAlpha says.
  void WriteData(TBitsEngine& be) override;
  // "ID" and the child "ColorTransform"; then per later transform a child "Record" holding its
  // "ColorTransform".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // "ID" (required), the transform of the child "ColorTransform" (none without it), and one
  // later transform per child "Record".
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
};

// The four state transitions of a button that DefineButtonSound can give a sound, in file order
// (ButtonSoundChar0 to 3).
enum class TButtonSoundTransition : std::uint8_t { OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp };
inline constexpr std::size_t ButtonSoundTransitionCount = 4;
// The names of the transitions, in file order; the element names of the XML form.
std::string_view ButtonSoundTransitionName(TButtonSoundTransition transition);

// DefineButtonSound (17): UI16 ButtonId, then for each transition in file order a UI16 sound ID,
// followed, when it is not 0, by the SOUNDINFO record of a StartSound.
class TSWFDefineButtonSound : public TSWFObject {
public:
  TSWFDefineButtonSound() : TSWFObject(tagDefineButtonSound) {}

  std::uint16_t ButtonId = 0;

  // True once the entry of the transition exists.
  bool HasEntry(TButtonSoundTransition transition) const;
  // The entry of the transition (a StartSound: the sound's ID and its SOUNDINFO), created when it
  // does not exist yet.
  TSWFStartSound& Entry(TButtonSoundTransition transition);
  TSWFStartSound& OverUpToIdle() { return Entry(TButtonSoundTransition::OverUpToIdle); }
  TSWFStartSound& IdleToOverUp() { return Entry(TButtonSoundTransition::IdleToOverUp); }
  TSWFStartSound& OverUpToOverDown() { return Entry(TButtonSoundTransition::OverUpToOverDown); }
  TSWFStartSound& OverDownToOverUp() { return Entry(TButtonSoundTransition::OverDownToOverUp); }
  // The entry exists and names a sound (ID not 0).
  bool EntryPresent(TButtonSoundTransition transition) const;

  // BodySize, the header form, ButtonId, and each entry present in the source copied onto this
  // tag's entry (entries absent in the source are left as they are).
  void Assign(const TBasedSWFObject& source) override;
  std::uint8_t MinVersion() const override { return 2; }
  void ReadData(TBitsEngine& be) override;
  // A present entry as its StartSound body, any other as a UI16 0.
  void WriteData(TBitsEngine& be) override;
  // "ID", then one child per present entry, named after its transition, holding the StartSound
  // attributes.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // "ID" (required), then the child of each transition's name, when there is one, into its entry;
  // other children are ignored.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  std::array<std::unique_ptr<TSWFStartSound>, ButtonSoundTransitionCount> entries_;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ButtonTagClasses();

}  // namespace swf
