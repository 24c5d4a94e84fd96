// A numeric edit: the value lives in the text, within limits, with a fixed number of decimals
// and an optional unit; it changes by typing, by the arrows (and the Up and Down keys), by
// dragging on the gauge bar along its bottom, and by holding the drop button, which pops up a
// track bar of 1000 steps.
#pragma once

#include "app/ColorUtils.h"

#include <QLineEdit>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QFrame;
class QSlider;
class QToolButton;

namespace app {

class TBMDSpinEdit;

// The thin bar along the bottom of a spin edit: it shows the value within the gauge range and
// sets it when pressed or dragged.
class TBMDGauge final : public QWidget {
  Q_OBJECT
public:
  explicit TBMDGauge(TBMDSpinEdit* edit);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void MoveTo(int x);

  TBMDSpinEdit* edit_;
  bool captured_ = false;
};

// The frameless tool window that carries the track bar while the drop button is held.
class TPopupForm final : public QWidget {
  Q_OBJECT
public:
  explicit TPopupForm(QWidget* owner);
  QSlider* TrackBar() const { return trackBar_; }
  // The border between the window's edge and the track bar.
  static constexpr int Border = 4;

signals:
  void Shown();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QFrame* panel_;
  QSlider* trackBar_;
};

class TBMDSpinEdit final : public QLineEdit {
  Q_OBJECT
public:
  enum class TTrackBarOrientation { Horizontal, Vertical };

  explicit TBMDSpinEdit(QWidget* parent = nullptr);
  TBMDSpinEdit(const TBMDSpinEdit&) = delete;
  TBMDSpinEdit& operator=(const TBMDSpinEdit&) = delete;

  // The number the text holds. An empty text, or one that is no number, is replaced by the
  // formatted MinValue, which is returned.
  double Value();
  // Writes the value, clamped into the limits, as text.
  void SetValue(double value);
  // The value the text holds without repairing the text: MinValue for a text that is no number.
  double PeekValue() const;
  // Value rounded to the nearest integer, halves to even.
  std::int64_t AsInteger();

  double MinValue() const { return minValue_; }
  void SetMinValue(double value);
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double value);
  double Increment() const { return increment_; }
  void SetIncrement(double value) { increment_ = value; }
  // Decimals shown: -1 for four significant digits, else 0 to 6.
  int Precision() const { return precision_; }
  void SetPrecision(int value);
  const std::string& ValueUnit() const { return valueUnit_; }
  void SetValueUnit(const std::string& value);
  // False: typed keys are ignored and cut and paste refused; the arrows still work.
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool value);
  // Selects the whole text when the control is entered from the keyboard.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }

  double GaugeMinValue() const { return gaugeMinValue_; }
  void SetGaugeMinValue(double value);
  double GaugeMaxValue() const { return gaugeMaxValue_; }
  void SetGaugeMaxValue(double value);
  double GaugeAroundCenter() const { return gaugeAroundCenter_; }
  void SetGaugeAroundCenter(double value);
  // Above 0: values set with the gauge or the track bar are rounded to a multiple of it.
  double IncrementGauge() const { return incrementGauge_; }
  void SetIncrementGauge(double value) { incrementGauge_ = value; }
  TColor GuageBeginColor() const { return gaugeBeginColor_; }
  void SetGuageBeginColor(TColor value);
  TColor GuageEndColor() const { return gaugeEndColor_; }
  void SetGuageEndColor(TColor value);
  int GuageHeight() const { return gaugeHeight_; }
  void SetGuageHeight(int value);
  bool TrackBarEnabled() const { return trackBarEnabled_; }
  void SetTrackBarEnabled(bool value);
  TTrackBarOrientation TrackBarOrientation() const { return orientation_; }
  void SetTrackBarOrientation(TTrackBarOrientation value);
  int TrackBarWidth() const { return trackBarWidth_; }
  // Kept between 50 and 300.
  void SetTrackBarWidth(int value);

  // What leaving the control does: a value outside the limits is written back clamped.
  void Normalize();
  // The upper and the lower arrow.
  void UpClick();
  void DownClick();

  // The gauge's range: its own limits, or MinValue..MaxValue when both are 0.
  double GaugeRangeMin() const;
  double GaugeRangeMax() const;

  // Wide enough to show the widest value of the limits whole beside the arrows; as high as the
  // text, the frame and the gauge need.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  // The text or the value changed (one change of the value may report twice).
  void OnChange();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class TBMDGauge;

  std::optional<double> ReadText() const;
  void Change();
  void LayoutParts();
  void ApplyOrientation();
  int MinimumHeight() const;
  // The width that shows the formatted limits whole.
  int WidthForValues() const;
  void SelectAllUnlessMouseDown();
  bool CharAllowed(QChar c) const;
  void DropButtonDown(QPoint globalPos);
  void DropButtonMove(QPoint globalPos);
  void DropButtonUp();
  void PlacePopupAlongTrack();
  void UpdateTrackBar();

  double minValue_ = 0;
  double maxValue_ = 100;
  double increment_ = 1;
  int precision_ = 2;
  std::string valueUnit_;
  bool editorEnabled_ = true;
  bool autoSelect_ = true;
  double gaugeMinValue_ = 0;
  double gaugeMaxValue_ = 0;
  double gaugeAroundCenter_ = 0;
  double incrementGauge_ = 0;
  TColor gaugeBeginColor_ = clHighlight;
  TColor gaugeEndColor_ = clHighlight;
  int gaugeHeight_ = 4;
  bool trackBarEnabled_ = true;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::Horizontal;
  int trackBarWidth_ = 150;
  // The pop-up's extent across the track.
  int popupThickness_ = 0;
  // Where the drop button was last pressed, in screen coordinates.
  QPoint pressPos_;

  // Child parts; Qt's parent links own them.
  QWidget* panel_;
  QWidget* upDown_;
  QToolButton* upButton_;
  QToolButton* downButton_;
  QToolButton* dropButton_;
  TBMDGauge* gauge_;
  TPopupForm* popup_;
};

}  // namespace app
