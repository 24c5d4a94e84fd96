// The volume that a volume movie sets.
//
// The desktop program turns its sound on and off by loading a small movie into player layer 1
// whose script calls setVolume on a new Sound object (the resource SetVolume, with the volume
// patched in). The hosted player cannot load a movie into a second layer, so the control reads
// the volume out of the movie's script and gives it to the player instead.
#pragma once

#include <cstdint>
#include <span>

namespace app {

// The argument of the last Sound.setVolume call that the movie's DoAction scripts make, followed
// through the constant pool, pushes, variables and locals as the player would run them; rounded
// to a whole number and kept within 0..100 (the player's volume cannot amplify). Reads "FWS" and
// "CWS" movies. Raises EFlashPlayerError for bytes that are no movie, a movie cut short and a
// movie that sets no volume. A script part it does not follow ends that script's reading.
int ReadMovieVolume(std::span<const std::uint8_t> movie);

}  // namespace app
