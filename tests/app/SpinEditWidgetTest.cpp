// The spin edit driven as a user drives it: keys, typed and pasted text, the arrows, focus
// changes, the gauge and the pop-up track bar.
#include "app/BMDSpinEdit.h"

#include "platform/Locale.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

#include <memory>

using app::TBMDSpinEdit;

// Each test function gets a new window from init and loses it in cleanup, so no setting made in
// one function reaches the next.
class SpinEditWidgetTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void keysAndText_data();
  void keysAndText();
  void asIntegerTies_data();
  void asIntegerTies();
  void clearedTextReadsAsMinValue();
  void unitStaysBehindTypedDigits();
  void disabledEditorIgnoresTypingAndPaste();
  void arrowButtonsStep();
  void setValueReportsChanges();
  void limitsMoveTheValue();
  void decimalCommaIsTyped();
  void gaugeSetsTheValue();
  void popupTrackBarFollowsThePointer();
  void verticalTrackBarCountsFromTheBottom();
  void incrementGaugeRoundsGaugeAndTrackBar();
  void trackBarCanBeHidden();

private:
  // A window with the spin edit and a plain edit to move the focus to.
  std::unique_ptr<QWidget> window_;
  // Both widgets are children of window_ and are destroyed with it in cleanup; these pointers are
  // stale until init runs again.
  TBMDSpinEdit* edit_ = nullptr;
  QLineEdit* other_ = nullptr;
  void Focus();
  void Run(const QString& script);
};

// Focus and the Tab in Run need an active window for the focus to move, hence the wait at the end.
void SpinEditWidgetTest::init() {
  window_ = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window_.get());
  edit_ = new TBMDSpinEdit(window_.get());
  edit_->setObjectName(QStringLiteral("edtValue"));
  other_ = new QLineEdit(window_.get());
  other_->setObjectName(QStringLiteral("edtOther"));
  layout->addWidget(edit_);
  layout->addWidget(other_);
  window_->resize(200, 80);
  window_->show();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void SpinEditWidgetTest::cleanup() {
  window_.reset();
  // Cleanup runs after a failed test too, so a decimal comma set in one test never reaches the
  // next.
  platform::ResetDecimalSeparator();
}

// QVERIFY here returns only from this helper; the caller goes on, but the failure is already
// recorded.
void SpinEditWidgetTest::Focus() {
  edit_->setFocus(Qt::TabFocusReason);
  QVERIFY(edit_->hasFocus());
}

// Steps separated by "|": "all" selects the whole text (Ctrl+A), "type:TEXT" types it key by
// key, "paste:TEXT" pastes it (Ctrl+V), "up"/"down" press the Up/Down keys, "back" presses
// Backspace, "leave" moves the focus on with Tab.
void SpinEditWidgetTest::Run(const QString& script) {
  // SkipEmptyParts makes a leading, trailing or doubled bar add no step.
  for (const QString& step : script.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    if (step == QLatin1String("all")) {
      QTest::keyClick(edit_, Qt::Key_A, Qt::ControlModifier);
    } else if (step.startsWith(QLatin1String("type:"))) {
      QTest::keyClicks(edit_, step.mid(5));
    } else if (step.startsWith(QLatin1String("paste:"))) {
      // The paste goes through the system clipboard and replaces whatever it held.
      QApplication::clipboard()->setText(step.mid(6));
      QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    } else if (step == QLatin1String("up")) {
      QTest::keyClick(edit_, Qt::Key_Up);
    } else if (step == QLatin1String("down")) {
      QTest::keyClick(edit_, Qt::Key_Down);
    } else if (step == QLatin1String("back")) {
      QTest::keyClick(edit_, Qt::Key_Backspace);
    } else if (step == QLatin1String("leave")) {
      QTest::keyClick(edit_, Qt::Key_Tab);
      // Checking that other_ took the focus ensures the spin edit's focus-out handling has run
      // before the checks that follow.
      QVERIFY(other_->hasFocus());
    } else {
      QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
  }
}

// Each row gives the precision, the limits, the start value, the script, and the text and value
// expected afterwards.
void SpinEditWidgetTest::keysAndText_data() {
  QTest::addColumn<int>("precision");
  QTest::addColumn<double>("minValue");
  QTest::addColumn<double>("maxValue");
  QTest::addColumn<double>("start");
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("value");

  QTest::newRow("Up at the upper limit") << 0 << 1.0 << 200.0 << 200.0 << "up" << "200" << 200.0;
  // 199.5 + 1 is clamped to 200 and shown with one decimal as "200.0".
  QTest::newRow("Up near the upper limit") << 1 << 1.0 << 200.0 << 199.5 << "up" << "200.0" << 200.0;
  QTest::newRow("Up inside the range") << 0 << 1.0 << 200.0 << 10.0 << "up|up" << "12" << 12.0;
  QTest::newRow("Down at the lower limit") << 0 << 1.0 << 200.0 << 1.0 << "down" << "1" << 1.0;
  QTest::newRow("Down near the lower limit") << 1 << 1.0 << 200.0 << 1.5 << "down" << "1.0" << 1.0;
  QTest::newRow("arrows without limits") << 0 << 0.0 << 0.0 << 0.0 << "up|up|up|down" << "2" << 2.0;
  QTest::newRow("below zero without limits") << 0 << 0.0 << 0.0 << 0.0 << "down|down" << "-2" << -2.0;
  QTest::newRow("typed digits") << 0 << 1.0 << 200.0 << 50.0 << "all|type:57" << "57" << 57.0;
  QTest::newRow("typed letters are dropped") << 0 << 1.0 << 200.0 << 50.0 << "all|type:5a7x" << "57" << 57.0;
  QTest::newRow("typed separator") << 1 << 0.0 << 100.0 << 0.0 << "all|type:2.5" << "2.5" << 2.5;
  // A lone minus reads as 0, but its text stays "-" until the focus leaves; the repair row shows
  // it then becomes the MinValue, 1.
  QTest::newRow("a lone minus reads as 0") << 0 << -100.0 << 100.0 << 5.0 << "all|type:-" << "-" << 0.0;
  QTest::newRow("1-2 is no number: MinValue") << 0 << 1.0 << 200.0 << 50.0 << "all|type:1-2" << "1" << 1.0;
  QTest::newRow("1 000 reads as 1000") << 0 << 0.0 << 5000.0 << 0.0 << "all|type:1 000" << "1 000" << 1000.0;
  QTest::newRow("pasted 12abc reads as 12") << 0 << 0.0 << 100.0 << 0.0 << "all|paste:12abc" << "12abc" << 12.0;
  // The expected text "3" is the MinValue formatted, not the pasted text.
  QTest::newRow("pasted 1-2 is no number") << 0 << 3.0 << 100.0 << 7.0 << "all|paste:1-2" << "3" << 3.0;
  QTest::newRow("leaving clamps above the range") << 0 << 1.0 << 200.0 << 24.0 << "all|type:500|leave" << "200" << 200.0;
  QTest::newRow("leaving clamps below the range") << 0 << 1.0 << 200.0 << 24.0 << "all|type:0|leave" << "1" << 1.0;
  // Leaving does not reformat a value that is in range: 24.4 keeps its decimal at precision 0.
  QTest::newRow("leaving keeps a value in range as typed") << 0 << 1.0 << 200.0 << 24.0 << "all|type:24.4|leave" << "24.4" << 24.4;
  QTest::newRow("leaving repairs a lone minus") << 0 << 1.0 << 200.0 << 24.0 << "all|type:-|leave" << "1" << 1.0;
  // Up starts from the typed 500 clamped to 200, and 200 + 1 is clamped again.
  QTest::newRow("Up after typing past the limit") << 0 << 1.0 << 200.0 << 24.0 << "all|type:500|up" << "200" << 200.0;
}

// Precision and limits are set before SetValue, so start is formatted and clamped under this row's
// settings rather than the ones left before.
void SpinEditWidgetTest::keysAndText() {
  QFETCH(int, precision);
  QFETCH(double, minValue);
  QFETCH(double, maxValue);
  QFETCH(double, start);
  QFETCH(QString, script);
  QFETCH(QString, text);
  QFETCH(double, value);
  edit_->SetPrecision(precision);
  edit_->SetMinValue(minValue);
  edit_->SetMaxValue(maxValue);
  edit_->SetValue(start);
  Focus();
  Run(script);
  // Value is read before the text because reading it can rewrite the text, as
  // clearedTextReadsAsMinValue shows.
  QCOMPARE(edit_->Value(), value);
  QCOMPARE(edit_->text(), text);
}

void SpinEditWidgetTest::asIntegerTies_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<qint64>("integer");
  QTest::newRow("2.5 to even") << 2.5 << qint64(2);
  QTest::newRow("3.5 to even") << 3.5 << qint64(4);
  QTest::newRow("-2.5 to even") << -2.5 << qint64(-2);
  QTest::newRow("2.6 up") << 2.6 << qint64(3);
}

// Precision 1 keeps the halves in the value, and the limits -10..10 keep -2.5 unclamped, so only
// AsInteger's rounding is checked.
void SpinEditWidgetTest::asIntegerTies() {
  QFETCH(double, value);
  QFETCH(qint64, integer);
  edit_->SetPrecision(1);
  edit_->SetMinValue(-10);
  edit_->SetMaxValue(10);
  edit_->SetValue(value);
  QCOMPARE(edit_->AsInteger(), integer);
}

// The order of the checks matters: the emptied text is seen first, then reading Value yields the
// MinValue 5 and writes "5" back.
void SpinEditWidgetTest::clearedTextReadsAsMinValue() {
  edit_->SetPrecision(0);
  edit_->SetMinValue(5);
  edit_->SetMaxValue(50);
  edit_->SetValue(20);
  Focus();
  Run(QStringLiteral("all|back"));
  QCOMPARE(edit_->text(), QString());
  QCOMPARE(edit_->Value(), 5.0);
  QCOMPARE(edit_->text(), QStringLiteral("5"));
}

void SpinEditWidgetTest::unitStaysBehindTypedDigits() {
  edit_->SetPrecision(0);
  // A maximum of 1000 keeps 75 in range.
  edit_->SetMaxValue(1000);
  edit_->SetValueUnit("px");
  edit_->SetValue(5);
  QCOMPARE(edit_->text(), QStringLiteral("5 px"));
  Focus();
  Run(QStringLiteral("all|type:7"));
  QCOMPARE(edit_->text(), QStringLiteral("7 px"));
  // Typing over the selection keeps the unit and leaves the cursor before " px", so the next digit
  // extends the number to 75.
  QCOMPARE(edit_->cursorPosition(), 1);
  Run(QStringLiteral("type:5"));
  QCOMPARE(edit_->text(), QStringLiteral("75 px"));
  QCOMPARE(edit_->Value(), 75.0);
  // A new unit takes the place of the old one.
  edit_->SetValueUnit("pt");
  QCOMPARE(edit_->text(), QStringLiteral("75 pt"));
}

void SpinEditWidgetTest::disabledEditorIgnoresTypingAndPaste() {
  edit_->SetPrecision(0);
  edit_->SetValue(40);
  // Typed, erased and pasted text are all blocked alike, and the text stays "40".
  edit_->SetEditorEnabled(false);
  Focus();
  Run(QStringLiteral("all|type:12|back|paste:99"));
  QCOMPARE(edit_->text(), QStringLiteral("40"));
  // The arrows still work.
  Run(QStringLiteral("up"));
  QCOMPARE(edit_->text(), QStringLiteral("41"));
}

void SpinEditWidgetTest::arrowButtonsStep() {
  edit_->SetPrecision(0);
  edit_->SetMinValue(1);
  edit_->SetMaxValue(3);
  edit_->SetValue(2);
  // The children are found by object name, so renaming btnUp or btnDown breaks these lookups.
  auto* up = edit_->findChild<QToolButton*>(QStringLiteral("btnUp"));
  auto* down = edit_->findChild<QToolButton*>(QStringLiteral("btnDown"));
  QVERIFY(up && down);
  QVERIFY(up->isVisible() && down->isVisible());
  // The focus starts on the other edit, so the click's focusing can be seen.
  other_->setFocus();
  QTest::mouseClick(up, Qt::LeftButton);
  QCOMPARE(edit_->text(), QStringLiteral("3"));
  // The upper arrow focuses the edit.
  QVERIFY(edit_->hasFocus());
  // At the upper limit 3, a second Up leaves 3; the three Down clicks go 3, 2, 1 and hold at 1.
  QTest::mouseClick(up, Qt::LeftButton);
  QCOMPARE(edit_->text(), QStringLiteral("3"));
  QTest::mouseClick(down, Qt::LeftButton);
  QTest::mouseClick(down, Qt::LeftButton);
  QTest::mouseClick(down, Qt::LeftButton);
  QCOMPARE(edit_->text(), QStringLiteral("1"));
}

void SpinEditWidgetTest::setValueReportsChanges() {
  edit_->SetPrecision(0);
  edit_->SetValue(10);
  // The spy starts after the first SetValue, so only later changes count; the same value again
  // emits nothing, while a new value may emit more than once.
  QSignalSpy changes(edit_, &TBMDSpinEdit::OnChange);
  edit_->SetValue(10);
  QCOMPARE(changes.count(), 0);
  edit_->SetValue(11);
  QVERIFY(changes.count() >= 1);
  changes.clear();
  Focus();
  // Typing without selecting first still edits the text "11", and that edit is reported too.
  Run(QStringLiteral("type:2"));
  QVERIFY(changes.count() >= 1);
}

void SpinEditWidgetTest::limitsMoveTheValue() {
  edit_->SetPrecision(0);
  edit_->SetValue(50);
  // A maximum below the value pulls it down to 20, and a minimum above it then pushes it up to 30.
  edit_->SetMaxValue(20);
  QCOMPARE(edit_->text(), QStringLiteral("20"));
  edit_->SetMinValue(30);
  QCOMPARE(edit_->text(), QStringLiteral("30"));
  // Equal limits: any value.
  edit_->SetMinValue(0);
  edit_->SetMaxValue(0);
  // With no range, 123456 shows in full at precision 0, unlike the four digits kept at precision
  // -1.
  edit_->SetValue(123456);
  QCOMPARE(edit_->text(), QStringLiteral("123456"));
}

void SpinEditWidgetTest::decimalCommaIsTyped() {
  // The platform separator is set before the value is formatted.
  platform::SetDecimalSeparator(",");
  edit_->SetPrecision(2);
  edit_->SetValue(1.5);
  QCOMPARE(edit_->text(), QStringLiteral("1,50"));
  Focus();
  // The full stop is no separator here and is dropped as it is typed.
  Run(QStringLiteral("all|type:2,25|type:."));
  QCOMPARE(edit_->text(), QStringLiteral("2,25"));
  QCOMPARE(edit_->Value(), 2.25);
}

void SpinEditWidgetTest::gaugeSetsTheValue() {
  edit_->SetPrecision(0);
  edit_->SetMinValue(0);
  edit_->SetMaxValue(100);
  edit_->SetValue(0);
  auto* gauge = edit_->findChild<app::TBMDGauge*>(QStringLiteral("gauge"));
  QVERIFY(gauge != nullptr);
  // Two pixels of the width are border: a 102-pixel gauge leaves 100, and a press at 50 gives 100
  // x 50 / 100 = 50.
  const int usable = gauge->width() - 2;
  QVERIFY(usable > 0);
  const QPoint middle(usable / 2, gauge->height() / 2);
  QTest::mousePress(gauge, Qt::LeftButton, {}, middle);
  // std::nearbyint under the default rounding mode sends halves to even.
  QCOMPARE(edit_->AsInteger(), static_cast<std::int64_t>(std::nearbyint(100.0 * (usable / 2) / usable)));
  QVERIFY(edit_->hasFocus());
  // The drag ends far past the right edge, where the value is held at the maximum 100; after the
  // release the whole text is selected.
  QTest::mouseMove(gauge, QPoint(usable * 2, middle.y()));
  QTest::mouseRelease(gauge, Qt::LeftButton, {}, QPoint(usable * 2, middle.y()));
  QCOMPARE(edit_->text(), QStringLiteral("100"));
  QCOMPARE(edit_->selectedText(), QStringLiteral("100"));
}

void SpinEditWidgetTest::popupTrackBarFollowsThePointer() {
  edit_->SetPrecision(0);
  edit_->SetMinValue(0);
  edit_->SetMaxValue(1000);
  edit_->SetValue(250);
  auto* drop = edit_->findChild<QToolButton*>(QStringLiteral("btnDrop"));
  auto* popup = edit_->findChild<app::TPopupForm*>(QStringLiteral("popup"));
  QVERIFY(drop && popup);
  // The glyph comes from the program's resources.
  QVERIFY(!drop->icon().isNull());
  const QPoint press(drop->width() / 2, drop->height() / 2);
  QTest::mousePress(drop, Qt::LeftButton, {}, press);
  QVERIFY(popup->isVisible());
  QVERIFY(drop->isDown());
  // The track bar works on 0..1000, so 250 of 0..1000 is also position 250, as TrackPosition
  // gives.
  QCOMPARE(popup->TrackBar()->value(), 250);
  // The pop-up sits so that the thumb's centre is under the press: a move on the spot keeps the
  // value near where it was.
  QTest::mouseMove(drop, press + QPoint(1, 0));
  QVERIFY(std::abs(edit_->Value() - 250) <= 20);
  // Far to the right the value reaches the top of the range.
  QTest::mouseMove(drop, press + QPoint(1000, 0));
  QCOMPARE(edit_->Value(), 1000.0);
  QCOMPARE(popup->TrackBar()->value(), 1000);
  QTest::mouseRelease(drop, Qt::LeftButton, {}, press + QPoint(1000, 0));
  QVERIFY(!popup->isVisible());
  QVERIFY(!drop->isDown());
}

// With IncrementGauge above 0 the gauge and the track bar set only multiples of it; the arrows
// still step by Increment.
void SpinEditWidgetTest::incrementGaugeRoundsGaugeAndTrackBar() {
  // Precision 2 would show any value off the grid, so each multiple of 300 seen comes from the
  // rounding and not from the formatting.
  edit_->SetPrecision(2);
  edit_->SetMinValue(0);
  edit_->SetMaxValue(1000);
  edit_->SetValue(0);
  QCOMPARE(edit_->IncrementGauge(), 0.0);
  edit_->SetIncrementGauge(300);
  QCOMPARE(edit_->IncrementGauge(), 300.0);
  const auto isMultiple = [](double value) { return std::fmod(value, 300.0) == 0; };

  auto* gauge = edit_->findChild<app::TBMDGauge*>(QStringLiteral("gauge"));
  QVERIFY(gauge != nullptr);
  const int usable = gauge->width() - 2;
  QVERIFY(usable > 10);
  const int y = gauge->height() / 2;
  // A press at x 1 gives a value near 0, which rounds to the multiple 0.
  QTest::mousePress(gauge, Qt::LeftButton, {}, QPoint(1, y));
  QVERIFY(isMultiple(edit_->Value()));
  // Every point of the gauge gives the multiple of 300 nearest to the unrounded value.
  for (int x : {usable / 7, usable / 3, usable / 2, usable * 5 / 7, usable - 1}) {
    QTest::mouseMove(gauge, QPoint(x, y));
    // With 180 usable pixels, x 90 gives 500; 500 / 300 = 1.67 rounds to 2, which gives 600.
    const double unrounded = 1000.0 * x / usable;
    QCOMPARE(edit_->Value(), std::nearbyint(unrounded / 300) * 300);
  }
  QTest::mouseRelease(gauge, Qt::LeftButton, {}, QPoint(usable - 1, y));
  QVERIFY(isMultiple(edit_->Value()));

  edit_->SetValue(0);
  auto* drop = edit_->findChild<QToolButton*>(QStringLiteral("btnDrop"));
  QVERIFY(drop != nullptr);
  const QPoint press(drop->width() / 2, drop->height() / 2);
  QTest::mousePress(drop, Qt::LeftButton, {}, press);
  int seen = 0;
  double last = -1;
  // The pointer moves in 7-pixel steps over 200 pixels; each value must be a multiple, and seen
  // counts how often the value changed.
  for (int dx = 1; dx <= 200; dx += 7) {
    QTest::mouseMove(drop, press + QPoint(dx, 0));
    QVERIFY2(isMultiple(edit_->Value()), qPrintable(edit_->text()));
    if (edit_->Value() != last) ++seen;
    last = edit_->Value();
  }
  // The pointer crossed several multiples; at the right end 1000 rounds to 900.
  QVERIFY(seen >= 3);
  QTest::mouseMove(drop, press + QPoint(1000, 0));
  // 1000 / 300 = 3.33, whose nearest integer is 3.
  QCOMPARE(edit_->Value(), 900.0);
  QTest::mouseRelease(drop, Qt::LeftButton, {}, press + QPoint(1000, 0));

  // Back to 0: no rounding.
  edit_->SetIncrementGauge(0);
  QTest::mousePress(gauge, Qt::LeftButton, {}, QPoint(usable / 7, y));
  // The tolerance 0.0051 lets the value differ from the unrounded share by half of 0.01, the step
  // at precision 2, and a little more.
  QVERIFY(std::abs(edit_->Value() - 1000.0 * (usable / 7) / usable) <= 0.0051);
  QTest::mouseRelease(gauge, Qt::LeftButton, {}, QPoint(usable / 7, y));
}

void SpinEditWidgetTest::verticalTrackBarCountsFromTheBottom() {
  edit_->SetPrecision(0);
  edit_->SetMinValue(0);
  edit_->SetMaxValue(100);
  edit_->SetValue(25);
  // 400 is stored as 300, which becomes the pop-up's height once it is vertical.
  edit_->SetTrackBarWidth(400);  // kept at 300
  QCOMPARE(edit_->TrackBarWidth(), 300);
  edit_->SetTrackBarOrientation(TBMDSpinEdit::TTrackBarOrientation::Vertical);
  auto* drop = edit_->findChild<QToolButton*>(QStringLiteral("btnDrop"));
  auto* popup = edit_->findChild<app::TPopupForm*>(QStringLiteral("popup"));
  QVERIFY(drop && popup);
  QCOMPARE(popup->TrackBar()->orientation(), Qt::Vertical);
  QCOMPARE(popup->height(), 300);
  const QPoint press(drop->width() / 2, drop->height() / 2);
  QTest::mousePress(drop, Qt::LeftButton, {}, press);
  QVERIFY(popup->isVisible());
  // Counting from the bottom, 25 of 0..100 is track position 750, as TrackPosition with the
  // reversed flag gives.
  QCOMPARE(popup->TrackBar()->value(), 750);
  // Upward raises the value, downward lowers it.
  QTest::mouseMove(drop, press - QPoint(0, 1000));
  QCOMPARE(edit_->Value(), 100.0);
  QTest::mouseMove(drop, press + QPoint(0, 1000));
  QCOMPARE(edit_->Value(), 0.0);
  QTest::mouseRelease(drop, Qt::LeftButton, {}, press + QPoint(0, 1000));
  QVERIFY(!popup->isVisible());
}

void SpinEditWidgetTest::trackBarCanBeHidden() {
  auto* drop = edit_->findChild<QToolButton*>(QStringLiteral("btnDrop"));
  auto* panel = edit_->findChild<QWidget*>(QStringLiteral("panel"));
  QVERIFY(drop && panel);
  // The panel's width is taken while the drop button shows, for comparison after it is hidden.
  const int shownWidth = panel->width();
  QVERIFY(drop->isVisible());
  edit_->SetTrackBarEnabled(false);
  QVERIFY(!drop->isVisible());
  // Hiding the drop button takes its 13 pixels off the panel, as Layout goes from 29 to 16.
  QCOMPARE(panel->width(), shownWidth - 13);
  // The minimum height stays positive, and the edit still meets it.
  QVERIFY(edit_->minimumHeight() > 0);
  QVERIFY(edit_->height() >= edit_->minimumHeight());
}

// QTEST_MAIN makes the QApplication and runs each private slot in turn; the moc include supplies
// the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(SpinEditWidgetTest)
#include "SpinEditWidgetTest.moc"
