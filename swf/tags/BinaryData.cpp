/*
 * Reads and writes DefineBinaryData: a character id, a reserved word kept as read, and an opaque
 * payload held in the data object's buffer and exchanged with XML through the shared payload
 * helpers.
 */
#include "swf/tags/BinaryData.h"

#include "swf/XMLPayload.h"
#include "swf/XMLValues.h"

#include <vector>

namespace swf {

namespace {

constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineBinaryData>(tagDefineBinaryData, "DefineBinaryData"),
};

}  // namespace

std::span<const TTagClassRow> BinaryDataClasses() { return Rows; }

// ---- TSWFDefineBinaryData --------------------------------------------------------------------

void TSWFDefineBinaryData::AssignFrom(const TBasedSWFObject& source) {
  TSWFDataObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineBinaryData>(source, *this);
  TSWFDefineBinaryDataFields::operator=(other);
}

void TSWFDefineBinaryData::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Reserved = be.ReadDWord();
  // Cleared first so an empty payload leaves no bytes behind from before.
  ClearData();
  const std::size_t payload = be.BytesLeft();
  if (payload > 0) {
    // CheckedCast guards the narrowing to the buffer's int32 size.
    std::uint8_t* target = AllocData(CheckedCast<std::int32_t>(payload, "DefineBinaryData payload"));
    be.ReadBytes(target, payload);
  }
}

void TSWFDefineBinaryData::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  be.WriteDWord(Reserved);
  // The callback writes the payload itself in place of the stored bytes.
  if (OnDataWrite) {
    OnDataWrite(*this, be);
  } else if (DataSize() > 0) {
    be.WriteBytes(Data(), static_cast<std::size_t>(DataSize()));
  }
}

void TSWFDefineBinaryData::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", CharacterId);
  WriteKeptAttr(node, TKept::BinaryDataReserved, Reserved, 0);
  WritePayloadToXML(node, settings, dkNotIdent, DataBytes());
}

void TSWFDefineBinaryData::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  Reserved = ReadKeptAttr<std::uint32_t>(node, TKept::BinaryDataReserved);
  std::vector<std::uint8_t> bytes;
  ReadPayloadFromXML(node, settings, dkNotIdent, bytes);
  // The XML payload replaces the buffer in full.
  SetData(bytes.data(), CheckedCast<std::int32_t>(bytes.size(), "Payload length"));
}

}  // namespace swf
