// The program's own pictures, drawn in code: the toolbar and status-bar images of the main window
// and the pictures of the About dialog.
#pragma once

#include <QPixmap>

namespace app {

// Indices of the toolbar pictures (24 x 24).
enum TToolbarPicture : int {
  tpOpen = 0,
  tpSave = 1,
  tpSaveAs = 2,
  tpProperties = 3,
  tpEditScene = 4,
  tpFitContent = 5,
  tpOriginalSize = 6,
  tpSoundOn = 7,
  tpMuted = 8,
  tpAbout = 9,
  ToolbarPictureCount = 10
};

// Indices of the status-bar pictures (15 x 15).
enum TStatusPicture : int { spVersion = 0, spSceneSize = 1, spFrames = 2, StatusPictureCount = 3 };

QPixmap ToolbarPicture(int index);
QPixmap StatusPicture(int index);

// The program's icon (96 x 96), its name as a picture (240 x 26) and the player badge (96 x 38).
QPixmap LogoPicture();
QPixmap LogotypePicture();
QPixmap PlayerBadgePicture();

}  // namespace app
