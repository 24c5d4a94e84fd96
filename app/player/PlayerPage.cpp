/*
 * Builds the page that the player's web view runs: one literal with two placeholders. Its scripts
 * send the player's fetches of "quillon:" URLs through XMLHttpRequest and can compile the named
 * WebAssembly build before the loader asks for it. They count canvas and WebGL draw calls to tell
 * when a first frame is on the screen, and set the loader's configuration before the loader runs.
 * The host object then gives the player one load at a time, with the latest waiting load next, and
 * drives play, pause, volume, the menu and the Volume panel. It reports each event as a console
 * line: the token followed by JSON with an "event" field.
 */
#include "PlayerPage.h"

#include <QRegularExpression>

namespace app {

namespace {

// @TOKEN@ is replaced by the control's token and @MODULE@ by the name of the module's WebAssembly
// build; the module path is the scheme's, kept in step with PlayerPage.h by hand because the page
// is one literal text.
constexpr char kPage[] = R"PAGE(<!doctype html>
<html><head><meta charset="utf-8">
<style>
html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; background: #fff; }
#stage { position: absolute; left: 0; top: 0; right: 0; bottom: 0; }
#stage > * { display: block; width: 100%; height: 100%; }
</style>
<script>
"use strict";
const quillonToken = "@TOKEN@";
function quillonSend(event, data) {
  console.log(quillonToken + JSON.stringify(Object.assign({event: event}, data || {})));
}

// This web engine refuses fetch() on the page's own scheme but serves XMLHttpRequest there, so
// the player's fetches of its own files and of the movie go through XMLHttpRequest. Every other
// fetch goes on as asked (and the control refuses it, as it refuses all network access).
// The bytes come as a blob: they stay in the engine's blob store and stream from there into the
// response, where an array buffer would be copied into the page whole, and then once more into
// the response (more than half a second for the player's WebAssembly build).
//
// The player's WebAssembly build, when the control names it, is requested and compiled from the
// page's first moment, while the loader script is still being read and run; the loader's
// instantiation is then given the module compiled meanwhile, and its own request for the build
// gets an empty answer once that module is there (nothing would read the bytes again). Should
// that compilation fail, the loader's request gets the bytes and its instantiation runs on them,
// as without the head start, and fails or succeeds as it would have.
(function () {
  function request(url) {
    return new Promise(function (resolve, reject) {
      const request = new XMLHttpRequest();
      request.open("GET", url);
      request.responseType = "blob";
      request.onload = function () {
        resolve({status: request.status || 200,
                 type: request.getResponseHeader("Content-Type") || "application/octet-stream",
                 body: request.response});
      };
      request.onerror = function () { reject(new TypeError("Failed to fetch " + url)); };
      request.send();
    });
  }
  function response(reply) {
    return new Response(reply.body, {status: reply.status, headers: {"Content-Type": reply.type}});
  }

  const moduleFile = "@MODULE@";
  const early = moduleFile && typeof WebAssembly.compileStreaming === "function" &&
                typeof WebAssembly.instantiateStreaming === "function" ? {
    url: "quillon://local/player/" + moduleFile,
    compiled: null,
    asked: false,  // the loader has asked for the build
    used: false    // and has been given the module compiled from it
  } : null;
  if (early) {
    early.compiled = request(early.url).then(function (reply) {
      return WebAssembly.compileStreaming(response(reply));
    });
    early.compiled.catch(function () {});  // the loader's own instantiation reports a failure
  }

  const engineFetch = window.fetch.bind(window);
  window.fetch = function (input, init) {
    const url = input instanceof Request ? input.url : String(input);
    if (!url.startsWith("quillon:")) return engineFetch(input, init);
    if (early && !early.asked && url === early.url) {
      early.asked = true;
      return early.compiled.then(function () {
        return new Response(new Uint8Array(0), {status: 200, headers: {"Content-Type": "application/wasm"}});
      }, function () {
        return request(url).then(response);
      });
    }
    return request(url).then(response);
  };

  if (!early) return;
  const engineInstantiateStreaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function (source, imports) {
    if (!early.asked || early.used) return engineInstantiateStreaming.call(WebAssembly, source, imports);
    early.used = true;
    return early.compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        return {module: module, instance: instance};
      });
    }, function () {
      return engineInstantiateStreaming.call(WebAssembly, source, imports);
    });
  };
})();

// The player's "loaded" events come before anything is drawn; counting draw calls on the canvas
// and WebGL contexts tells when the first frame is really on the screen.
window.quillonDraws = 0;
(function () {
  function count(proto, names) {
    if (!proto) return;
    for (const name of names) {
      const original = proto[name];
      if (typeof original !== "function") continue;
      proto[name] = function () { window.quillonDraws++; return original.apply(this, arguments); };
    }
  }
  count(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype,
        ["fillRect", "fill", "drawImage", "putImageData"]);
  count(window.WebGLRenderingContext && WebGLRenderingContext.prototype,
        ["drawArrays", "drawElements"]);
  count(window.WebGL2RenderingContext && WebGL2RenderingContext.prototype,
        ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced"]);
})();

// Esc closes the player's own menu, as it closes any menu. The listener is the page's first one,
// on the window in the capturing phase: it sees the key before the player does, and an Esc that
// closes the menu goes no further (the movie does not get it).
window.addEventListener("keydown", function (event) {
  if (event.key !== "Escape" || !window.quillonHost || !window.quillonHost.menuOpen()) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  window.quillonHost.closeMenu();
}, true);

window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "quillon://local/player/",
  polyfills: false,
  autoplay: "on",
  splashScreen: false,
  unmuteOverlay: "hidden",
  letterbox: "off",
  warnOnUnsupportedContent: false,
  showSwfDownload: false,
  openUrlMode: "deny",
  allowNetworking: "internal",
  allowScriptAccess: false,
  logLevel: "error"
};
</script>
<script src="quillon://local/player/ruffle.js"></script>
</head><body><div id="stage"></div>
<script>
"use strict";
window.quillonHost = {
  player: null,
  gen: 0,           // the latest load the control asked for
  playerGen: 0,     // the load the player element was last given: its events are that load's
  framedGen: 0,
  loading: false,   // the player has a load that has not yet settled
  waiting: null,    // the latest load asked for meanwhile, given to the player once it has
  settle: null,     // settles the load the player has: its movie is there, or the player failed
  startPaused: false,
  volume: 1,
  panel: null,      // the mute box and the volume slider of the player's own Volume panel
  applying: false,  // the host is setting the panel: its events are not the user's
  menuShown: false,

  // The player element; a new one after a failure, since a failed player takes no more loads.
  element() {
    if (this.player && !this.player.quillonFailed) return this.player;
    if (this.player) this.player.remove();
    const player = window.RufflePlayer.newest().createPlayer();
    document.getElementById("stage").appendChild(player);
    const host = this;
    this.player = player;
    this.noteMenu(false);
    this.watchMenu(player);
    this.watchPanel(player);
    this.setPanel();  // before the load: the player starts the movie at the panel's volume
    player.addEventListener("loadedmetadata", function () {
      const m = player.ruffle().metadata || {};
      host.applyVolume();
      quillonSend("metadata", {gen: host.playerGen, width: m.width, height: m.height,
                               frameRate: m.frameRate, frames: m.numFrames,
                               swfVersion: m.swfVersion, backgroundColor: m.backgroundColor});
    });
    player.addEventListener("loadeddata", function () {
      host.awaitFirstFrame(host.playerGen);
      host.settled();
    });
    // A failure shows the player's error panel in its shadow tree: report it once.
    new MutationObserver(function () {
      if (player.quillonFailed || !player.shadowRoot) return;
      const panic = player.shadowRoot.getElementById("panic");
      if (!panic) return;
      player.quillonFailed = true;
      const body = player.shadowRoot.getElementById("panic-body");
      quillonSend("error", {gen: host.playerGen,
                            message: (body ? body.textContent : panic.textContent).trim()});
      host.settled();
    }).observe(player.shadowRoot || player, {childList: true, subtree: true});
    return player;
  },

  // The player's menu is open while its overlay is shown; the control is told of each change.
  menuOverlay() {
    const root = this.player && this.player.shadowRoot;
    return root ? root.getElementById("context-menu-overlay") : null;
  },

  menuOpen() {
    const overlay = this.menuOverlay();
    return !!overlay && !overlay.classList.contains("hidden");
  },

  noteMenu(open) {
    if (open === this.menuShown) return;
    this.menuShown = open;
    quillonSend("menu", {open: open});
  },

  watchMenu(player) {
    const overlay = this.menuOverlay();
    if (!overlay) return;
    const host = this;
    new MutationObserver(function () {
      if (player === host.player) host.noteMenu(host.menuOpen());
    }).observe(overlay, {attributes: true, attributeFilter: ["class"]});
  },

  // The player closes its menu on the next click on the page, the way a click beside it does;
  // should that leave it open, its overlay is hidden.
  closeMenu() {
    if (!this.menuOpen()) return;
    document.documentElement.click();
    const overlay = this.menuOverlay();
    if (overlay) overlay.classList.add("hidden");
  },

  // The player's Volume panel keeps a mute box and a volume level of its own, which its own
  // handlers give to the player; the player's volume property goes around them, so that the
  // panel would show a volume the player does not play at. The host therefore sets the volume
  // through the panel: 0 checks the mute box (the level stays as it was), any other volume
  // clears it and sets the level. A change the user makes in the panel is reported as "panel".
  watchPanel(player) {
    const root = player.shadowRoot;
    const mute = root && root.getElementById("mute-checkbox");
    const slider = root && root.getElementById("volume-slider");
    this.panel = mute && slider ? {mute: mute, slider: slider} : null;
    if (!this.panel) return;
    const host = this;
    function changed() {
      if (host.applying || player !== host.player) return;
      const level = Math.round(slider.valueAsNumber);
      host.volume = mute.checked ? 0 : level / 100;
      quillonSend("panel", {muted: mute.checked, level: level});
      host.reportVolume();
    }
    mute.addEventListener("change", changed);
    slider.addEventListener("input", changed);
  },

  // Draws in two separate animation frames (the first may come before the canvas has its final
  // size), then one frame more so that the drawing is composited; five seconds at most for a
  // movie that draws nothing.
  awaitFirstFrame(gen) {
    const host = this;
    const start = performance.now();
    let seen = window.quillonDraws, framesWithDraws = 0;
    function check() {
      if (gen !== host.gen) return;
      if (window.quillonDraws !== seen) { seen = window.quillonDraws; framesWithDraws++; }
      if (framesWithDraws < 2 && performance.now() - start < 5000) {
        requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(function () {
        if (gen !== host.gen) return;
        host.framedGen = gen;
        if (host.startPaused) host.pause();
        quillonSend("frame", {gen: gen});
      });
    }
    requestAnimationFrame(check);
  },

  // The player makes a new instance for each load, asynchronously, and fetches the movie into
  // it; whatever that fetch brings reaches the player element itself, not the instance it was
  // made for. Loads given to it in quick succession therefore get mixed up: an instance made for
  // one load takes another's movie, and the answer to the fetch of a load given before (its
  // movie, or an error once the control serves only a newer one) reaches the player after the
  // next load, so that it reports that movie, or shows its error panel and destroys the instance
  // of the newest load, whose movie is then never drawn. So the player is given one load at a
  // time, the next only once the one before has settled (its movie has arrived, or the player
  // failed): a load asked for meanwhile waits, a newer one takes its place, and the latest one
  // is given to the player next. The last load wins.
  load(gen, url, config) {
    this.gen = gen;
    this.closeMenu();  // a menu of the movie shown before
    // A paused start still runs the movie up to its first drawn frame: a player paused before
    // its first tick shows nothing.
    this.startPaused = config.autoplay === "off";
    this.waiting = {gen: gen, options: Object.assign({}, config, {url: url, autoplay: "on"})};
    if (!this.loading) this.giveLoads();
  },

  async giveLoads() {
    this.loading = true;
    try {
      while (this.waiting) {
        const next = this.waiting;
        this.waiting = null;
        // The player destroys the instance of the load before as it takes this one: from here on
        // its events are this load's. The control keeps the movies of the loads after it.
        this.playerGen = next.gen;
        quillonSend("loading", {gen: next.gen});
        const host = this;
        const settled = new Promise(function (resolve) { host.settle = resolve; });
        try {
          await this.element().ruffle().load(next.options);
          // A movie that neither arrives nor fails holds the loads after it back no longer.
          window.setTimeout(this.settle, 10000);
          await settled;
        } catch (e) {
          if (next.gen === this.gen) quillonSend("error", {gen: next.gen, message: String(e)});
        }
        this.settle = null;
      }
    } finally {
      this.loading = false;
    }
  },

  settled() {
    if (this.settle) this.settle();
  },

  // Before the first frame is drawn, play and pause only decide how the movie goes on from it.
  play() {
    this.startPaused = false;
    if (this.framedGen !== this.gen || !this.player || this.player.quillonFailed) return;
    this.player.ruffle().resume();
    quillonSend("playing", {gen: this.gen, value: this.player.ruffle().isPlaying});
  },

  pause() {
    this.startPaused = true;
    if (this.framedGen !== this.gen || !this.player || this.player.quillonFailed) return;
    this.player.ruffle().suspend();
    // The player offers a play button over a paused movie; the control has its own commands.
    const button = this.player.shadowRoot && this.player.shadowRoot.getElementById("play-button");
    if (button) button.style.display = "none";
    quillonSend("playing", {gen: this.gen, value: this.player.ruffle().isPlaying});
  },

  setVolume(fraction) {
    this.volume = fraction;
    this.applyVolume();
  },

  // Set through the panel, whose state the player also starts each movie with; reported again
  // after each load, when the player plays at it.
  applyVolume() {
    if (!this.player || this.player.quillonFailed) return;
    this.setPanel();
    this.player.ruffle().volume = this.volume;
    this.reportVolume();
  },

  setPanel() {
    const panel = this.panel;
    if (panel) {
      const muted = this.volume <= 0;
      this.applying = true;
      try {
        // Cleared before the level is set: a checked box keeps the slider disabled.
        if (panel.mute.checked !== muted) {
          panel.mute.checked = muted;
          panel.mute.dispatchEvent(new Event("change"));
        }
        const level = String(Math.round(this.volume * 100));
        if (!muted && panel.slider.value !== level) {
          panel.slider.value = level;
          panel.slider.dispatchEvent(new Event("input"));
        }
      } finally {
        this.applying = false;
      }
    }
  },

  reportVolume() {
    if (this.player && !this.player.quillonFailed) quillonSend("volume", {value: this.player.ruffle().volume});
  }
};

if (window.RufflePlayer && typeof window.RufflePlayer.newest === "function" &&
    window.RufflePlayer.newest()) {
  quillonSend("ready", {version: String(window.RufflePlayer.newest().version || "")});
} else {
  quillonSend("error", {gen: -1, message: "The player module's loader did not start."});
}
</script></body></html>
)PAGE";

}  // namespace

// The token is placed, unchanged, inside a double-quoted script string, and every message the page
// logs starts with it, so the control can tell the page's reports from other console lines. The
// module name must match the whole pattern: "core.wasm" passes, while "dir/core.wasm" or
// "core.wasm.map" do not. A name that fails is left empty, and the page then gives no head start:
// the loader fetches and instantiates the build itself.
QByteArray PlayerPageHtml(const QString& token, const QString& moduleFile) {
  // The name goes into a script's string literal and a URL as it stands: one of letters, digits,
  // dots, dashes and underscores needs no quoting in either; any other is not named.
  static const QRegularExpression plain(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+\\.wasm")));
  // The literal is copied up to its terminating NUL into a new array on each call, because replace
  // edits the array in place. The pattern is compiled once for all calls.
  QByteArray page(kPage);
  // Inside the page, "@TOKEN@" and "@MODULE@" each appear once, in the constants quillonToken and
  // moduleFile. replace would change every occurrence.
  page.replace("@TOKEN@", token.toUtf8());
  // An empty name makes moduleFile falsy on the page, so early is null. Only the fetch rerouting
  // stays in place, and WebAssembly.instantiateStreaming is left as the engine has it.
  page.replace("@MODULE@", plain.match(moduleFile).hasMatch() ? moduleFile.toUtf8() : QByteArray());
  // The result is the page as UTF-8 bytes.
  return page;
}

}  // namespace app
