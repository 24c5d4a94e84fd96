# The player bundled as the resource PlayerCode: one exact version of the npm package, the
# SHA-512 of its tarball as published (checked before anything of it is used), and the one
# WebAssembly build that goes into the bundle (the one its loader picks on engines with the
# WebAssembly extensions, which the web engine we host has). A new version changes all three.
set(QUILLON_PLAYER_PACKAGE "@ruffle-rs/ruffle")
set(QUILLON_PLAYER_VERSION "0.6.0")
set(QUILLON_PLAYER_SHA512
  "3f65f5cc310d06888bb766633dcb14cda0f1a11edf545d9ed54fdb8bb85b2004048e4ca4c658d2a06f0081bcb01ef9555732fd639b4864c46a0f0226df58e03c")
set(QUILLON_PLAYER_WASM "826bb0938097485a2c9d.wasm")
