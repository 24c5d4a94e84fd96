// The placement tags: PlaceObject, PlaceObject2, PlaceObject3, RemoveObject, RemoveObject2.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"
#include "swf/records/ClipActions.h"
#include "swf/records/Filters.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace swf {

inline constexpr std::uint16_t tagPlaceObject = 4;
inline constexpr std::uint16_t tagRemoveObject = 5;
inline constexpr std::uint16_t tagRemoveObject2 = 28;
inline constexpr std::uint16_t tagPlaceObject3 = 70;

// Options of the placement tags' XML readers (TXMLReadWriteSettings::ReadOptions): read only the
// event actions of an element, or skip them.
inline constexpr std::uint32_t roEventActionsOnly = 0x01;
inline constexpr std::uint32_t roSkipEventActions = 0x02;

// The values every placement tag has, which Assign copies in one step.
struct TSWFBasedPlaceObjectFields {
  std::uint16_t CharacterId = 0;
  std::uint16_t Depth = 0;
};

// The base of the three placement classes: the character and its depth.
class TSWFBasedPlaceObject : public TSWFObject, public TSWFBasedPlaceObjectFields {
public:
  virtual void SetCharacterId(std::uint16_t id) { CharacterId = id; }

protected:
  using TSWFObject::TSWFObject;

  void AssignFrom(const TBasedSWFObject& source) override;
};

// PlaceObject (4): character, depth, matrix and, when bytes remain, a colour transform.
class TSWFPlaceObject : public TSWFBasedPlaceObject {
public:
  TSWFPlaceObject();

  TSWFColorTransform ColorTransform;
  bool HasColorTransform = false;
  TSWFMatrix Matrix;

  // The colour transform is written: its flag is set, or it has add or multiply terms.
  bool UsesColorTransform() const;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a PlaceObject2, which Assign copies in one step; the parts it owns are copied
// after them, while ParseActions and OnReadEventActions stay the target's.
struct TSWFPlaceObject2Fields {
  std::uint16_t ClipDepth = 0;
  std::string Name;
  bool HasCharacter = false;
  bool HasClipActions = false;
  bool HasClipDepth = false;
  bool HasColorTransform = false;
  bool HasMatrix = false;
  bool HasName = false;
  bool HasRatio = false;
  // The move flag: the character at the depth is changed rather than a new one placed.
  bool RemoveDepth = false;
  std::uint16_t Ratio = 0;
  std::uint8_t SWFVersion = 3;
};

// PlaceObject2 (26): every part announced by a flag bit; clip actions whose layout follows the
// SWF version.
class TSWFPlaceObject2 : public TSWFBasedPlaceObject, public TSWFPlaceObject2Fields {
public:
  // Lets a user of the model read an "EventActions" element with a "CodeType" or "File" itself.
  using TReadEventActionsEvent = std::function<void(TSWFPlaceObject2& sender, const platform::IXMLNode& node)>;

  TSWFPlaceObject2();

  bool ParseActions = false;
  TReadEventActionsEvent OnReadEventActions;

  // The parts, created on first use.
  TSWFClipActions& GetClipActions();
  TSWFColorTransform& GetColorTransform();
  TSWFMatrix& GetMatrix();
  bool HasClipActionRecords() const { return clipActions_ && !clipActions_->Records.empty(); }
  const TSWFClipActions* ClipActions() const { return clipActions_.get(); }
  void SetClipDepth(std::uint16_t depth);
  void SetName(const std::string& text);
  void SetRatio(std::uint16_t ratio);
  void SetCharacterId(std::uint16_t id) override;

  // 3 without clip actions; with them the larger of 5 and SWFVersion, and at least 6 when a
  // record uses an event only the 32-bit flags hold.
  std::uint8_t MinVersion() const override;
  void ReadData(TBitsEngine& be) override;
  // With clip actions, in the layout of ClipActionsVersion.
  void WriteData(TBitsEngine& be) const override;
  // With clip actions, SWFVersion is raised to ClipActionsVersion, the layout WriteData writes
  // them in.
  void StoreComputedFields() override;
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFPlaceObject2(std::uint16_t tagID);
  // The points where PlaceObject3 adds its parts.
  virtual void ReadExtraFlags(TBitsEngine&) {}
  virtual void ReadClassName(TBitsEngine&) {}
  virtual void ReadExtraData(TBitsEngine&) {}
  virtual void WriteExtraFlags(TBitsEngine&) const {}
  virtual void WriteClassName(TBitsEngine&) const {}
  virtual void WriteExtraData(TBitsEngine&) const {}

private:
  // The least version whose clip-action layout holds the clip actions: SWFVersion, at least 5,
  // and at least 6 when a record uses an event only the 32-bit flags hold.
  std::uint8_t ClipActionsVersion() const;

  std::unique_ptr<TSWFClipActions> clipActions_;
  std::unique_ptr<TSWFColorTransform> colorTransform_;
  std::unique_ptr<TSWFMatrix> matrix_;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values a PlaceObject3 adds, which Assign copies in one step; BlendMode (copied only with
// HasBlendMode), the colour and the filters are copied after them, NoExtraData stays the target's.
struct TSWFPlaceObject3Fields {
  bool CacheAsBitmap = false;
  bool HasBlendMode = false;
  bool HasFilterList = false;
  bool HasImage = false;
  bool HasClassName = false;
  std::string ClassName;
  // The byte that follows the blend mode when CacheAsBitmap is set, kept as read.
  std::uint8_t BitmapCache = 0;
  bool HasBitmapCacheByte = false;
  // Second flag byte bit 5: a visibility byte follows; bit 6: an opaque background colour.
  bool HasVisible = false;
  std::uint8_t Visible = 0;
  bool HasBackgroundColor = false;
  // Bits of the second flag byte the model gives no meaning to (bit 7, and bits 4 and 3 below
  // SWF 9), held in place and written back as read.
  std::uint8_t Reserved = 0;
};

// PlaceObject3 (70): PlaceObject2 with a second flag byte, a class name, filters, a blend mode,
// bitmap caching, visibility and an opaque background colour.
class TSWFPlaceObject3 : public TSWFPlaceObject2, public TSWFPlaceObject3Fields {
public:
  TSWFPlaceObject3();

  std::uint8_t BlendMode = 0;
  // The PlaceObject3 additions are not written (the PlaceObject2 layout under code 70).
  bool NoExtraData = false;
  TSWFRGBA BackgroundColor{true};

  TSWFFilterList& GetFilters();
  const TSWFFilterList* Filters() const { return filters_.get(); }
  // ClassName := text; HasClassName := the text is not empty; returns that flag.
  bool SetClassName(const std::string& text);

  // 9 with an image or class name, else 8; at least what the clip actions need.
  std::uint8_t MinVersion() const override;

protected:
  void ReadExtraFlags(TBitsEngine& be) override;
  void ReadClassName(TBitsEngine& be) override;
  void ReadExtraData(TBitsEngine& be) override;
  void WriteExtraFlags(TBitsEngine& be) const override;
  void WriteClassName(TBitsEngine& be) const override;
  void WriteExtraData(TBitsEngine& be) const override;

public:
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  // Real movies (an image placed by character ID among them) carry the class name only when its
  // own flag is set.
  bool ClassNameFollows() const { return HasClassName; }
  // The bits of the second flag byte that Reserved may hold: bit 7, and bits 4 and 3 below SWF 9.
  std::uint8_t ReservedFlagBits() const;
  std::unique_ptr<TSWFFilterList> filters_;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a RemoveObject, which Assign copies in one step.
struct TSWFRemoveObjectFields {
  std::uint16_t CharacterId = 0;
  std::uint16_t Depth = 0;
};

// RemoveObject (5): character and depth.
class TSWFRemoveObject : public TSWFObject, public TSWFRemoveObjectFields {
public:
  TSWFRemoveObject() : TSWFObject(tagRemoveObject) {}

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// RemoveObject2 (28): the depth.
class TSWFRemoveObject2 : public TSWFObject {
public:
  TSWFRemoveObject2() : TSWFObject(tagRemoveObject2) {}

  std::uint16_t Depth = 0;

  std::uint8_t MinVersion() const override { return 3; }
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// Reads the records of an "EventActions" element into the placement's clip actions.
void ReadClipActionsFromXML(TSWFPlaceObject2& place, const platform::IXMLNode& eventActions,
                            TXMLReadWriteSettings& settings);

// The rows of this family's tag classes.
std::span<const TTagClassRow> PlacementClasses();

}  // namespace swf
