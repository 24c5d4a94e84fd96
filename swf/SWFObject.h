// The contract shared by every tag of the object model (TBasedSWFObject, TSWFObject and its tag
// header), the payload base TSWFDataObject and the raw tag TSWFByteCodeTag. The tag classes live
// in their families' files under swf/tags/ and are registered in SWFTagRegistry.
//
// How readers and writers use a tag:
// - Readers create tags only through CreateTagObject, then set the context fields some classes
//   carry (the movie's version, whether actions are parsed, ...), set BodySize to the length from
//   the tag header and call ReadBody with an engine bounded to exactly the tag's body: a read past
//   it raises EReadError. ReadBody runs ReadData, and the bytes of the body that ReadData leaves
//   become the tag's ExtraBytes: a tag is kept raw only when its ReadData raises.
// - WriteToStream writes the whole tag: it runs StoreComputedFields, then WriteTag, which runs
//   WriteData, appends ExtraBytes, then writes the tag header with the body's length in front of
//   the body (the body is written behind room for its header when the output is an engine's own
//   vector, else on an engine of its own, so WriteData uses positions only as distances from
//   where it started). WriteData must leave its engine byte-aligned (it flushes where its
//   layout pads); bits it leaves pending raise the write error. The writers (WriteTag,
//   WriteData, WriteToXML and the writers of the records) are const: the fields that writing
//   changes are stored by StoreComputedFields alone, before the write.
// - The XML form: WriteToXML gets an element that the caller has already added and named
//   (TagElementName: "tag" and the decimal OriginalCode for a raw tag, else the tag's name) and
//   fills in its attributes and children; ReadFromXML gets the tag's own element. Both get the
//   movie's XML settings, which say which data goes to external files and where those lie.
#pragma once

#include "swf/AssignSource.h"
#include "swf/BitsEngine.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace platform {
class IXMLNode;
}

namespace swf {

class TXMLReadWriteSettings;

// Tag codes that the walk and the classes of this layer need to know.
inline constexpr std::uint16_t tagEnd = 0;
inline constexpr std::uint16_t tagShowFrame = 1;
inline constexpr std::uint16_t tagSetBackgroundColor = 9;
inline constexpr std::uint16_t tagDefineBitsLossless = 20;
inline constexpr std::uint16_t tagPlaceObject2 = 26;
inline constexpr std::uint16_t tagDefineSprite = 39;
inline constexpr std::uint16_t tagFileAttributes = 69;
inline constexpr std::uint16_t tagDefineBinaryData = 87;
// The internal code of a raw tag.
inline constexpr std::uint16_t tagErrorTag = 240;

// The largest tag code a tag header can hold (10 bits).
inline constexpr std::uint16_t MaxTagCode = 0x3FF;
// A body length of this value or more needs the long (6-byte) tag header.
inline constexpr std::int32_t LongTagLength = 63;

// Root of the tags, actions and records that read and write themselves.
class TBasedSWFObject : public TSmallObject {
public:
  TBasedSWFObject() = default;
  TBasedSWFObject(const TBasedSWFObject&) = delete;
  TBasedSWFObject& operator=(const TBasedSWFObject&) = delete;
  virtual ~TBasedSWFObject() = default;

  // Deep copy from an object of the same class (EConvertError for any other class), through
  // AssignFrom. Assigned to itself, an object stays as it is: nothing is copied, nothing raised.
  void Assign(const TBasedSWFObject& source) {
    if (&source != this) AssignFrom(source);
  }
  // 0 for tags; other kinds of object return their own level.
  virtual std::uint8_t ObjectLevel() const = 0;
  // The lowest SWF version in which the object can appear.
  virtual std::uint8_t MinVersion() const { return 1; }
  // Writes the object in the file form: the one write entry that may change the object, through
  // the step that stores what the format computes on writing.
  virtual void WriteToStream(TBitsEngine& be) = 0;
  // Reads the object's XML element; does nothing here. A required attribute that is missing, or
  // a value that does not convert, raises (EVariantError, EConvertError) and ends the element.
  virtual void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings);

protected:
  // The copy of Assign, never called with the object itself: each class copies its own fields
  // after its base class's.
  virtual void AssignFrom(const TBasedSWFObject& source) = 0;
};

// An object copies from one of its own class or of a class derived from it; the message names
// the classes ("swf::TSWFDefineSprite").
template <>
struct TAssignFamily<TBasedSWFObject> {
  static constexpr std::string_view Noun = "an object";
  static std::string TypeName(const TBasedSWFObject& object);
  static bool Accepts(const TBasedSWFObject&, const TBasedSWFObject&) { return true; }
};

// The form of a tag header: the rule's (for a tag made new), or the short or long form the tag
// was read with.
enum class THeaderForm : std::uint8_t { Rule, Short, Long };

// The values every tag has, which Assign copies in one step.
struct TSWFObjectFields {
  // Length of the body in bytes: set by the reader before ReadData, and by WriteTag. A record
  // of the last read or write (as a sprite's sub-tag places are), not a field the writers
  // choose from, so the const writers keep it up to date.
  mutable std::int32_t BodySize = 0;
  // The header form the tag was read with; Rule for a tag made new. Kept on writing while the
  // body fits it (a short header holds at most 62 bytes), so a tag read back unchanged gives the
  // bytes of the file.
  THeaderForm HeaderForm = THeaderForm::Rule;
  // Bytes of the body after those the class reads (after a sprite's first End, after the last
  // field of a record list, a body given to End or ShowFrame), kept as read and written back
  // after what WriteData writes, so the tag stays its class and its bytes stay as read. Through
  // XML as the tag element's "ExtraBytes" (hexadecimal), written only when there are any.
  std::vector<std::uint8_t> ExtraBytes;
};

// A tag: its code and body length, and the tag header that WriteToStream writes.
class TSWFObject : public TBasedSWFObject, public TSWFObjectFields {
public:
  // The tag code, set by each class's constructor (240 for a raw tag).
  std::uint16_t TagID = 0;

  std::uint8_t ObjectLevel() const override { return 0; }
  // The body; BodySize holds its length and be is bounded to it.
  virtual void ReadData(TBitsEngine& be);
  // The body as the readers read it, from an engine bounded to it: ReadData, then the bytes it
  // left become ExtraBytes (none when it read them all). Exceptions of ReadData pass on.
  void ReadBody(TBitsEngine& be);
  // The whole tag. End (0) and ShowFrame (1) never call WriteData: they are the header word
  // alone, BodySize left as it was, or, with ExtraBytes, the header and those bytes, BodySize
  // their count. Every other tag: WriteData on a fresh engine, ExtraBytes, the header
  // (UseLongHeader), then the body; BodySize becomes the body's length. ERangeError for a code
  // above 1023 or a body of 2 GiB or more; EWriteError, naming the tag's class and code and the
  // number of bits, when WriteData leaves bits pending (RequireNoPendingBits): nothing is written
  // then, and no bit is dropped.
  // StoreComputedFields, then WriteTag: the entry of every write of a tag in the file form.
  void WriteToStream(TBitsEngine& be) override;
  // The whole tag as WriteToStream describes it, the same bytes whether or not the store step
  // has run: the tag changes nothing but BodySize.
  virtual void WriteTag(TBitsEngine& be) const;
  // Stores the few fields that the format computes from the object when it is written, so that
  // the writers after it change nothing: the writers write those computed values whether or not
  // this ran, and this stores them back. The write entries run it first: WriteToStream (so the
  // movie's RebuildBody and every tag written alone), and the check of a body read with bytes
  // left over (ReadTagBody). The XML form stores nothing. Nothing here; the classes that store:
  // - StartSound, StartSound2 (and the entries of DefineButtonSound): HasEnvelope := HasEnvelope
  //   and an envelope with points (or the empty one it was read with);
  // - PlaceObject2, PlaceObject3: with clip actions, SWFVersion raised to their layout's version;
  // - DefineShape..DefineShape4: the colour form of each style (HasAlpha; a LINESTYLE's colour;
  //   a LINESTYLE2's fill RGBA) and, in each style-change record, the widths in force
  //   (FillBits, LineBits; after new styles the new ones), the form (HasAlpha, LineStyle2), the
  //   new style arrays made when missing, and an index flag that 0 bits cannot hold cleared;
  // - DefineMorphShape, DefineMorphShape2: the same for the records of both edge lists;
  // - DefineShape4, DefineMorphShape2: UsesNonScalingStrokes, UsesScalingStrokes from the line
  //   styles (unless they give what they gave when the tag was read);
  // - DefineFont, DefineFont2, DefineFont3: the same for each glyph's records; DefineFont2 and 3
  //   also a glyph's first record made to name fill style 1, and WideOffsets;
  // - DefineText, DefineText2: each text record's HasAlpha := the tag's;
  // - DefineEditText: HasFontClass := true with a FontClass;
  // - DefineButton2: each button record's colour transform (made when absent, HasColorTransform);
  // - Protect, EnableDebugger, EnableDebugger2: Hash := a new MD5Crypt of Password, when set;
  // - DefineSprite: the store step of each sub-tag.
  // Besides these, writing renews records of the write itself, not choices of the model:
  // BodySize and a sprite's sub-tag places. The positions the actions' branches and markers work
  // out travel in the write context of their action list, not in the actions.
  virtual void StoreComputedFields() {}
  // Whether a body of `length` bytes under `code` gets the long header: the form the tag was read
  // with while it fits; else long for 63 bytes or more and for the codes that always take it.
  bool UseLongHeader(std::uint16_t code, std::int32_t length) const;
  virtual void WriteData(TBitsEngine& be) const;
  // Writes the tag into its element (added and named by the caller); does nothing here.
  virtual void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const;

  // BodySize plus the short header, or plus the long one when the body has 63 bytes or more
  // (the long header forced for codes 19, 20, 36 and 60 is not counted).
  std::int32_t GetFullSize() const;

protected:
  explicit TSWFObject(std::uint16_t tagID) : TagID(tagID) {}

  // Copies BodySize, HeaderForm and ExtraBytes; every tag class extends it to copy all its fields
  // deeply.
  void AssignFrom(const TBasedSWFObject& source) override;

private:
  // WriteData, the check that it left no bits pending, then ExtraBytes.
  void WriteWholeBody(TBitsEngine& be) const;
  // WriteTag into an engine's own vector at its end: the body straight behind its header, with
  // `expected` bytes of room made for it.
  void WriteTagInPlace(TBitsEngine& be, std::size_t expected) const;
};

// A tag as the write errors name it: "tag 60 (DefineVideoStream)" (the name of a code the model
// knows).
std::string TagForMessage(std::uint16_t code);
// Where a tag's body, written by its WriteData, ends (WriteTag, and every other write of a body
// alone): EWriteError through RequireNoPendingBits, naming the tag's class and code and the
// number of bits, when WriteData left bits pending.
inline void RequireWholeBody(const TBitsEngine& be, const TSWFObject& tag) {
  RequireNoPendingBits(be, typeid(tag), [&tag] { return "the body of " + TagForMessage(tag.TagID); });
}

// True for the codes whose tags are always written with the long header (unless read short).
bool AlwaysLongHeader(std::uint16_t code);
// Writes a tag header: UI16 code << 6 + length, or code << 6 + 63 and a UI32 length when longForm.
// ERangeError for a code above 1023, a negative length, or a short form with a length above 62.
void WriteTagHeader(TBitsEngine& be, std::uint16_t code, std::int32_t length, bool longForm);

// Where a tag that WriteToStream has just written lies: its body length and header form.
struct TWrittenTag {
  std::int32_t Length = 0;
  bool LongHeader = false;
};
// Works out the length and header form of `tag` from the number of bytes its WriteToStream wrote.
TWrittenTag DescribeWrittenTag(const TSWFObject& tag, std::int64_t written);

// A tag that keeps a block of payload bytes. The payload is either owned by the object
// (SelfDestroy true: copied in, or allocated with AllocData) or a view of bytes that the caller
// keeps alive for as long as the object uses them (SetDataRef; SelfDestroy false).
class TSWFDataObject : public TSWFObject {
public:
  // Called by the tags that support it to write the payload instead of Data.
  using TDataWriteEvent = std::function<void(const TSWFDataObject& sender, TBitsEngine& be)>;
  TDataWriteEvent OnDataWrite;

  const std::uint8_t* Data() const { return data_; }
  std::int32_t DataSize() const { return dataSize_; }
  std::span<const std::uint8_t> DataBytes() const {
    return {data_, static_cast<std::size_t>(dataSize_)};
  }
  bool SelfDestroy() const { return selfDestroy_; }

  // A copy of `size` bytes becomes the payload, owned by the object.
  void SetData(const void* data, std::int32_t size);
  // An owned payload of `size` bytes whose contents the caller fills in.
  std::uint8_t* AllocData(std::int32_t size);
  // The caller's bytes become the payload without a copy; the object does not own them.
  void SetDataRef(const std::uint8_t* data, std::int32_t size);
  void ClearData();

protected:
  explicit TSWFDataObject(std::uint16_t tagID) : TSWFObject(tagID) {}

private:
  std::unique_ptr<std::uint8_t[]> owned_;
  const std::uint8_t* data_ = nullptr;
  std::int32_t dataSize_ = 0;
  bool selfDestroy_ = true;

protected:
  // BodySize; then, when the source has OnDataWrite, only the callback; else, when the source has
  // a payload, a copy of it that this object owns; a source without payload leaves this object's
  // payload as it was.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a raw tag, which Assign copies in one step.
struct TSWFByteCodeTagFields {
  // The tag code of the file.
  std::uint16_t OriginalCode = 0;
  // Why the tag is raw.
  std::string Message;
};

// The raw tag: every tag without a class of its own, and every tag whose reading failed. It is
// written back under its own code with its bytes unchanged. It has no subclasses, so that
// AsByteCodeTag can test a tag's exact type.
class TSWFByteCodeTag final : public TSWFDataObject, public TSWFByteCodeTagFields {
public:
  TSWFByteCodeTag() : TSWFDataObject(tagErrorTag) {}

  // The payload: the next BodySize bytes.
  void ReadData(TBitsEngine& be) override;
  // The header (under OriginalCode, in the form it was read with while that fits), the payload
  // bytes and ExtraBytes (which only the XML form can give a raw tag), for every code, End and
  // ShowFrame included: the bytes of the file come back unchanged. BodySize becomes their length.
  void WriteTag(TBitsEngine& be) const override;
  void WriteData(TBitsEngine& be) const override;
  // The payload as the element's hexadecimal text; when the settings keep "notident" data in
  // external files, a non-empty payload goes to a file of its own instead, named by NextFileName
  // with "_" and the decimal OriginalCode before the extension ("notident0_100.dat"), and the
  // element's "File" names it.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The payload from the file that "File" names (empty when that file does not exist), else from
  // the element's hexadecimal text. OriginalCode is not read: the caller takes it from the
  // element's name.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, HeaderForm, ExtraBytes, the payload as TSWFDataObject copies it, OriginalCode and
  // Message.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The tag as a raw tag, or nullptr when it is of another class: a test of its exact type, which
// costs a comparison where a cast through the class tree walks the tag's bases.
inline const TSWFByteCodeTag* AsByteCodeTag(const TSWFObject& tag) {
  return typeid(tag) == typeid(TSWFByteCodeTag) ? static_cast<const TSWFByteCodeTag*>(&tag) : nullptr;
}

// A raw tag holding a copy of `length` bytes at `body`, with the header form it was read with.
std::unique_ptr<TSWFByteCodeTag> MakeRawTag(std::uint16_t originalCode, const std::uint8_t* body,
                                            std::int32_t length, THeaderForm form,
                                            std::string message);

// The tag code an object is written under: OriginalCode for a raw tag, else TagID.
std::uint16_t WrittenTagCode(const TSWFObject& tag);
// True for a tag written under code 0, an End in any header form: it closes a sprite.
bool IsEndTag(const TSWFObject& tag);

// The "LongHeader" attribute of a tag's element, written only when the tag keeps a header form
// that the rule would not give it: "true" for a long header on a body of at most 62 bytes under a
// code that is not always long, "false" for a short header under a code that always takes the
// long one. Reading it sets HeaderForm (Rule when absent).
void WriteHeaderFormAttr(const platform::IXMLNode& node, const TSWFObject& tag);
void ReadHeaderFormAttr(const platform::IXMLNode& node, TSWFObject& tag);

// The "ExtraBytes" attribute of a tag's element: the tag's ExtraBytes in hexadecimal, written only
// when it has any. Reading it sets ExtraBytes (none when absent); EConvertError for a text that
// is not pairs of hexadecimal digits.
void WriteExtraBytesAttr(const platform::IXMLNode& node, const TSWFObject& tag);
void ReadExtraBytesAttr(const platform::IXMLNode& node, TSWFObject& tag);

}  // namespace swf
