// Fuzz target over the reserved bits the placement tags keep (PlaceObject2 and PlaceObject3 with
// their filters and clip actions). The input is
//   UI8 choices: bit 0 PlaceObject3 (else PlaceObject2); bit 1 clip actions kept as raw bytes, as
//                the desktop program reads them (else parsed into actions); bits 2 and 3 the
//                reserved value probed: 0 PlaceObject3's "Reserved", 1 the first clip record's
//                "Reserved", 2 the clip actions' "AllEventsReserved", 3 the "Reserved" of the
//                first blur or convolution filter;
//   UI8 the movie's version; UI32 (little-endian) the value probed; then the tag's body.
// The tag and an End are read in a minimal movie of that version, with the checks of the movie
// target: the model's promises (ModelPromises.h) and the bytes coming to rest. Then, where the tag
// read as its class and holds what is probed, the value goes into its XML element, and into a copy
// of the tag in code: a value that overlaps a defined field, or that the form written cannot hold
// (reserved event bits in the 16-bit flags below SWF 6), must be refused, the element reported as
// dropped and the copy's write raising ERangeError; any other value must be kept, written and read
// back as given.
#include "ModelPromises.h"

#include "support/MovieFixtures.h"
#include "support/MovieSupport.h"
#include "support/MovieXMLWriter.h"

#include "swf/SWFObject.h"
#include "swf/SWFTagFactory.h"
#include "swf/records/ClipActions.h"
#include "swf/records/Filters.h"
#include "swf/tags/Placement.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/XMLNode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

using fuzzcheck::Bytes;
using fuzzcheck::Fail;

enum class TProbe { PlaceReserved, ClipEventReserved, ClipAllEventsReserved, FilterReserved };

struct TInput {
  bool Place3 = false;
  bool RawActions = false;
  TProbe Probe = TProbe::PlaceReserved;
  std::uint8_t Version = 0;
  std::uint32_t Value = 0;
};

std::string Named(const TInput& in) {
  static const char* const names[] = {"PlaceObject3 Reserved", "clip record Reserved", "clip AllEventsReserved",
                                      "filter Reserved"};
  return std::string(names[static_cast<int>(in.Probe)]) + " " + std::to_string(in.Value) + " in SWF " +
         std::to_string(in.Version);
}

// The first blur or convolution filter of a PlaceObject3, by its index in the list.
std::optional<std::size_t> ProbedFilter(const swf::TSWFPlaceObject2& place) {
  const auto* place3 = dynamic_cast<const swf::TSWFPlaceObject3*>(&place);
  if (place3 == nullptr || !place3->HasFilterList || place3->Filters() == nullptr) return std::nullopt;
  const swf::TSWFFilterList& list = *place3->Filters();
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::uint8_t id = list.GetFilter(i).FilterID;
    if (id == swf::filterBlur || id == swf::filterConvolution) return i;
  }
  return std::nullopt;
}

// Does the tag hold what the input probes?
bool Holds(const swf::TSWFPlaceObject2& place, const TInput& in) {
  switch (in.Probe) {
    case TProbe::PlaceReserved: return dynamic_cast<const swf::TSWFPlaceObject3*>(&place) != nullptr;
    case TProbe::ClipEventReserved:
    case TProbe::ClipAllEventsReserved: return place.HasClipActions && place.HasClipActionRecords();
    case TProbe::FilterReserved: return ProbedFilter(place).has_value();
  }
  return false;
}

// The rule the model must keep, stated from the format: may the probed field hold the value?
bool Holdable(const swf::TSWFPlaceObject2& place, const TInput& in) {
  const std::uint32_t v = in.Value;
  switch (in.Probe) {
    case TProbe::PlaceReserved:
      // The second flag byte: bit 7 only; bits 4 and 3 too below SWF 9, where they have no meaning.
      return v <= 0xFF && (v & ~(in.Version >= 9 ? 0x80u : 0x98u)) == 0;
    case TProbe::ClipEventReserved:
      // A record whose flags hold nothing would read as the end of the list.
      if ((place.ClipActions()->Records.at(0)->EventFlags & ~swf::ceReserved) == 0 && v == 0) return false;
      [[fallthrough]];
    case TProbe::ClipAllEventsReserved:
      // The bits above DragOut, which only the 32-bit flags (SWF 6 on) have.
      return (v & ~swf::ceReserved) == 0 && (v == 0 || in.Version >= 6);
    case TProbe::FilterReserved: {
      const auto* place3 = dynamic_cast<const swf::TSWFPlaceObject3*>(&place);
      if (place3->Filters()->GetFilter(*ProbedFilter(place)).FilterID == swf::filterBlur)
        return v < 8;  // the 3 low bits of the passes byte
      return v <= 0xFF && (v & 0x03) == 0;  // the flags byte beside Clamp and PreserveAlpha
    }
  }
  return false;
}

// The probed value as the tag holds it.
std::uint32_t Probed(const swf::TSWFPlaceObject2& place, const TInput& in) {
  switch (in.Probe) {
    case TProbe::PlaceReserved: return dynamic_cast<const swf::TSWFPlaceObject3&>(place).Reserved;
    case TProbe::ClipEventReserved: return place.ClipActions()->Records.at(0)->EventFlags & swf::ceReserved;
    case TProbe::ClipAllEventsReserved: return place.ClipActions()->AllEventFlags & swf::ceReserved;
    case TProbe::FilterReserved: {
      const auto& list = *dynamic_cast<const swf::TSWFPlaceObject3&>(place).Filters();
      const swf::TSWFFilter& filter = list.GetFilter(*ProbedFilter(place));
      if (const auto* blur = dynamic_cast<const swf::TSWFBlurFilter*>(&filter)) return blur->Reserved;
      return dynamic_cast<const swf::TSWFConvolutionFilter&>(filter).Reserved;
    }
  }
  return 0;
}

// Sets the probed value in code; false when the member cannot take it (wider than the member, or
// event bits, which are no reserved value).
bool SetProbed(swf::TSWFPlaceObject2& place, const TInput& in) {
  const std::uint32_t v = in.Value;
  switch (in.Probe) {
    case TProbe::PlaceReserved:
      if (v > 0xFF) return false;
      dynamic_cast<swf::TSWFPlaceObject3&>(place).Reserved = static_cast<std::uint8_t>(v);
      return true;
    case TProbe::ClipEventReserved:
    case TProbe::ClipAllEventsReserved: {
      if ((v & ~swf::ceReserved) != 0) return false;
      swf::TSWFClipActions& actions = place.GetClipActions();
      std::uint32_t& flags = in.Probe == TProbe::ClipEventReserved ? actions.Records.at(0)->EventFlags
                                                                   : actions.AllEventFlags;
      flags = (flags & ~swf::ceReserved) | v;
      return true;
    }
    case TProbe::FilterReserved: {
      if (v > 0xFF) return false;
      swf::TSWFFilter& filter = dynamic_cast<swf::TSWFPlaceObject3&>(place).GetFilters().GetFilter(*ProbedFilter(place));
      if (auto* blur = dynamic_cast<swf::TSWFBlurFilter*>(&filter))
        blur->Reserved = static_cast<std::uint8_t>(v);
      else
        dynamic_cast<swf::TSWFConvolutionFilter&>(filter).Reserved = static_cast<std::uint8_t>(v);
      return true;
    }
  }
  return false;
}

// The element in the tag's element that takes the probed attribute, and the attribute's name.
platform::IXMLNode ProbedElement(const platform::IXMLNode& tagElement, const swf::TSWFPlaceObject2& place,
                                 const TInput& in, std::string& attribute) {
  attribute = "Reserved";
  switch (in.Probe) {
    case TProbe::PlaceReserved: return tagElement;
    case TProbe::ClipEventReserved:
      return tagElement.ChildNodes().FindNode("EventActions").ChildNodes().Item(0);
    case TProbe::ClipAllEventsReserved:
      attribute = "AllEventsReserved";
      return tagElement.ChildNodes().FindNode("EventActions");
    case TProbe::FilterReserved:
      return tagElement.ChildNodes().FindNode("Filters").ChildNodes().Item(static_cast<int>(*ProbedFilter(place)));
  }
  return {};
}

// The tag written, read back as its class in a movie of the version; a fault when it is not.
std::unique_ptr<swf::TSWFStreamReader> ReadBack(swf::TSWFObject& tag, const TInput& in, const std::string& what) {
  Bytes bytes;
  try {
    bytes = testsupport::TagBytes(tag);
  } catch (const std::exception& e) {
    Fail(what + ": a value the field holds is not written: " + e.what());
  }
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(bytes, in.Version), !in.RawActions);
  const swf::TSWFObject* back = reader->TagList.empty() ? nullptr : reader->TagList[0]->TagObject();
  if (back == nullptr || swf::AsByteCodeTag(*back) != nullptr || dynamic_cast<const swf::TSWFPlaceObject2*>(back) == nullptr)
    Fail(what + ": the tag written reads back raw");
  return reader;
}

void CheckKept(swf::TSWFStreamReader& reader, const TInput& in, const std::string& what) {
  const auto& place = dynamic_cast<const swf::TSWFPlaceObject2&>(*reader.TagList[0]->TagObject());
  if (!Holds(place, in)) Fail(what + ": the tag read back no longer holds the probed field");
  if (Probed(place, in) != in.Value)
    Fail(what + ": read back as " + std::to_string(Probed(place, in)));
}

// The value in the tag's XML element: refused (the element dropped) or kept.
void ProbeXML(swf::TSWFStreamReader& movie, const swf::TSWFPlaceObject2& place, const TInput& in, bool holdable) {
  const std::string what = Named(in) + " set through XML";
  movie.Settings.ExternalKinds = {};
  movie.Settings.StartWrite();
  platform::TXMLDocument doc;
  swftest::WriteMovieXML(movie, doc);
  std::string attribute;
  const platform::IXMLNode element = ProbedElement(doc.DocumentElement().ChildNodes().Item(0), place, in, attribute);
  if (element.IsNull()) Fail(what + ": the element of the probed field is not in the XML form");
  element.SetAttribute(attribute, in.Value);
  platform::TXMLDocument loaded;
  loaded.LoadFromXML(doc.SaveToXML());
  swf::TSWFStreamReader back;
  back.Settings.BaseFolder = "/nonexistent/quillon-fuzz";
  std::string dropped;
  int droppedFirst = 0;
  back.OnXMLError = [&](swf::TBasedSWFStream&, const swf::TBasedSWFStream::TXMLNodeError& error) {
    dropped += "\n  element " + std::to_string(error.Index) + ": " + error.Reason;
    droppedFirst += error.Index == 0 ? 1 : 0;
  };
  back.LoadFromXML(loaded, true);
  if (!holdable) {
    if (droppedFirst == 0) Fail(what + ": the value cannot stand in its field, and the element was read");
    return;
  }
  if (!dropped.empty()) Fail(what + ": a value the field holds drops elements:" + dropped);
  const auto* loadedPlace = back.TagList.empty() ? nullptr
                                                 : dynamic_cast<swf::TSWFPlaceObject2*>(back.TagList[0]->TagObject());
  if (loadedPlace == nullptr) Fail(what + ": the element does not read as a placement");
  if (!Holds(*loadedPlace, in) || Probed(*loadedPlace, in) != in.Value) Fail(what + ": not read as given");
  auto reader = ReadBack(*back.TagList[0]->TagObject(), in, what);
  CheckKept(*reader, in, what + ", written and read back");
}

// The value set in code on a copy of the tag: refused by the writer, or written and read back.
void ProbeWriter(const swf::TSWFObject& tag, const TInput& in, bool holdable) {
  const std::string what = Named(in) + " set in code";
  std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag.TagID);
  copy->Assign(tag);
  auto& place = dynamic_cast<swf::TSWFPlaceObject2&>(*copy);
  if (!SetProbed(place, in)) return;
  if (!holdable) {
    try {
      static_cast<void>(testsupport::TagBytes(*copy));
    } catch (const platform::ERangeError&) {
      return;
    }
    Fail(what + ": the value cannot stand in its field, and the writer wrote it");
  }
  auto reader = ReadBack(*copy, in, what);
  CheckKept(*reader, in, what + ", written and read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6 || size - 6 > 0x7FFFFFFF) return 0;
  TInput in;
  in.Place3 = (data[0] & 0x01) != 0;
  in.RawActions = (data[0] & 0x02) != 0;
  in.Probe = static_cast<TProbe>(data[0] >> 2 & 0x03);
  in.Version = data[1];
  in.Value = static_cast<std::uint32_t>(data[2]) | static_cast<std::uint32_t>(data[3]) << 8 |
             static_cast<std::uint32_t>(data[4]) << 16 | static_cast<std::uint32_t>(data[5]) << 24;
  const Bytes body(data + 6, data + size);
  const std::uint16_t code = in.Place3 ? swf::tagPlaceObject3 : swf::tagPlaceObject2;
  const Bytes bytes = swftest::MovieOfTags(swftest::Tag(code, body, body.size() >= 63), in.Version);

  platform::TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  std::unique_ptr<swf::TSWFStreamReader> movie;
  Bytes movieBody;
  try {
    stream.SetPosition(0);
    movie = std::make_unique<swf::TSWFStreamReader>(stream);
    movieBody = movie->GetBodyStream().Bytes();
    movie->ReadTags(true, !in.RawActions);
  } catch (const platform::Exception& e) {
    Fail(std::string("the minimal movie around the tag does not read: ") + e.what());
  }
  const Bytes first = fuzzcheck::CheckAndSave(*movie, movieBody);
  fuzzcheck::CheckComesToRest(first, 3, "the movie of the placement");

  const swf::TSWFObject* tag = movie->TagList.empty() ? nullptr : movie->TagList[0]->TagObject();
  const auto* place = tag == nullptr ? nullptr : dynamic_cast<const swf::TSWFPlaceObject2*>(tag);
  if (place == nullptr || !Holds(*place, in)) return 0;
  const bool holdable = Holdable(*place, in);
  try {
    ProbeXML(*movie, *place, in, holdable);
    ProbeWriter(*tag, in, holdable);
  } catch (const std::exception& e) {
    Fail(Named(in) + ": " + e.what());
  }
  return 0;
}
