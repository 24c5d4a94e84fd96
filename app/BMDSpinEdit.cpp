/*
 * Implements a numeric line edit whose value exists only as its text. Reading parses the text
 * without the unit, using the locale's decimal separator; writing clamps the value into the limits
 * and formats it back. The edit carries three kinds of children: a panel on the right holding the
 * up and down arrows and the drop button, a gauge bar along the bottom, and a frameless pop-up
 * holding a slider. LayoutParts places them from spinedit::Layout. The gauge, the arrows, the keys
 * and the slider all change the value through SetValue, which repaints the gauge, moves the slider
 * and emits OnChange. The drop button's mouse events pass through eventFilter: a press places and
 * shows the pop-up, Shown shifts it so the thumb sits under the pointer, moves set the value and
 * the release hides it.
 */
#include "app/BMDSpinEdit.h"

#include "app/NumberText.h"
#include "platform/Locale.h"
#include "app/SpinEditMath.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace app {
namespace {

// The colour goes through ColorToRGB before being split, the same conversion used for the
// constants such as clWindowFrame and clBtnFace painted below.
QColor ToQColor(TColor color) {
  TRGBBytes c = SplitRGB(ColorToRGB(color));
  return QColor(c.Red, c.Green, c.Blue);
}

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The groove and the handle of a slider as its style lays them out.
struct SliderParts {
  QRect groove;
  QRect handle;
};

// Fills a style option from the slider's current state so that subControlRect returns the same
// groove and handle rectangles the style paints.
SliderParts SliderGeometry(const QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider->orientation();
  option.maximum = slider->maximum();
  option.minimum = slider->minimum();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  // upsideDown reads the direction that initFrom took from the widget, before the next line
  // overrides it.
  option.upsideDown = slider->orientation() == Qt::Horizontal
                          ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider->invertedAppearance();
  option.direction = Qt::LeftToRight;
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  QStyle* style = slider->style();
  return {style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider),
          style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)};
}

// Reads the application-wide button state, not the state of any one widget.
bool LeftButtonDown() { return (QApplication::mouseButtons() & Qt::LeftButton) != 0; }

}  // namespace

// --- TBMDGauge ---------------------------------------------------------------------------------

TBMDGauge::TBMDGauge(TBMDSpinEdit* edit) : QWidget(edit), edit_(edit) {
  setObjectName(QStringLiteral("gauge"));
  setCursor(Qt::ArrowCursor);
  // The whole bar is painted every time: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Fills the background, draws the value bar from GaugeBar in a colour chosen by GaugeColor between
// the begin and end colours, draws the centre line when it is set, and finishes with a one-pixel
// frame. The bar and the line keep one pixel clear at the top and bottom for that frame.
void TBMDGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), edit_->palette().color(QPalette::Base));
  spinedit::TRange range{edit_->GaugeRangeMin(), edit_->GaugeRangeMax()};
  double value = edit_->PeekValue();
  double centre = edit_->GaugeAroundCenter();
  spinedit::TGaugeBar bar = spinedit::GaugeBar(value, range, centre, width());
  if (bar.Visible) {
    TColor colour = spinedit::GaugeColor(value, range, centre, ColorToRGB(edit_->GuageBeginColor()),
                                         ColorToRGB(edit_->GuageEndColor()));
    painter.fillRect(QRect(bar.From, 1, bar.To - bar.From, height() - 2), ToQColor(colour));
  }
  // A negative CentreLine means there is no centre line to draw.
  if (bar.CentreLine >= 0) {
    painter.setPen(ToQColor(clWindowFrame));
    painter.drawLine(bar.CentreLine, 1, bar.CentreLine, height() - 2);
  }
  painter.setPen(ToQColor(clBtnFace));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TBMDGauge::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The press grabs the mouse until the release.
  captured_ = true;
  MoveTo(event->position().toPoint().x());
  // Focus moves to the edit and its selection is cleared, so a drag does not leave highlighted
  // text behind.
  edit_->setFocus(Qt::MouseFocusReason);
  edit_->deselect();
}

void TBMDGauge::mouseMoveEvent(QMouseEvent* event) {
  if (captured_) MoveTo(event->position().toPoint().x());
}

void TBMDGauge::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !captured_) return;
  MoveTo(event->position().toPoint().x());
  captured_ = false;
  // The final position is applied before the grab ends; with AutoSelect on, the whole text is then
  // selected.
  if (edit_->AutoSelect()) edit_->selectAll();
}

// Maps a pixel column to a value within the gauge range, rounded to IncrementGauge when that is
// set.
void TBMDGauge::MoveTo(int x) {
  spinedit::TRange range{edit_->GaugeRangeMin(), edit_->GaugeRangeMax()};
  // When GaugeValueAt returns no value, the value stays as it is but the bar is still repainted.
  if (auto value = spinedit::GaugeValueAt(x, width(), range, edit_->IncrementGauge())) {
    edit_->SetValue(*value);
  }
  update();
}

// --- TPopupForm --------------------------------------------------------------------------------

TPopupForm::TPopupForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("popup"));
  // Together with the window flags, this keeps focus on the edit while the pop-up is shown.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  panel_ = new QFrame(this);
  panel_->setFrameShape(QFrame::Panel);
  panel_->setFrameShadow(QFrame::Raised);
  panel_->setLineWidth(Border);
  layout->addWidget(panel_);
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  trackBar_ = new QSlider(Qt::Horizontal, panel_);
  trackBar_->setObjectName(QStringLiteral("trackBar"));
  // A range of 0 to 1000 with ticks every 50 gives 20 tick intervals.
  trackBar_->setRange(0, 1000);
  trackBar_->setTickInterval(50);
  trackBar_->setTickPosition(QSlider::TicksAbove);
  trackBar_->setFocusPolicy(Qt::NoFocus);
  panelLayout->addWidget(trackBar_);
}

// Shown is emitted after the base show, so a slot reading the slider's geometry sees the shown
// window.
void TPopupForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit Shown();
}

// --- TBMDSpinEdit ------------------------------------------------------------------------------

TBMDSpinEdit::TBMDSpinEdit(QWidget* parent) : QLineEdit(parent) {
  // The panel sits on the right inside the edit's frame and holds the arrows and the drop button.
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("panel"));
  panel_->setAutoFillBackground(true);
  panel_->setBackgroundRole(QPalette::Button);
  panel_->setCursor(Qt::ArrowCursor);

  upDown_ = new QWidget(panel_);
  upDown_->setObjectName(QStringLiteral("upDown"));
  auto* arrows = new QVBoxLayout(upDown_);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  // Auto-repeat makes a held arrow click repeatedly. NoFocus keeps focus in the text. The Ignored
  // size policy lets the layout split the height equally between the two arrows.
  auto makeArrow = [this, arrows](const char* name, Qt::ArrowType type) {
    auto* button = new QToolButton(upDown_);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(type);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    arrows->addWidget(button);
    return button;
  };
  upButton_ = makeArrow("btnUp", Qt::UpArrow);
  downButton_ = makeArrow("btnDown", Qt::DownArrow);
  connect(upButton_, &QToolButton::clicked, this, &TBMDSpinEdit::UpClick);
  connect(downButton_, &QToolButton::clicked, this, &TBMDSpinEdit::DownClick);

  dropButton_ = new QToolButton(panel_);
  dropButton_->setObjectName(QStringLiteral("btnDrop"));
  dropButton_->setFocusPolicy(Qt::NoFocus);
  // The drop button has no clicked slot; its press, move and release are handled in eventFilter.
  dropButton_->installEventFilter(this);

  gauge_ = new TBMDGauge(this);

  popup_ = new TPopupForm(this);
  // The slider's hinted height plus the border on both sides. Example: a hint of 20 gives 28.
  popupThickness_ = popup_->TrackBar()->sizeHint().height() + 2 * TPopupForm::Border;
  connect(popup_, &TPopupForm::Shown, this, &TBMDSpinEdit::PlacePopupAlongTrack);

  // textChanged also fires on setText, so every programmatic write passes through Change as well.
  connect(this, &QLineEdit::textChanged, this, &TBMDSpinEdit::Change);

  // ApplyOrientation needs popup_ and dropButton_, so it runs only after both exist.
  ApplyOrientation();
  setMinimumHeight(MinimumHeight());
  // The text is still empty here, so the Value call inside SetValue first writes the formatted
  // MinValue.
  SetValue(0);
  increment_ = 1;
}

// An empty text gives no value. Otherwise the unit is removed and the rest parsed with the
// locale's decimal separator, and the parser's result is returned as it is.
std::optional<double> TBMDSpinEdit::ReadText() const {
  std::string current = text().toStdString();
  if (current.empty()) return std::nullopt;
  return spinedit::ParseValue(spinedit::RemoveUnit(current, valueUnit_), platform::DecimalSeparator());
}

double TBMDSpinEdit::PeekValue() const { return ReadText().value_or(minValue_); }

// Unlike PeekValue, this repairs an empty or unparsable text by writing MinValue into it.
double TBMDSpinEdit::Value() {
  if (auto value = ReadText()) return *value;
  setText(ToQString(
      spinedit::FormatValue(minValue_, precision_, valueUnit_, platform::DecimalSeparator())));
  return minValue_;
}

// Value runs first so that a broken text is repaired and the old value known before the new one is
// written.
void TBMDSpinEdit::SetValue(double value) {
  double current = Value();
  QString next = ToQString(spinedit::FormatValue(spinedit::ClampValue(value, minValue_, maxValue_),
                                                 precision_, valueUnit_, platform::DecimalSeparator()));
  // Writing only a different text avoids a needless textChanged and the call to Change it would
  // bring.
  if (next != text()) setText(next);
  // The comparison uses the requested value, not the clamped one. Example: a current value of 5
  // set to 7 repaints, moves the slider and emits.
  if (value != current) {
    gauge_->update();
    UpdateTrackBar();
    emit OnChange();
  }
}

std::int64_t TBMDSpinEdit::AsInteger() { return spinedit::RoundToInt64(Value()); }

// The current value is written again so that it is clamped into the new limits. The size hint
// depends on the limits, so the geometry is refreshed.
void TBMDSpinEdit::SetMinValue(double value) {
  if (value == minValue_) return;
  minValue_ = value;
  SetValue(Value());
  gauge_->update();
  updateGeometry();
}

void TBMDSpinEdit::SetMaxValue(double value) {
  if (value == maxValue_) return;
  maxValue_ = value;
  SetValue(Value());
  gauge_->update();
  updateGeometry();
}

void TBMDSpinEdit::SetPrecision(int value) {
  value = spinedit::NormalisePrecision(value);
  if (value == precision_) return;
  // The value is read under the old precision before the text is rewritten under the new one.
  double current = Value();
  precision_ = value;
  SetValue(current);
  updateGeometry();
}

void TBMDSpinEdit::SetValueUnit(const std::string& value) {
  if (value == valueUnit_) return;
  // The current value is read with the old unit and written with the new one.
  double current = Value();
  valueUnit_ = value;
  SetValue(current);
  updateGeometry();
}

void TBMDSpinEdit::SetEditorEnabled(bool value) {
  editorEnabled_ = value;
  // With editing off, drag-and-drop into the text is refused as well.
  setAcceptDrops(value);
}

void TBMDSpinEdit::SetGaugeMinValue(double value) {
  gaugeMinValue_ = value;
  gauge_->update();
}

void TBMDSpinEdit::SetGaugeMaxValue(double value) {
  gaugeMaxValue_ = value;
  gauge_->update();
}

void TBMDSpinEdit::SetGaugeAroundCenter(double value) {
  gaugeAroundCenter_ = value;
  gauge_->update();
}

void TBMDSpinEdit::SetGuageBeginColor(TColor value) {
  gaugeBeginColor_ = value;
  gauge_->update();
}

void TBMDSpinEdit::SetGuageEndColor(TColor value) {
  gaugeEndColor_ = value;
  gauge_->update();
}

void TBMDSpinEdit::SetGuageHeight(int value) {
  // Negative heights count as 0, which hides the gauge.
  value = std::max(value, 0);
  if (value == gaugeHeight_) return;
  gaugeHeight_ = value;
  setMinimumHeight(MinimumHeight());
  // Without a bar the control gives back the two pixels of the bar's frame.
  if (value == 0) resize(width(), std::max(height() - 2, minimumHeight()));
  LayoutParts();
  updateGeometry();
}

void TBMDSpinEdit::SetTrackBarEnabled(bool value) {
  if (value == trackBarEnabled_) return;
  trackBarEnabled_ = value;
  // Hiding the drop button alone is not enough; LayoutParts gives its space back.
  dropButton_->setVisible(value);
  LayoutParts();
  updateGeometry();
}

void TBMDSpinEdit::SetTrackBarOrientation(TTrackBarOrientation value) {
  if (value == orientation_) return;
  orientation_ = value;
  ApplyOrientation();
}

void TBMDSpinEdit::SetTrackBarWidth(int value) {
  // Example: 400 becomes 300 and 20 becomes 50.
  trackBarWidth_ = std::clamp(value, 50, 300);
  ApplyOrientation();
}

// GaugeRange falls back to MinValue..MaxValue when the gauge's own limits are both 0.
double TBMDSpinEdit::GaugeRangeMin() const {
  return spinedit::GaugeRange(gaugeMinValue_, gaugeMaxValue_, minValue_, maxValue_).Min;
}

double TBMDSpinEdit::GaugeRangeMax() const {
  return spinedit::GaugeRange(gaugeMinValue_, gaugeMaxValue_, minValue_, maxValue_).Max;
}

void TBMDSpinEdit::Normalize() {
  double value = Value();
  double clamped = spinedit::ClampValue(value, minValue_, maxValue_);
  // Only a value outside the limits is rewritten, so a text already in range keeps its exact form.
  if (clamped != value) SetValue(clamped);
}

void TBMDSpinEdit::UpClick() {
  // Only the up arrow takes focus; both arrows step through StepUp or StepDown within the limits.
  setFocus(Qt::OtherFocusReason);
  SetValue(spinedit::StepUp(Value(), minValue_, maxValue_, increment_));
  SelectAllUnlessMouseDown();
  gauge_->update();
}

void TBMDSpinEdit::DownClick() {
  SetValue(spinedit::StepDown(Value(), minValue_, maxValue_, increment_));
  SelectAllUnlessMouseDown();
  gauge_->update();
}

// Skipped while the left button is held, so a click can still place the caret.
void TBMDSpinEdit::SelectAllUnlessMouseDown() {
  if (autoSelect_ && !LeftButtonDown()) selectAll();
}

void TBMDSpinEdit::Change() {
  // With a unit set, once the part before the unit ends in a digit, the text is rewritten so the
  // unit follows the number again. On the second pass through Change, which that setText triggers,
  // the text already matches and SetValue writes nothing.
  if (!valueUnit_.empty()) {
    std::string body = spinedit::RemoveUnit(text().toStdString(), valueUnit_);
    if (!body.empty() && body.back() >= '0' && body.back() <= '9') {
      // Rewriting the value puts the unit back behind the number; the caret stays where it was.
      int caret = cursorPosition();
      SetValue(Value());
      setCursorPosition(caret);
    }
  }
  gauge_->update();
  emit OnChange();
}

// Characters below '!' (the control characters and space) always pass, so keys such as Backspace
// go through; otherwise only digits, signs and the separator's characters are allowed.
bool TBMDSpinEdit::CharAllowed(QChar c) const {
  if (c.unicode() < '!') return true;
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
         c == QLatin1Char('+') || QString::fromStdString(platform::DecimalSeparator()).contains(c);
}

void TBMDSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up) {
    UpClick();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Down) {
    DownClick();
    event->accept();
    return;
  }
  // The arrow keys above still work with editing off.
  if (!editorEnabled_) {
    // The dialog's own keys still reach the dialog; everything else is dropped.
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        event->ignore();
        break;
      default:
        event->accept();
        break;
    }
    return;
  }
  // Characters typed as such (not shortcuts such as Ctrl+V) must belong to a number.
  const QString typed = event->text();
  const bool shortcut =
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  // Example: typing "a" is swallowed, but Ctrl+A reaches the line edit because it counts as a
  // shortcut.
  if (!shortcut && !typed.isEmpty() &&
      !std::all_of(typed.begin(), typed.end(), [this](QChar c) { return CharAllowed(c); })) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TBMDSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  // Text committed by an input method is checked like typed keys, and with editing off it is
  // dropped whole.
  if (!editorEnabled_ || !std::all_of(committed.begin(), committed.end(),
                                      [this](QChar c) { return CharAllowed(c); })) {
    event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

void TBMDSpinEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Keyboard entry selects the text; a mouse click keeps the caret where it lands.
  SelectAllUnlessMouseDown();
}

void TBMDSpinEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Leaving the control writes a value outside the limits back clamped.
  Normalize();
}

void TBMDSpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  LayoutParts();
}

void TBMDSpinEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // The minimum height and the parts depend on the font's height, so both are recomputed.
  if (event->type() == QEvent::FontChange) {
    setMinimumHeight(MinimumHeight());
    LayoutParts();
    updateGeometry();
  }
}

void TBMDSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  // With editing off, the standard actions that change the text are disabled by their Qt object
  // names; copy and select-all stay available.
  if (!editorEnabled_) {
    for (QAction* action : menu->actions()) {
      const QString name = action->objectName();
      if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste") ||
          name == QLatin1String("edit-delete") || name == QLatin1String("edit-undo") ||
          name == QLatin1String("edit-redo")) {
        action->setEnabled(false);
      }
    }
  }
  // exec blocks until the menu closes; the unique_ptr then deletes the menu.
  menu->exec(event->globalPos());
}

void TBMDSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection: a paste like any other.
  if (event->button() == Qt::MiddleButton && !editorEnabled_) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

// Every press, move and release on the drop button is consumed so that the tool button never
// handles them. Only the left button acts, and a double-click counts as a press.
bool TBMDSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dropButton_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) DropButtonDown(mouse->globalPosition().toPoint());
        return true;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (popup_->isVisible()) DropButtonMove(mouse->globalPosition().toPoint());
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) DropButtonUp();
        return true;
      }
      default:
        break;
    }
  }
  return QLineEdit::eventFilter(watched, event);
}

void TBMDSpinEdit::DropButtonDown(QPoint globalPos) {
  pressPos_ = globalPos;
  QPoint buttonTopLeft = dropButton_->mapToGlobal(QPoint(0, 0));
  // Horizontally the pop-up starts at the button's left edge; vertically it starts at the button's
  // right edge. Either way its top is at the button's bottom.
  int left = orientation_ == TTrackBarOrientation::Horizontal ? buttonTopLeft.x()
                                                              : buttonTopLeft.x() + dropButton_->width();
  popup_->move(left, buttonTopLeft.y() + dropButton_->height());
  // The slider takes the current value before it is shown, so PlacePopupAlongTrack reads the thumb
  // where it belongs.
  UpdateTrackBar();
  setFocus(Qt::MouseFocusReason);
  deselect();
  dropButton_->setDown(true);
  popup_->show();
}

void TBMDSpinEdit::PlacePopupAlongTrack() {
  QSlider* track = popup_->TrackBar();
  // The handle centre is mapped into the pop-up's coordinates.
  QPoint thumbCentre = track->mapTo(popup_, SliderGeometry(track).handle.center());
  if (orientation_ == TTrackBarOrientation::Horizontal) {
    // Shifts the pop-up along the track so the thumb sits under the press point. Example: a press
    // at screen x 500 with the thumb at x 60 in the pop-up puts the pop-up at x 440.
    popup_->move(pressPos_.x() - thumbCentre.x(), popup_->y());
  } else {
    popup_->move(popup_->x(), pressPos_.y() - thumbCentre.y());
  }
}

void TBMDSpinEdit::DropButtonMove(QPoint globalPos) {
  QSlider* track = popup_->TrackBar();
  SliderParts parts = SliderGeometry(track);
  QPoint local = track->mapFromGlobal(globalPos);
  int distance;
  int channel;
  int thumb;
  if (orientation_ == TTrackBarOrientation::Horizontal) {
    // Horizontally the distance counts from the groove's left edge.
    distance = local.x() - parts.groove.left();
    channel = parts.groove.width();
    thumb = parts.handle.width();
  } else {
    // Vertically it counts up from the groove's bottom, matching the inverted vertical slider.
    distance = parts.groove.bottom() - local.y();
    channel = parts.groove.height();
    thumb = parts.handle.height();
  }
  // TrackValue maps the distance, the groove length and the thumb size to a value within the
  // limits, rounded to IncrementGauge when set; with no result the value stays unchanged.
  if (auto value =
          spinedit::TrackValue(distance, channel, thumb, minValue_, maxValue_, incrementGauge_)) {
    SetValue(*value);
  }
}

void TBMDSpinEdit::DropButtonUp() {
  popup_->hide();
  // setDown(false) clears the held look set in DropButtonDown.
  dropButton_->setDown(false);
  // Disabling and enabling resets the button's pressed look.
  dropButton_->setEnabled(false);
  dropButton_->setEnabled(true);
  if (autoSelect_) selectAll();
}

void TBMDSpinEdit::UpdateTrackBar() {
  // The vertical flag lets TrackPosition count the position the other way for the inverted
  // vertical slider.
  popup_->TrackBar()->setValue(spinedit::TrackPosition(
      Value(), minValue_, maxValue_, orientation_ == TTrackBarOrientation::Vertical));
}

void TBMDSpinEdit::ApplyOrientation() {
  QSlider* track = popup_->TrackBar();
  if (orientation_ == TTrackBarOrientation::Horizontal) {
    dropButton_->setIcon(QPixmap(QStringLiteral(":/DropDown")));
    track->setOrientation(Qt::Horizontal);
    track->setInvertedAppearance(false);
    track->setTickPosition(QSlider::TicksAbove);
    popup_->resize(trackBarWidth_, popupThickness_);
  } else {
    dropButton_->setIcon(QPixmap(QStringLiteral(":/DropLeft")));
    // The track runs from the top, as the position counts from the bottom.
    track->setOrientation(Qt::Vertical);
    track->setInvertedAppearance(true);
    track->setTickPosition(QSlider::TicksLeft);
    popup_->resize(popupThickness_, trackBarWidth_);
  }
}

int TBMDSpinEdit::MinimumHeight() const {
  // The border of a classic edit is one pixel.
  constexpr int BorderHeight = 1;
  // The height depends on both the edit's font and the application font, and on the gauge height.
  return spinedit::MinimumHeight(BorderHeight, QFontMetrics(font()).height(),
                                 QFontMetrics(QApplication::font()).height(), gaugeHeight_);
}

void TBMDSpinEdit::LayoutParts() {
  // The parts sit inside the edit's frame.
  int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  // The layout covers only the area inside the frame.
  spinedit::TLayout layout =
      spinedit::Layout(width() - 2 * frame, height() - 2 * frame, gaugeHeight_, trackBarEnabled_);
  auto place = [](QWidget* widget, const spinedit::TRect& r, int dx = 0, int dy = 0) {
    widget->setGeometry(r.Left + dx, r.Top + dy, std::max(r.Width, 0), std::max(r.Height, 0));
  };
  // The panel and the gauge are children of the edit, so their rectangles are offset by the frame.
  // upDown_ and dropButton_ are children of the panel, so their rectangles stay in panel
  // coordinates.
  place(panel_, layout.Panel, frame, frame);
  place(upDown_, layout.UpDown);
  if (trackBarEnabled_) place(dropButton_, layout.DropButton);
  place(gauge_, layout.Gauge, frame, frame);
  // The text stops short of the arrows and the bar.
  setTextMargins(0, 0, layout.Panel.Width + 4, layout.Gauge.Height);
}

int TBMDSpinEdit::WidthForValues() const {
  // Without limits any number may come: the edit's own width then.
  if (minValue_ == maxValue_) return QLineEdit::sizeHint().width();
  const QFontMetrics metrics(font());
  int text = 0;
  // Both limits are formatted as they would be shown, and the wider of the two decides.
  for (double limit : {minValue_, maxValue_}) {
    const QString shown =
        ToQString(spinedit::FormatValue(limit, precision_, valueUnit_, platform::DecimalSeparator()));
    text = std::max(text, metrics.horizontalAdvance(shown));
  }
  // The text, the edit's own margin of two pixels on each side and the caret, then the arrows
  // and the drop button on the right, the frame around it all as the style draws it.
  const int panel = spinedit::Layout(0, 0, gaugeHeight_, trackBarEnabled_).Panel.Width + 4;
  const QMargins margins = contentsMargins();
  // Example: a 40-pixel text and a 30-pixel panel give 40 + 4 + 1 + 30 = 75 plus the contents
  // margins; the style then adds its frame.
  const int width = text + 2 * 2 + 1 + panel + margins.left() + margins.right();
  QStyleOptionFrame option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, metrics.height()), this).width();
}

QSize TBMDSpinEdit::sizeHint() const {
  QSize size = QLineEdit::sizeHint();
  // Two pixels are added for the gauge's frame, and the height never drops below MinimumHeight.
  // Example: a base height of 22 with a gauge of 4 gives 28.
  return {WidthForValues(), std::max(size.height() + gaugeHeight_ + 2, MinimumHeight())};
}

QSize TBMDSpinEdit::minimumSizeHint() const {
  // The minimum hint is computed the same way as sizeHint, so the control does not shrink below
  // the width of its limits.
  QSize size = QLineEdit::sizeHint();
  return {WidthForValues(), std::max(size.height() + gaugeHeight_ + 2, MinimumHeight())};
}

}  // namespace app
