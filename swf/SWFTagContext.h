// The context that readers hand to tags before they read their bodies: the movie's version,
// whether actions and byte code are parsed, and the compression of the last sound stream head.
// One table, shared by the tag list reader and the sprite reader, says which class gets what.
#pragma once

#include "swf/SWFObject.h"

#include <cstdint>

namespace swf {

struct TTagReadContext {
  // The movie's SWF version.
  std::uint8_t Version = 5;
  // Actions (and AS3 byte code) are parsed into objects rather than kept as bytes.
  bool ParseActions = false;
  // The StreamSoundCompression of the last SoundStreamHead(2) read; 0 before any.
  std::uint8_t StreamSoundCompression = 0;
};

// Where a tag is read: at the top level of a movie or inside a sprite.
enum class TTagScope : std::uint8_t { Movie, Sprite };

// Sets the context fields of a tag that is about to read its body, by its code and scope.
void SetTagContext(TSWFObject& tag, const TTagReadContext& context, TTagScope scope);

// Sets the version field of a tag that is about to read its XML element: at the top level of a
// movie every class whose layout depends on the version, inside a sprite the placement tags only.
// (Nothing else is context for XML: there are no bytes of actions to parse.)
void SetXMLTagContext(TSWFObject& tag, std::uint8_t version, TTagScope scope);

// Takes from a tag that has just been read what later tags need (a sound stream head's
// compression for the stream blocks that follow it).
void NoteTagRead(const TSWFObject& tag, TTagReadContext& context);

}  // namespace swf
