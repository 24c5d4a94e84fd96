// DefineBinaryData: a character holding a block of arbitrary bytes.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"

#include <cstdint>
#include <span>

namespace swf {

// The values of a DefineBinaryData, which Assign copies in one step.
struct TSWFDefineBinaryDataFields {
  std::uint16_t CharacterId = 0;
  // The reserved field, kept as read (0 in a tag made new) so the body comes back unchanged.
  std::uint32_t Reserved = 0;
};

// DefineBinaryData (87): UI16 CharacterId, UI32 reserved, then the payload to the end of the body.
class TSWFDefineBinaryData : public TSWFDataObject, public TSWFDefineBinaryDataFields {
public:
  TSWFDefineBinaryData() : TSWFDataObject(tagDefineBinaryData) {}

  // CharacterId, Reserved, then the rest of the body as the payload (EReadError for a body of
  // fewer than 6 bytes).
  void ReadData(TBitsEngine& be) override;
  // CharacterId, Reserved, then OnDataWrite when it is assigned, else the payload.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "Reserved" when it is not 0, then the payload as a raw tag writes it, an external file
  // being named by NextFileName alone.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required), "Reserved" (0 when absent), then the payload as a raw tag reads it.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> BinaryDataClasses();

}  // namespace swf
