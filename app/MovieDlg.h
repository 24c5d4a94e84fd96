// The movie dialog: the frame rectangle in pixels, the frame rate, the version and the
// compression of the current movie, for the main window's header edit.
#pragma once

#include "app/DialogForm.h"
#include "common/SWFMedia.h"

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace app {

class TBMDSpinEdit;

class TMovieDialog final : public TDialogForm {
  Q_OBJECT
public:
  // Fills the controls from a copy of the document's movie info; the dialog centres over
  // `parent` and keeps no reference to `document`.
  explicit TMovieDialog(const common::TSWFData& document, QWidget* parent = nullptr);
  TMovieDialog(const TMovieDialog&) = delete;
  TMovieDialog& operator=(const TMovieDialog&) = delete;

  // Shows the dialog modally; True exactly when it was closed with OK.
  bool Execute();

  // What the header edit writes after OK. A field the user left as it was shown gives back the
  // movie's own value, so untouched twips and fractions of a frame are kept exactly.
  // The frame rectangle in twips, each minimum the smaller of its pair.
  common::TMovieRect FrameRect();
  // Frames per second.
  double FrameRate();
  // The version of the selected item.
  std::uint8_t SelectedVersion() const;
  // 1 "Yes", 2 "No", anything else "Auto".
  int CompressionIndex() const;

  QPushButton* btnOk;
  QPushButton* btnCancel;
  QTabWidget* PageControl1;
  QWidget* tsGeneral;
  QWidget* tsClip;
  QGroupBox* gbCompression;
  QComboBox* cbCompression;
  QGroupBox* gbVersion;
  QComboBox* cbVersion;
  QGroupBox* gbPosition;
  TBMDSpinEdit* edtX;
  QLabel* lblPosx;
  TBMDSpinEdit* edtY;
  QLabel* lblPosPx;
  QGroupBox* gbSize;
  TBMDSpinEdit* edtWidth;
  QLabel* lblSizex;
  TBMDSpinEdit* edtHeight;
  QLabel* lblSizePx;
  QGroupBox* gbFrameRate;
  TBMDSpinEdit* edtFps;
  QToolButton* btn12fps;
  QToolButton* btn16fps;
  QToolButton* btn24fps;
  QToolButton* btn35fps;
  QLabel* lblFps;

public slots:
  // Confirming first does what leaving each numeric field would: its value is clamped into the
  // field's range.
  void accept() override;
  // Rebuilds the compression list for the selected version.
  void cbVersionChange();
  // Greys the preset button of the current frame rate.
  void edtFpsChange();
  // Sets the frame rate of the clicked preset button.
  void SetFps();

private:
  // The movie's own values and what the fields showed for them when the dialog was filled.
  common::TMovieInfo info_;
  std::int64_t shownX_ = 0;
  std::int64_t shownY_ = 0;
  std::int64_t shownWidth_ = 0;
  std::int64_t shownHeight_ = 0;
  double shownFps_ = 0;
};

}  // namespace app
