// The web page that runs the player inside the control's web view.
#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// The URL scheme, host and paths through which the control serves everything the page needs from
// memory: the page itself, the player module's files and the movie.
inline constexpr char kPlayerScheme[] = "quillon";
inline constexpr char kPlayerHost[] = "local";
inline constexpr char kPagePath[] = "/index.html";
inline constexpr char kModulePath[] = "/player/";  // + a file of the module
inline constexpr char kMoviePath[] = "/movie/";    // + the load's number + ".swf"

// The page. It loads the player's loader from the module path and offers the control one object,
// quillonHost, with load(generation, url, config), play(), pause(), setVolume(fraction) and
// closeMenu() (closes the player's own menu; Esc and every load close it too). It
// reports to the control through console messages that start with `token` followed by one JSON
// object whose "event" is one of:
//   ready     {version}                    the loader runs; the player's own version text
//   loading   {gen}                        the player is given the load; it fetches that load's
//                                          movie and no earlier one's
//   metadata  {gen, width, height, frameRate, frames, swfVersion, backgroundColor}
//   frame     {gen}                        the load's first frame has been drawn
//   error     {gen, message}               the load failed, or the loader did not start (gen -1)
//   volume    {value}                      the player's volume (0..1) after a change
//   panel     {muted, level}               the user changed the volume in the player's own
//                                          Volume panel: its mute box and its level (0..100)
//   menu      {open}                       the player's own menu opened (true) or closed
//   playing   {gen, value}                 the movie runs (true) or stands (false)
// The token is chosen by the control for each page, so nothing a movie prints can pass for it.
// `moduleFile` names the module's WebAssembly build (a file below the module path), which the
// page then fetches and compiles at once instead of when the loader asks for it; a name of
// anything but letters, digits, ".", "-" and "_" ending ".wasm", or none, leaves that to the loader.
QByteArray PlayerPageHtml(const QString& token, const QString& moduleFile = {});

}  // namespace app
