// What the player control's page shows, read by a script on the page, and the user's mouse and
// keyboard on the player, sent through the web view as real input: the player's own menu and its
// Volume panel, for the control's tests and the main window's.
#pragma once

#include "app/player/FlashPlayerControl.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace playertest {

// The limit of every wait here: the page answers within milliseconds on an idle machine, and
// within seconds on a loaded one.
inline constexpr int kPageWait = testsupport::LoadedMachineWaitMs;

inline QWebEngineView* PlayerView(app::TFlashPlayerControl& control) {
  return control.findChild<QWebEngineView*>();
}

// The widget of the view that takes the mouse and the keyboard.
inline QWidget* PlayerInput(app::TFlashPlayerControl& control) {
  QWebEngineView* view = PlayerView(control);
  return view != nullptr ? view->focusProxy() : nullptr;
}

// The result of a script run on the page; an invalid value when the page did not answer.
inline QVariant PageScript(app::TFlashPlayerControl& control, const QString& script) {
  QWebEngineView* view = PlayerView(control);
  if (view == nullptr) return {};
  bool answered = false;
  QVariant value;
  view->page()->runJavaScript(script, [&](const QVariant& result) {
    value = result;
    answered = true;
  });
  if (!QTest::qWaitFor([&] { return answered; }, kPageWait)) return {};
  return value;
}

// The state of the player's own Volume panel, as it shows it: "muted" (its mute box), "level"
// (its slider, 0..100), "text" (the percentage beside it), "icon" (the speaker shown:
// volume-mute, volume-min, volume-mid or volume-max), "open" (the panel is shown); and "volume",
// the player's own volume (0..1). Empty while there is no player element.
inline QVariantMap VolumePanel(app::TFlashPlayerControl& control) {
  return PageScript(control, QStringLiteral(R"JS((function () {
    const player = document.querySelector("#stage > *");
    const root = player && player.shadowRoot;
    const mute = root && root.getElementById("mute-checkbox");
    if (!mute) return {};
    const icons = ["volume-mute", "volume-min", "volume-mid", "volume-max"].filter(function (id) {
      return root.getElementById(id).style.display !== "none";
    });
    return {muted: mute.checked, level: root.getElementById("volume-slider").valueAsNumber,
            text: root.getElementById("volume-slider-text").textContent, icon: icons.join(" "),
            open: !root.getElementById("volume-controls-modal").classList.contains("hidden"),
            volume: player.ruffle().volume};
  })())JS"))
      .toMap();
}

// Where an element of the player's shadow tree lies in the view: the first of the elements the
// selector names that is displayed. An empty rectangle when there is none.
inline QRect PlayerElementRect(app::TFlashPlayerControl& control, const QString& selector) {
  const QVariantList box =
      PageScript(control, QStringLiteral(R"JS((function (selector) {
        const player = document.querySelector("#stage > *");
        const root = player && player.shadowRoot;
        if (!root) return [];
        for (const element of root.querySelectorAll(selector)) {
          const r = element.getBoundingClientRect();
          if (r.width > 0 && r.height > 0) return [r.left, r.top, r.width, r.height];
        }
        return [];
      })(...%1))JS")
                                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))))
          .toList();
  if (box.size() != 4) return {};
  return QRect(qRound(box[0].toDouble()), qRound(box[1].toDouble()), qRound(box[2].toDouble()),
               qRound(box[3].toDouble()));
}

// A click of the mouse where an element of the player's shadow tree is shown; false when none is.
inline bool ClickPlayerElement(app::TFlashPlayerControl& control, const QString& selector) {
  const QRect box = PlayerElementRect(control, selector);
  if (box.isEmpty() || PlayerInput(control) == nullptr) return false;
  QTest::mouseClick(PlayerInput(control), Qt::LeftButton, {}, box.center());
  return true;
}

// The user's right click on the middle of the player; true once the player's menu is open.
inline bool RightClickPlayer(app::TFlashPlayerControl& control) {
  QWidget* input = PlayerInput(control);
  if (input == nullptr) return false;
  QTest::mouseClick(input, Qt::RightButton, {}, input->rect().center());
  return QTest::qWaitFor([&] { return control.ContextMenuOpen(); }, kPageWait);
}

// Opens the player's menu from the page, as a right click would, where no right click can reach
// the player (a modal dialog is open); true once the menu is open.
inline bool ShowPlayerMenu(app::TFlashPlayerControl& control) {
  PageScript(control, QStringLiteral(R"JS((function () {
    const player = document.querySelector("#stage > *");
    const box = player.getBoundingClientRect();
    player.dispatchEvent(new MouseEvent("contextmenu", {bubbles: true, cancelable: true, composed: true,
        button: 2, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2}));
  })())JS"));
  return QTest::qWaitFor([&] { return control.ContextMenuOpen(); }, kPageWait);
}

// The user's Esc on the player.
inline void PressEscape(app::TFlashPlayerControl& control) {
  if (QWidget* input = PlayerInput(control)) QTest::keyClick(input, Qt::Key_Escape);
}

inline bool WaitForMenuClosed(app::TFlashPlayerControl& control) {
  return QTest::qWaitFor([&] { return !control.ContextMenuOpen(); }, kPageWait);
}

// Opens the player's Volume panel as the user does: a right click, then "Volume Controls".
inline bool OpenVolumePanel(app::TFlashPlayerControl& control) {
  if (!RightClickPlayer(control)) return false;
  if (!ClickPlayerElement(control, QStringLiteral("#context-menu li[data-text=\"Volume Controls\"]"))) return false;
  return QTest::qWaitFor([&] { return VolumePanel(control).value(QStringLiteral("open")).toBool(); }, kPageWait);
}

// The user's click on the panel's speaker, which mutes the player or turns the sound on again.
inline bool ClickPanelSpeaker(app::TFlashPlayerControl& control) {
  return ClickPlayerElement(control, QStringLiteral("#volume-controls label[for=\"mute-checkbox\"]"));
}

}  // namespace playertest
