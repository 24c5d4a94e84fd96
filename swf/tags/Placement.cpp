/*
 * Converts the placement tags (PlaceObject, PlaceObject2, PlaceObject3, RemoveObject,
 * RemoveObject2) between their binary bodies, read and written through TBitsEngine, and XML
 * elements, and copies one tag into another through AssignFrom. Each optional part is governed by
 * a Has flag that decides whether it is read, written or copied. PlaceObject2 creates its matrix,
 * colour transform and clip actions only when they are first needed, and their Get methods set the
 * matching flag. PlaceObject3 reuses PlaceObject2's ReadData and WriteData, adding its second flag
 * byte, class name and trailing fields through ReadExtraFlags, ReadClassName and ReadExtraData
 * (and their write forms), which run in that fixed order. Each AssignFrom copies the base class
 * first, then its own fields.
 */
#include "swf/tags/Placement.h"

#include "swf/RecordChecks.h"
#include "swf/XMLValues.h"
#include "swf/actions/ActionListXML.h"

#include "platform/Exceptions.h"

namespace swf {

namespace {

// PlaceObject2 and PlaceObject3 read their clip actions with SWFVersion and ParseActions, so their
// binary contexts carry both; the XML contexts carry only the version.
constexpr TContextFields VersionAndActions = cfVersion | cfParseActions;
constexpr TTagRules PlaceRules{.Movie = VersionAndActions,
                               .Sprite = VersionAndActions,
                               .XMLMovie = cfVersion,
                               .XMLSprite = cfVersion};

// Maps each tag number to its class and element name; only the two tags that may hold clip actions
// get rules.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFPlaceObject>(tagPlaceObject, "PlaceObject"),
    TagClass<TSWFRemoveObject>(tagRemoveObject, "RemoveObject"),
    TagClass<TSWFPlaceObject2>(tagPlaceObject2, "PlaceObject2", PlaceRules),
    TagClass<TSWFRemoveObject2>(tagRemoveObject2, "RemoveObject2"),
    TagClass<TSWFPlaceObject3>(tagPlaceObject3, "PlaceObject3", PlaceRules),
};

// Gives the flag's bit at the given position, or 0; for example Bit(true, 5) is 0x20. The flag
// bytes are built by OR-ing these values.
constexpr std::uint8_t Bit(bool flag, unsigned bit) { return static_cast<std::uint8_t>(flag ? 1u << bit : 0u); }

}  // namespace

std::span<const TTagClassRow> PlacementClasses() { return Rows; }

// ---- TSWFBasedPlaceObject --------------------------------------------------------------------

void TSWFBasedPlaceObject::AssignFrom(const TBasedSWFObject& source) {
  // The common object state is copied first; AssignSource then gives the source as this class, and
  // the flat fields are copied in one step.
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFBasedPlaceObject>(source, *this);
  TSWFBasedPlaceObjectFields::operator=(other);
}

// ---- TSWFPlaceObject -------------------------------------------------------------------------

TSWFPlaceObject::TSWFPlaceObject() : TSWFBasedPlaceObject(tagPlaceObject) { ColorTransform.SetHasAlpha(false); }

// A transform given add or mult terms without setting the flag still counts as used, so it is
// written and copied.
bool TSWFPlaceObject::UsesColorTransform() const {
  return HasColorTransform || ColorTransform.HasAdd() || ColorTransform.HasMult();
}

void TSWFPlaceObject::AssignFrom(const TBasedSWFObject& source) {
  TSWFBasedPlaceObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFPlaceObject>(source, *this);
  HasColorTransform = other.HasColorTransform;
  // When the source has no transform, this tag keeps its own transform object, and only the flag
  // is copied.
  if (other.UsesColorTransform()) ColorTransform.Assign(other.ColorTransform);
  Matrix.Assign(other.Matrix);
}

// The CXFORM has no flag of its own: any bytes left after the matrix are read as a colour
// transform without alpha.
void TSWFPlaceObject::ReadData(TBitsEngine& be) {
  SetCharacterId(be.ReadWord());
  Depth = be.ReadWord();
  Matrix.ReadFrom(be);
  HasColorTransform = !be.AtEnd();
  if (HasColorTransform) ColorTransform.ReadFrom(be, false);
}

void TSWFPlaceObject::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  be.WriteWord(Depth);
  Matrix.WriteTo(be);
  if (UsesColorTransform()) ColorTransform.WriteTo(be);
}

void TSWFPlaceObject::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", CharacterId);
  node.SetAttribute("Depth", Depth);
  WriteMatrixNode(node, Matrix, "Matrix");
  if (UsesColorTransform()) WriteColorTransformNode(node, ColorTransform);
}

void TSWFPlaceObject::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  SetCharacterId(node.AttributeAs<std::uint16_t>("ID"));
  Depth = node.AttributeAs<std::uint16_t>("Depth");
  ReadMatrixNode(node, Matrix, "Matrix");
  // Only the presence of the child sets the flag; when the child is absent, HasColorTransform
  // keeps its earlier value.
  if (!node.ChildNodes().FindNode("ColorTransform").IsNull()) {
    ReadColorTransformNode(node, ColorTransform, false);
    HasColorTransform = true;
  }
}

// ---- TSWFPlaceObject2 ------------------------------------------------------------------------

TSWFPlaceObject2::TSWFPlaceObject2() : TSWFPlaceObject2(tagPlaceObject2) {}

TSWFPlaceObject2::TSWFPlaceObject2(std::uint16_t tagID) : TSWFBasedPlaceObject(tagID) {}

TSWFClipActions& TSWFPlaceObject2::GetClipActions() {
  // HasClipActions is set only when the list is created. Later calls leave the flag as it is,
  // unlike GetColorTransform and GetMatrix, which set their flag on every call.
  if (!clipActions_) {
    clipActions_ = std::make_unique<TSWFClipActions>();
    HasClipActions = true;
  }
  return *clipActions_;
}

TSWFColorTransform& TSWFPlaceObject2::GetColorTransform() {
  if (!colorTransform_) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    // PlaceObject2 and PlaceObject3 use CXFORMWITHALPHA, unlike PlaceObject's transform, which has
    // no alpha.
    colorTransform_->SetHasAlpha(true);
  }
  HasColorTransform = true;
  return *colorTransform_;
}

TSWFMatrix& TSWFPlaceObject2::GetMatrix() {
  if (!matrix_) matrix_ = std::make_unique<TSWFMatrix>();
  HasMatrix = true;
  return *matrix_;
}

void TSWFPlaceObject2::SetClipDepth(std::uint16_t depth) {
  ClipDepth = depth;
  HasClipDepth = true;
}

void TSWFPlaceObject2::SetName(const std::string& text) {
  Name = text;
  // An empty name clears the flag here, whereas ReadData keeps the flag for an empty name as read.
  HasName = !text.empty();
}

void TSWFPlaceObject2::SetRatio(std::uint16_t ratio) {
  Ratio = ratio;
  HasRatio = true;
}

void TSWFPlaceObject2::SetCharacterId(std::uint16_t id) {
  CharacterId = id;
  HasCharacter = true;
}

// Without clip actions the tag needs SWF 3; with them it needs the version ClipActionsVersion
// gives.
std::uint8_t TSWFPlaceObject2::MinVersion() const { return HasClipActions ? ClipActionsVersion() : 3; }

// Takes at least 5, raised to the tag's SWFVersion. Any event that only the 32-bit flags hold
// raises it to 6. For example, SWFVersion 4 gives 5, or 6 with such an event.
std::uint8_t TSWFPlaceObject2::ClipActionsVersion() const {
  std::uint8_t version = std::max<std::uint8_t>(5, SWFVersion);
  if (clipActions_ && (clipActions_->UsedEvents() & ceOnlyIn32Bits) != 0) version = std::max<std::uint8_t>(version, 6);
  return version;
}

void TSWFPlaceObject2::AssignFrom(const TBasedSWFObject& source) {
  TSWFBasedPlaceObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFPlaceObject2>(source, *this);
  TSWFPlaceObject2Fields::operator=(other);
  // Each part is copied only under its flag, which the part's Get sets again.
  if (other.HasMatrix && other.matrix_) GetMatrix().Assign(*other.matrix_);
  if (other.HasColorTransform && other.colorTransform_) GetColorTransform().Assign(*other.colorTransform_);
  if (other.HasClipActions && other.clipActions_) GetClipActions().Assign(*other.clipActions_);
}

void TSWFPlaceObject2::ReadData(TBitsEngine& be) {
  // The first byte holds one flag per optional field, from 0x01 (RemoveDepth) to 0x80 (clip
  // actions). The fields then follow in the order of their bits, from bit 1 up.
  const std::uint8_t flags = be.ReadByte();
  RemoveDepth = (flags & 0x01) != 0;
  HasCharacter = (flags & 0x02) != 0;
  HasMatrix = (flags & 0x04) != 0;
  HasColorTransform = (flags & 0x08) != 0;
  HasRatio = (flags & 0x10) != 0;
  HasName = (flags & 0x20) != 0;
  HasClipDepth = (flags & 0x40) != 0;
  HasClipActions = (flags & 0x80) != 0;
  // PlaceObject3 reads its second flag byte here, and its class name after Depth. These hooks must
  // run before the optional fields, which depend on the flags they set.
  ReadExtraFlags(be);
  Depth = be.ReadWord();
  ReadClassName(be);
  if (HasCharacter) CharacterId = be.ReadWord();
  if (HasMatrix) GetMatrix().ReadFrom(be);
  if (HasColorTransform) GetColorTransform().ReadFrom(be, true);
  if (HasRatio) Ratio = be.ReadWord();
  // The name's bytes as they are, the flag as read (an empty name included).
  if (HasName) Name = be.ReadString();
  if (HasClipDepth) ClipDepth = be.ReadWord();
  ReadExtraData(be);
  if (HasClipActions) {
    clipActions_ = std::make_unique<TSWFClipActions>();
    // SWFVersion decides how wide the event flags are read.
    clipActions_->ReadFromStream(be, SWFVersion, ParseActions);
    // A clip actions block with no record raises EReadError, naming the depth.
    if (clipActions_->Records.empty())
      throw platform::EReadError("PlaceObject at depth " + std::to_string(Depth) + ": clip actions without a record");
  }
}

void TSWFPlaceObject2::WriteData(TBitsEngine& be) const {
  // Bit 7 is written only when there are records, so a flag with an empty list writes no clip
  // actions block at all.
  const bool withClipActions = HasClipActions && HasClipActionRecords();
  be.WriteByte(static_cast<std::uint8_t>(Bit(withClipActions, 7) | Bit(HasClipDepth, 6) | Bit(HasName, 5) |
                                         Bit(HasRatio, 4) | Bit(HasColorTransform, 3) | Bit(HasMatrix, 2) |
                                         Bit(HasCharacter, 1) | Bit(RemoveDepth, 0)));
  WriteExtraFlags(be);
  be.WriteWord(Depth);
  WriteClassName(be);
  if (HasCharacter) be.WriteWord(CharacterId);
  // If the flag is set but no part object exists, AbsentMatrix or AbsentColorTransform is written
  // instead, so the body still matches its flags.
  if (HasMatrix) (matrix_ ? *matrix_ : AbsentMatrix()).WriteTo(be);
  if (HasColorTransform) (colorTransform_ ? *colorTransform_ : AbsentColorTransform()).WriteTo(be);
  if (HasRatio) be.WriteWord(Ratio);
  if (HasName)
    WriteZeroTerminatedString(be, Name, TagID == tagPlaceObject3 ? "PlaceObject3 Name" : "PlaceObject2 Name");
  if (HasClipDepth) be.WriteWord(ClipDepth);
  WriteExtraData(be);
  if (withClipActions) {
    // Raised as far as the clip actions need, not to a PlaceObject3's own minimum: a PlaceObject3
    // read from a movie below SWF 6 keeps the 16-bit event flags it was read with.
    clipActions_->WriteToStream(be, ClipActionsVersion());
  }
}

void TSWFPlaceObject2::StoreComputedFields() {
  // Stores the version the clip actions will be written with, so that SWFVersion matches what
  // WriteData produces.
  if (HasClipActions && HasClipActionRecords()) SWFVersion = ClipActionsVersion();
}

void TSWFPlaceObject2::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  if (HasCharacter) node.SetAttribute("ID", CharacterId);
  if (HasName) node.SetAttribute("Name", Name);
  node.SetAttribute("Depth", Depth);
  if (HasMatrix) WriteMatrixNode(node, matrix_ ? *matrix_ : AbsentMatrix(), "Matrix");
  if (HasColorTransform) WriteColorTransformNode(node, colorTransform_ ? *colorTransform_ : AbsentColorTransform());
  if (HasRatio) node.SetAttribute("Ratio", Ratio);
  if (HasClipDepth) node.SetAttribute("ClipDepth", ClipDepth);
  if (RemoveDepth) node.SetAttribute("RemoveDepth", true);
  if (HasClipActions && HasClipActionRecords()) {
    const platform::IXMLNode events = node.AddChild("EventActions");
    std::uint32_t all = 0;
    for (const auto& record : clipActions_->Records) all |= record->EventFlags;
    // The union the file stores, when it is not that of the records.
    if (clipActions_->AllEventFlags != all)
      events.SetAttribute("AllEvents", ClipEventFlagsToNames(clipActions_->AllEventFlags, 6));
    WriteKeptAttr(events, TKept::ClipAllEventsReserved, clipActions_->AllEventFlags & ceReserved, all & ceReserved);
    WriteKeptAttr(events, TKept::ClipActionsReserved, clipActions_->Reserved, 0);
    // The version never goes below MinVersion, so clip actions are written with event names that
    // the version allows.
    clipActions_->WriteToXML(events, std::max(SWFVersion, MinVersion()), settings);
  }
}

void TSWFPlaceObject2::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  // With roEventActionsOnly the placement fields keep their current values, and only the event
  // actions are read.
  if ((settings.ReadOptions & roEventActionsOnly) == 0) {
    if (node.HasAttribute("ID")) SetCharacterId(node.AttributeAs<std::uint16_t>("ID"));
    if (node.HasAttribute("Name")) {
      Name = node.Attribute("Name");
      HasName = true;
    }
    Depth = node.AttributeAs<std::uint16_t>("Depth");
    const platform::IXMLNodeList children = node.ChildNodes();
    if (!children.FindNode("Matrix").IsNull()) ReadMatrixNode(node, GetMatrix(), "Matrix");
    if (!children.FindNode("ColorTransform").IsNull()) ReadColorTransformNode(node, GetColorTransform(), true);
    if (node.HasAttribute("Ratio")) SetRatio(node.AttributeAs<std::uint16_t>("Ratio"));
    if (node.HasAttribute("ClipDepth")) SetClipDepth(node.AttributeAs<std::uint16_t>("ClipDepth"));
    RemoveDepth = ReadAttribute(node, "RemoveDepth", false);
  }
  const platform::IXMLNode events = node.ChildNodes().FindNode("EventActions");
  // With roSkipEventActions, or without an "EventActions" child, the tag ends up with no clip
  // actions. Any existing list object is left alone.
  HasClipActions = (settings.ReadOptions & roSkipEventActions) == 0 && !events.IsNull();
  if (!HasClipActions) return;
  // The union is rebuilt from zero, because each record read ORs its flags into it.
  GetClipActions().AllEventFlags = 0;
  // A "CodeType" or "File" attribute hands the whole element to the OnReadEventActions callback,
  // if one is set. Otherwise the records are read here.
  if ((events.HasAttribute("CodeType") || events.HasAttribute("File")) && OnReadEventActions)
    OnReadEventActions(*this, events);
  else
    ReadClipActionsFromXML(*this, events, settings);
  // The 16-bit event flags hold no reserved bit: a value given for them would be lost.
  if (HasClipActionRecords() && ClipActionsVersion() < 6 && clipActions_->ReservedEventBits() != 0)
    throw platform::EConvertError("Clip actions: reserved event bits " + HexNumber(clipActions_->ReservedEventBits()) +
                                  " cannot stand in the 16-bit event flags of SWF " +
                                  std::to_string(ClipActionsVersion()));
}

// An "EventActions" element with no children clears HasClipActions and adds no list. Each child
// becomes one record, whose flags are ORed into AllEventFlags. "AllEvents" and the kept reserved
// bits then override that union.
void ReadClipActionsFromXML(TSWFPlaceObject2& place, const platform::IXMLNode& eventActions,
                            TXMLReadWriteSettings& settings) {
  const platform::IXMLNodeList children = eventActions.ChildNodes();
  if (children.Count() == 0) {
    place.HasClipActions = false;
    return;
  }
  TSWFClipActions& actions = place.GetClipActions();
  for (const platform::IXMLNode& child : children) {
    auto record = std::make_unique<TSWFClipActionRecord>();
    TSWFClipActionRecord& ref = *record;
    actions.Records.push_back(std::move(record));
    if (child.HasAttribute("KeyCode")) {
      ref.KeyCode = child.AttributeAs<std::uint8_t>("KeyCode");
      // A "KeyCode" attribute makes the record a key-press record before the named events are
      // added.
      ref.EventFlags = ceKeyPress;
    }
    if (place.OnReadEventActions)
      place.OnReadEventActions(place, child);
    else
      ReadActionListFromXML(child, ref, settings);
    ref.RawHoldsEnd = ReadKeptAttr<bool>(child, TKept::ClipRawHoldsEnd);
    ref.EventFlags |= ParseClipEventNames(child.Attribute("Event"));
    const std::uint32_t reserved = ReadKeptAttr<std::uint32_t>(child, TKept::ClipEventReserved);
    // The kept reserved value may hold only bits inside ceReserved. Any other bit would overlap a
    // named event and raises EConvertError.
    if ((reserved & ~ceReserved) != 0)
      throw platform::EConvertError("Clip action \"Reserved\" " + std::to_string(reserved) +
                                    " holds bits of events");
    ref.EventFlags |= reserved;
    // Flags of 0 are the end of the list: such a record could not be written.
    if (ref.EventFlags == 0)
      throw platform::EConvertError("Clip action record without an event or reserved bit: its flags would read as "
                                    "the end of the list");
    actions.AllEventFlags |= ref.EventFlags;
  }
  // Without a kept value, the reserved bits are those of the records' union. For example, if
  // AllEvents names give 0x0005 and the kept value is absent, the union's reserved bits are kept.
  const std::uint32_t reserved = ReadKeptAttrIfAny<std::uint32_t>(eventActions, TKept::ClipAllEventsReserved)
                                     .value_or(actions.AllEventFlags & ceReserved);
  if ((reserved & ~ceReserved) != 0)
    throw platform::EConvertError("Clip actions \"AllEventsReserved\" " + std::to_string(reserved) +
                                  " holds bits of events");
  if (eventActions.HasAttribute("AllEvents")) actions.AllEventFlags = ParseClipEventNames(eventActions.Attribute("AllEvents"));
  // The event bits come from "AllEvents" or the union, and the reserved bits from the value above.
  actions.AllEventFlags = (actions.AllEventFlags & ~ceReserved) | reserved;
  actions.Reserved = ReadKeptAttr<std::uint16_t>(eventActions, TKept::ClipActionsReserved);
}

// ---- TSWFPlaceObject3 ------------------------------------------------------------------------

TSWFPlaceObject3::TSWFPlaceObject3() : TSWFPlaceObject2(tagPlaceObject3) { SWFVersion = 8; }

// Like GetClipActions, this sets HasFilterList only when it creates the list.
TSWFFilterList& TSWFPlaceObject3::GetFilters() {
  if (!filters_) {
    filters_ = std::make_unique<TSWFFilterList>();
    HasFilterList = true;
  }
  return *filters_;
}

// Returns whether the name is non-empty, which is also the new HasClassName.
bool TSWFPlaceObject3::SetClassName(const std::string& text) {
  ClassName = text;
  HasClassName = !text.empty();
  return HasClassName;
}

// An image or class name flag needs SWF 9; otherwise SWF 8.
std::uint8_t TSWFPlaceObject3::MinVersion() const { return HasImage || HasClassName ? 9 : 8; }

void TSWFPlaceObject3::AssignFrom(const TBasedSWFObject& source) {
  TSWFPlaceObject2::AssignFrom(source);
  const auto& other = AssignSource<TSWFPlaceObject3>(source, *this);
  TSWFPlaceObject3Fields::operator=(other);
  // The blend mode is copied only when flagged; the flat copy has already taken the flag itself.
  if (other.HasBlendMode) BlendMode = other.BlendMode;
  BackgroundColor.Assign(other.BackgroundColor);
  // When the source is flagged, a filter list always exists afterwards: a copy of the source's
  // list, or an empty one.
  if (other.HasFilterList) {
    TSWFFilterList& filters = GetFilters();
    if (other.filters_)
      filters.Assign(*other.filters_);
    else
      filters.Clear();
  }
}

// From SWF 9 only 0x80 is reserved. Below 9, the image (0x10) and class name (0x08) bits are
// reserved as well, giving 0x98.
std::uint8_t TSWFPlaceObject3::ReservedFlagBits() const { return SWFVersion >= 9 ? 0x80 : 0x98; }

// The second flag byte holds a flag for each extra field. For example, 0x1A read in SWF 8 gives
// Reserved 0x18 and HasBlendMode, with neither image nor class name.
void TSWFPlaceObject3::ReadExtraFlags(TBitsEngine& be) {
  const std::uint8_t flags = be.ReadByte();
  Reserved = flags & 0x80;
  HasBackgroundColor = (flags & 0x40) != 0;
  HasVisible = (flags & 0x20) != 0;
  if (SWFVersion >= 9) {
    HasImage = (flags & 0x10) != 0;
    HasClassName = (flags & 0x08) != 0;
  } else {
    HasImage = false;
    HasClassName = false;
    // Below SWF 9 those two bits are kept in Reserved, so they are written back unchanged.
    Reserved = static_cast<std::uint8_t>(Reserved | (flags & 0x18));
  }
  CacheAsBitmap = (flags & 0x04) != 0;
  HasBlendMode = (flags & 0x02) != 0;
  HasFilterList = (flags & 0x01) != 0;
}

void TSWFPlaceObject3::ReadClassName(TBitsEngine& be) {
  if (ClassNameFollows()) ClassName = be.ReadString();
}

// The extra fields follow ClipDepth in this order: filters, blend mode, bitmap cache byte,
// visibility, background colour.
void TSWFPlaceObject3::ReadExtraData(TBitsEngine& be) {
  if (HasFilterList) {
    filters_ = std::make_unique<TSWFFilterList>();
    filters_->ReadFromStream(be);
  }
  if (HasBlendMode) BlendMode = be.ReadByte();
  // The byte the format gives bitmap caching, when the body holds it.
  HasBitmapCacheByte = CacheAsBitmap && (HasClipActions || !be.AtEnd());
  if (HasBitmapCacheByte) BitmapCache = be.ReadByte();
  if (HasVisible) Visible = be.ReadByte();
  if (HasBackgroundColor) BackgroundColor.SetRGBA(be.ReadRGBA());
}

void TSWFPlaceObject3::WriteExtraFlags(TBitsEngine& be) const {
  // With NoExtraData, neither the second flag byte, the class name nor the extra fields are
  // written.
  if (NoExtraData) return;
  // Reserved bits outside ReservedFlagBits would overlap flags of this byte, so they raise
  // ERangeError instead of being merged in.
  if ((Reserved & ~ReservedFlagBits()) != 0)
    throw platform::ERangeError("PlaceObject3 reserved flags " + HexNumber(Reserved) +
                                " overlap the defined flags of the second flag byte in SWF " +
                                std::to_string(SWFVersion));
  be.WriteByte(static_cast<std::uint8_t>(Reserved | Bit(HasBackgroundColor, 6) | Bit(HasVisible, 5) |
                                         Bit(HasImage, 4) | Bit(HasClassName, 3) | Bit(CacheAsBitmap, 2) |
                                         Bit(HasBlendMode, 1) | Bit(HasFilterList, 0)));
}

void TSWFPlaceObject3::WriteClassName(TBitsEngine& be) const {
  if (!NoExtraData && ClassNameFollows()) WriteZeroTerminatedString(be, ClassName, "PlaceObject3 ClassName");
}

void TSWFPlaceObject3::WriteExtraData(TBitsEngine& be) const {
  if (NoExtraData) return;
  if (HasFilterList) (filters_ ? *filters_ : AbsentFilterList()).WriteToStream(be);
  if (HasBlendMode) be.WriteByte(BlendMode);
  // The cache byte is written only as it was read or given, and only while CacheAsBitmap is still
  // set.
  if (CacheAsBitmap && HasBitmapCacheByte) be.WriteByte(BitmapCache);
  if (HasVisible) be.WriteByte(Visible);
  if (HasBackgroundColor) be.WriteRGBA(BackgroundColor.GetRGBA());
}

void TSWFPlaceObject3::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  TSWFPlaceObject2::WriteToXML(node, settings);
  if (HasBlendMode) node.SetAttribute("BlendMode", BlendMode);
  if (CacheAsBitmap) node.SetAttribute("CacheAsBitmap", true);
  if (HasBitmapCacheByte) node.SetAttribute("BitmapCache", BitmapCache);
  if (HasVisible) node.SetAttribute("Visible", Visible);
  if (HasBackgroundColor) WriteRGBAAttr(node, BackgroundColor.GetRGBA(), ColorNotationHash, "BackgroundColor");
  // The reserved bits are written only when they are not 0.
  WriteKeptAttr(node, TKept::PlaceObject3Reserved, Reserved, 0);
  if (HasFilterList) (filters_ ? *filters_ : AbsentFilterList()).WriteToXML(node.AddChild("Filters"));
  if (HasImage) node.SetAttribute("HasImage", true);
  if (HasClassName) node.SetAttribute("HasClassName", true);
  if (ClassNameFollows()) node.SetAttribute("ClassName", ClassName);
}

void TSWFPlaceObject3::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  TSWFPlaceObject2::ReadFromXML(node, settings);
  // The class name and its flag are read even with roEventActionsOnly. The flag defaults to
  // whether a name was given, so a name alone sets it.
  ClassName = ReadAttribute(node, "ClassName", "");
  HasClassName = ReadAttribute(node, "HasClassName", !ClassName.empty());
  if ((settings.ReadOptions & roEventActionsOnly) != 0) return;
  if (node.HasAttribute("BlendMode")) {
    HasBlendMode = true;
    BlendMode = node.AttributeAs<std::uint8_t>("BlendMode");
  }
  CacheAsBitmap = ReadAttribute(node, "CacheAsBitmap", false);
  HasBitmapCacheByte = node.HasAttribute("BitmapCache");
  if (HasBitmapCacheByte) BitmapCache = node.AttributeAs<std::uint8_t>("BitmapCache");
  HasVisible = node.HasAttribute("Visible");
  if (HasVisible) Visible = node.AttributeAs<std::uint8_t>("Visible");
  HasBackgroundColor = node.HasAttribute("BackgroundColor");
  if (HasBackgroundColor) BackgroundColor.SetRGBA(ReadRGBAAttr(node, "BackgroundColor"));
  // The same overlap check as in WriteExtraFlags, raised as EConvertError at read time.
  Reserved = ReadKeptAttr(node, TKept::PlaceObject3Reserved);
  if ((Reserved & ~ReservedFlagBits()) != 0)
    throw platform::EConvertError("PlaceObject3 \"Reserved\" " + std::to_string(Reserved) +
                                  " overlaps the defined flags of the second flag byte in SWF " +
                                  std::to_string(SWFVersion));
  const platform::IXMLNode filters = node.ChildNodes().FindNode("Filters");
  if (!filters.IsNull()) GetFilters().ReadFromXML(filters);
  // The filter flag follows the presence of the "Filters" element, so a tag without it ends up
  // with no filter list.
  HasFilterList = !filters.IsNull();
  HasImage = ReadAttribute(node, "HasImage", false);
}

// ---- TSWFRemoveObject, TSWFRemoveObject2 -----------------------------------------------------

void TSWFRemoveObject::AssignFrom(const TBasedSWFObject& source) {
  // Copies the base object state, then CharacterId and Depth.
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFRemoveObject>(source, *this);
  TSWFRemoveObjectFields::operator=(other);
}

// The body is just two words: CharacterId, then Depth.
void TSWFRemoveObject::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Depth = be.ReadWord();
}

void TSWFRemoveObject::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  be.WriteWord(Depth);
}

void TSWFRemoveObject::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", CharacterId);
  node.SetAttribute("Depth", Depth);
}

void TSWFRemoveObject::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  Depth = node.AttributeAs<std::uint16_t>("Depth");
}

void TSWFRemoveObject2::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  // Only Depth is copied; RemoveObject2 has no character ID.
  Depth = AssignSource<TSWFRemoveObject2>(source, *this).Depth;
}

void TSWFRemoveObject2::ReadData(TBitsEngine& be) { Depth = be.ReadWord(); }

void TSWFRemoveObject2::WriteData(TBitsEngine& be) const { be.WriteWord(Depth); }

void TSWFRemoveObject2::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("Depth", Depth);
}

void TSWFRemoveObject2::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Depth = node.AttributeAs<std::uint16_t>("Depth");
}

}  // namespace swf
