// The movie dialog driven as a user drives it: its pages, the version and compression lists,
// the frame-rate presets, confirming with OK or Enter, and what the header edit gets back.
#include "app/BMDSpinEdit.h"
#include "app/MovieDlg.h"
#include "platform/Locale.h"

#include "LayoutChecks.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A movie's header info as the main window would hand it over.
common::TSWFData Document(std::uint8_t version, common::TMovieRect rect = {0, 12800, 0, 9600},
                          std::uint8_t rateInt = 24, std::uint8_t rateFrac = 0) {
  // Location and media kind are the same for every test; only the version, the frame rectangle in
  // twips and the whole and fractional rate bytes vary. The default 0..12800 by 0..9600 twips is
  // 640 by 480 pixels at 20 twips per pixel.
  common::TSWFData data;
  data.Location = "/movies/clip.swf";
  data.Media = common::TMediaKind::mkSWF;
  common::TMovieInfo& info = data.Info;
  info.Version = version;
  info.Xmin = rect.Xmin;
  info.Xmax = rect.Xmax;
  info.Ymin = rect.Ymin;
  info.Ymax = rect.Ymax;
  info.FrameRateInt = rateInt;
  info.FrameRateFrac = rateFrac;
  // The float rate is worked out from the byte pair: 29 and 248 give 29 + 248/256 = 29.96875, the
  // exact value untouchedFieldsKeepTheMoviesValues expects back.
  info.FrameRate = static_cast<float>(rateInt) + static_cast<float>(rateFrac) / 256.0f;
  return data;
}

// Item texts in list order, so a whole combo box is checked with one QCOMPARE.
QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// Expected version entries from `from` to `to` inclusive, as "N.0": Versions(8, 11) gives 8.0,
// 9.0, 10.0 and 11.0.
QStringList Versions(int from, int to) {
  QStringList items;
  for (int v = from; v <= to; ++v) items << QString::number(v) + ".0";
  return items;
}

}  // namespace

// Each slot builds its own dialog, through Show when it only needs a window, or directly when
// Execute must run it modally. cleanup destroys it after every test function and data row.
class MovieDialogTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { dialog_.reset(); }
  void opensOnClip();
  void clipFields();
  void fieldsShowTheirValuesWhole_data();
  void fieldsShowTheirValuesWhole();
  void versionAndCompressionLists_data();
  void versionAndCompressionLists();
  void versionChangeKeepsTheCompressionChoice();
  void compressionComesBackAsAutoAfterAnOldVersion();
  void presetButtons_data();
  void presetButtons();
  void presetClicksAndTypingMoveTheGreyedButton();
  void enterConfirmsWithClampedValues();
  void okConfirmsWithClampedValues();
  void escapeCancels();
  void untouchedFieldsKeepTheMoviesValues();
  void changedFieldsGiveTheirValues();

private:
  // A member so the single-shot lambdas running inside Execute can reach the dialog, and so
  // cleanup decides when it is destroyed.
  std::unique_ptr<app::TMovieDialog> dialog_;
  void Show(const common::TSWFData& data);
  // Types into a field as a user would: focus it, select all, type.
  void TypeInto(app::TBMDSpinEdit* field, const QString& text);
};

// Replaces any earlier dialog with one built on `data` and waits until it is the active window, so
// the key clicks that follow reach a window with keyboard focus.
void MovieDialogTest::Show(const common::TSWFData& data) {
  dialog_ = std::make_unique<app::TMovieDialog>(data);
  dialog_->show();
  dialog_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
}

void MovieDialogTest::TypeInto(app::TBMDSpinEdit* field, const QString& text) {
  field->setFocus(Qt::TabFocusReason);
  QVERIFY(field->hasFocus());
  // Ctrl+A selects the current text so the typed characters replace it: with 640 in the field,
  // typing 800 gives 800 rather than 640800.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// The dialog opens on its second page, Clip, not on General. Every field and list is also looked
// up by object name through findChild.
void MovieDialogTest::opensOnClip() {
  Show(Document(8));
  QCOMPARE(dialog_->windowTitle(), QStringLiteral("Movie"));
  // Never smaller than its design, and as large as its contents make it; it is not resized.
  QVERIFY(dialog_->width() >= 266 && dialog_->height() >= 262);
  // Minimum, maximum and current size being equal is what keeps the dialog at one fixed size.
  QCOMPARE(dialog_->minimumSize(), dialog_->size());
  QCOMPARE(dialog_->maximumSize(), dialog_->size());
  QCOMPARE(dialog_->PageControl1->count(), 2);
  QCOMPARE(dialog_->PageControl1->tabText(0), QStringLiteral("General"));
  QCOMPARE(dialog_->PageControl1->tabText(1), QStringLiteral("Clip"));
  QCOMPARE(dialog_->PageControl1->currentWidget(), dialog_->tsClip);
  QCOMPARE(dialog_->btnOk->text(), QStringLiteral("OK"));
  QVERIFY(dialog_->btnOk->isDefault());
  QCOMPARE(dialog_->btnCancel->text(), QStringLiteral("Cancel"));
  for (const char* name : {"edtX", "edtY", "edtWidth", "edtHeight", "edtFps"}) {
    QVERIFY2(dialog_->findChild<app::TBMDSpinEdit*>(QString::fromLatin1(name)), name);
  }
  for (const char* name : {"cbVersion", "cbCompression"}) {
    QVERIFY2(dialog_->findChild<QComboBox*>(QString::fromLatin1(name)), name);
  }
}

void MovieDialogTest::clipFields() {
  // Document(8) uses the default 0..12800 by 0..9600 twips, so the fields read 0, 0 and 640 by 480
  // pixels.
  Show(Document(8));
  QCOMPARE(dialog_->edtX->text(), QStringLiteral("0"));
  QCOMPARE(dialog_->edtY->text(), QStringLiteral("0"));
  QCOMPARE(dialog_->edtWidth->text(), QStringLiteral("640"));
  QCOMPARE(dialog_->edtHeight->text(), QStringLiteral("480"));
  QCOMPARE(dialog_->lblPosx->text(), QStringLiteral("x"));
  QCOMPARE(dialog_->lblSizePx->text(), QStringLiteral("px"));
  QCOMPARE(dialog_->lblFps->text(), QStringLiteral("fps"));
  QCOMPARE(dialog_->gbPosition->title(), QStringLiteral("Position"));
  QCOMPARE(dialog_->gbSize->title(), QStringLiteral("Size"));
  QCOMPARE(dialog_->gbFrameRate->title(), QStringLiteral("Frame rate"));
  // The ranges differ: Y goes to 32767 while X stops at 8190.
  QCOMPARE(dialog_->edtX->MinValue(), -8190.0);
  QCOMPARE(dialog_->edtY->MaxValue(), 32767.0);
  // The frame-rate field runs from 1 to 200, the bounds that presetButtons expects 0 and 250 fps
  // to be clamped to.
  QCOMPARE(dialog_->edtFps->MinValue(), 1.0);
  QCOMPARE(dialog_->edtFps->MaxValue(), 200.0);
}

// Every field is wide enough for the widest value of its range, and nothing is cut by its group
// box or squeezed, in the C and a German locale and with a large desktop font.
void MovieDialogTest::fieldsShowTheirValuesWhole_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("separator");
  QTest::addColumn<int>("pointSize");
  QTest::newRow("C locale") << QLocale::c() << "." << 0;
  QTest::newRow("German locale") << QLocale(QLocale::German, QLocale::Germany) << "," << 0;
  QTest::newRow("large desktop font") << QLocale::c() << "." << 16;
}

// The locale, separator and font are all switched before Show, so the dialog is built under them.
// The previous default locale and application font are saved first and put back at the end.
void MovieDialogTest::fieldsShowTheirValuesWhole() {
  QFETCH(QLocale, locale);
  QFETCH(QString, separator);
  QFETCH(int, pointSize);
  const QLocale oldLocale;
  const QFont oldFont = QApplication::font();
  QLocale::setDefault(locale);
  // The row's separator is set in the platform layer as well as through QLocale, so the German row
  // gets a comma in both.
  platform::SetDecimalSeparator(separator.toStdString());
  if (pointSize > 0) {
    QFont font = oldFont;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
  }
  // Extreme header values: xmin -163800 twips is -8190 pixels, X's minimum, and the rate 200 is
  // the frame-rate field's maximum.
  Show(Document(8, {-163800, 163800, -655340, 163800}, 200));
  for (app::TBMDSpinEdit* field : {dialog_->edtX, dialog_->edtY, dialog_->edtWidth, dialog_->edtHeight, dialog_->edtFps}) {
    // Both ends of each range are tried, because the widest text may be the negative minimum, such
    // as -8190 for X, or the positive maximum.
    for (const double value : {field->MinValue(), field->MaxValue()}) {
      field->SetValue(value);
      // The text is measured in the field's own font, so the large-font row is measured at 16
      // points. It is compared with the room layoutcheck::TextRoom finds inside the field.
      const int needed = field->fontMetrics().horizontalAdvance(field->text());
      QVERIFY2(needed <= layoutcheck::TextRoom(field),
               qPrintable(field->objectName() + " cannot show " + field->text()));
    }
  }
  for (int page = 0; page < dialog_->PageControl1->count(); ++page) {
    // Each page is made current and given 20 ms of event processing before its widgets are
    // checked, so the check runs on the page being shown.
    dialog_->PageControl1->setCurrentIndex(page);
    QTest::qWait(20);
    const QStringList clipped = layoutcheck::ClippedWidgets(dialog_.get());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
  }
  QApplication::setFont(oldFont);
  QLocale::setDefault(oldLocale);
  platform::ResetDecimalSeparator();
}

// The version list starts at the movie's own version and runs up to 11, while a movie above 11
// gets only its own version. Below 6 the compression list holds one disabled "Not supported"
// entry; otherwise it offers Auto, Yes and No.
void MovieDialogTest::versionAndCompressionLists_data() {
  QTest::addColumn<int>("version");
  QTest::addColumn<QStringList>("versions");
  QTest::addColumn<QStringList>("compression");
  QTest::addColumn<bool>("enabled");
  const QStringList choices = {"Auto", "Yes", "No"};
  QTest::newRow("version 4") << 4 << Versions(4, 11) << QStringList{"Not supported"} << false;
  QTest::newRow("version 5") << 5 << Versions(5, 11) << QStringList{"Not supported"} << false;
  QTest::newRow("version 8") << 8 << Versions(8, 11) << choices << true;
  QTest::newRow("version 11") << 11 << Versions(11, 11) << choices << true;
  QTest::newRow("version 14 offers only itself") << 14 << QStringList{"14.0"} << choices << true;
}

void MovieDialogTest::versionAndCompressionLists() {
  QFETCH(int, version);
  QFETCH(QStringList, versions);
  QFETCH(QStringList, compression);
  QFETCH(bool, enabled);
  Show(Document(static_cast<std::uint8_t>(version)));
  QCOMPARE(Items(dialog_->cbVersion), versions);
  // In every row the movie's own version is the first entry and is selected. Its number comes back
  // through the item data and through SelectedVersion.
  QCOMPARE(dialog_->cbVersion->currentIndex(), 0);
  QCOMPARE(dialog_->cbVersion->currentData().toInt(), version);
  QCOMPARE(dialog_->SelectedVersion(), static_cast<std::uint8_t>(version));
  QCOMPARE(Items(dialog_->cbCompression), compression);
  QCOMPARE(dialog_->cbCompression->currentIndex(), 0);
  QCOMPARE(dialog_->cbCompression->isEnabled(), enabled);
}

// The General page is made current before its lists are used by keyboard. Down moves compression
// from Auto to Yes and the version from 8.0 to 9.0. After the version change compression must
// still read Yes, which CompressionIndex reports as 1.
void MovieDialogTest::versionChangeKeepsTheCompressionChoice() {
  Show(Document(8));
  dialog_->PageControl1->setCurrentWidget(dialog_->tsGeneral);
  dialog_->cbCompression->setFocus();
  QTest::keyClick(dialog_->cbCompression, Qt::Key_Down);
  QCOMPARE(dialog_->cbCompression->currentText(), QStringLiteral("Yes"));
  dialog_->cbVersion->setFocus();
  QTest::keyClick(dialog_->cbVersion, Qt::Key_Down);
  QCOMPARE(dialog_->cbVersion->currentText(), QStringLiteral("9.0"));
  QCOMPARE(dialog_->cbCompression->currentText(), QStringLiteral("Yes"));
  QCOMPARE(dialog_->CompressionIndex(), 1);
  QCOMPARE(dialog_->SelectedVersion(), std::uint8_t{9});
}

// Trace from a version 4 movie: Down gives 5.0, still without compression. Down again gives 6.0,
// where the list fills with Auto, Yes and No and starts at Auto.
void MovieDialogTest::compressionComesBackAsAutoAfterAnOldVersion() {
  Show(Document(4));
  dialog_->PageControl1->setCurrentWidget(dialog_->tsGeneral);
  dialog_->cbVersion->setFocus();
  QTest::keyClick(dialog_->cbVersion, Qt::Key_Down);
  QCOMPARE(dialog_->cbVersion->currentText(), QStringLiteral("5.0"));
  QVERIFY(!dialog_->cbCompression->isEnabled());
  QTest::keyClick(dialog_->cbVersion, Qt::Key_Down);
  QCOMPARE(dialog_->cbVersion->currentText(), QStringLiteral("6.0"));
  QVERIFY(dialog_->cbCompression->isEnabled());
  QCOMPARE(Items(dialog_->cbCompression), (QStringList{"Auto", "Yes", "No"}));
  QCOMPARE(dialog_->cbCompression->currentText(), QStringLiteral("Auto"));
  dialog_->cbCompression->setFocus();
  // End selects the last entry, No, which the trip below 6 and back is expected not to keep.
  QTest::keyClick(dialog_->cbCompression, Qt::Key_End);
  QCOMPARE(dialog_->cbCompression->currentText(), QStringLiteral("No"));
  // Back below 6 and up again: the "Not supported" choice in between was index 0, "Auto".
  dialog_->cbVersion->setFocus();
  QTest::keyClick(dialog_->cbVersion, Qt::Key_Up);
  QCOMPARE(Items(dialog_->cbCompression), QStringList{"Not supported"});
  QTest::keyClick(dialog_->cbVersion, Qt::Key_Down);
  QCOMPARE(dialog_->cbCompression->currentText(), QStringLiteral("Auto"));
}

// The field shows the rate rounded to a whole number and clamped to 1..200. The preset button
// equal to that number is the one disabled. Halves round up here: 12 + 128/256 = 12.5 shows 13 and
// greys none, while 11.5 shows 12 and greys 12.
void MovieDialogTest::presetButtons_data() {
  QTest::addColumn<int>("rateInt");
  QTest::addColumn<int>("rateFrac");
  QTest::addColumn<QString>("shown");
  // The enabled states of the buttons 12, 16, 24 and 35.
  QTest::addColumn<QList<bool>>("enabled");
  QTest::newRow("24 fps greys 24") << 24 << 0 << "24" << QList<bool>{true, true, false, true};
  QTest::newRow("12 fps greys 12") << 12 << 0 << "12" << QList<bool>{false, true, true, true};
  QTest::newRow("12.5 fps shows a whole number") << 12 << 128 << "13" << QList<bool>{true, true, true, true};
  QTest::newRow("11.5 fps rounds to 12") << 11 << 128 << "12" << QList<bool>{false, true, true, true};
  QTest::newRow("35 fps greys 35") << 35 << 0 << "35" << QList<bool>{true, true, true, false};
  // 0 clamps to 1 and 250 to 200; neither is a preset, so all four buttons stay enabled.
  QTest::newRow("0 fps shows the lowest rate") << 0 << 0 << "1" << QList<bool>{true, true, true, true};
  QTest::newRow("250 fps shows the highest rate") << 250 << 0 << "200" << QList<bool>{true, true, true, true};
}

void MovieDialogTest::presetButtons() {
  QFETCH(int, rateInt);
  QFETCH(int, rateFrac);
  QFETCH(QString, shown);
  QFETCH(QList<bool>, enabled);
  Show(Document(8, {0, 12800, 0, 9600}, static_cast<std::uint8_t>(rateInt),
                static_cast<std::uint8_t>(rateFrac)));
  QCOMPARE(dialog_->edtFps->text(), shown);
  const QList<bool> states = {dialog_->btn12fps->isEnabled(), dialog_->btn16fps->isEnabled(),
                              dialog_->btn24fps->isEnabled(), dialog_->btn35fps->isEnabled()};
  QCOMPARE(states, enabled);
}

// Clicking 16 fills the field, greys 16 and re-enables 24, the movie's rate. Typing 35 then moves
// the greyed button to 35 and frees 16.
void MovieDialogTest::presetClicksAndTypingMoveTheGreyedButton() {
  Show(Document(8));
  QTest::mouseClick(dialog_->btn16fps, Qt::LeftButton);
  QCOMPARE(dialog_->edtFps->text(), QStringLiteral("16"));
  QVERIFY(!dialog_->btn16fps->isEnabled());
  QVERIFY(dialog_->btn24fps->isEnabled());
  TypeInto(dialog_->edtFps, QStringLiteral("35"));
  QVERIFY(!dialog_->btn35fps->isEnabled());
  QVERIFY(dialog_->btn16fps->isEnabled());
  // Clearing the field to retype it leaves the field empty while the user types.
  QTest::keyClick(dialog_->edtFps, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(dialog_->edtFps, Qt::Key_Backspace);
  // An emptied field stays empty while editing instead of jumping to the minimum of 1.
  QCOMPARE(dialog_->edtFps->text(), QString());
  QTest::keyClicks(dialog_->edtFps, QStringLiteral("12"));
  QCOMPARE(dialog_->edtFps->text(), QStringLiteral("12"));
  QVERIFY(!dialog_->btn12fps->isEnabled());
}

// 500 stays in the field as typed. Return accepts the dialog, and only then is the value clamped,
// to 200 in both the text and FrameRate.
void MovieDialogTest::enterConfirmsWithClampedValues() {
  Show(Document(8));
  TypeInto(dialog_->edtFps, QStringLiteral("500"));
  QCOMPARE(dialog_->edtFps->text(), QStringLiteral("500"));
  QTest::keyClick(dialog_->edtFps, Qt::Key_Return);
  QVERIFY(!dialog_->isVisible());
  QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  QCOMPARE(dialog_->edtFps->text(), QStringLiteral("200"));
  QCOMPARE(dialog_->FrameRate(), 200.0);
}

void MovieDialogTest::okConfirmsWithClampedValues() {
  // Execute runs the dialog modally; the user types while it runs.
  dialog_ = std::make_unique<app::TMovieDialog>(Document(8));
  // Set at the end of the lambda, so it proves the typing ran before Execute returned.
  bool typed = false;
  // A zero-delay timer fires inside the event loop that Execute starts, so the lambda runs while
  // the modal dialog is up. Capturing by reference holds because this function does not go on
  // until Execute has returned.
  QTimer::singleShot(0, this, [&] {
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    TypeInto(dialog_->edtX, QStringLiteral("-9000"));
    TypeInto(dialog_->edtHeight, QStringLiteral("9999"));
    // Enter in a field that is still being edited.
    QTest::keyClick(dialog_->edtHeight, Qt::Key_Enter);
    typed = true;
  });
  QVERIFY(dialog_->Execute());
  QVERIFY(typed);
  // On confirming, -9000 clamps to X's minimum of -8190, and 9999 clamps to the height's maximum
  // of 8190.
  QCOMPARE(dialog_->edtX->AsInteger(), std::int64_t{-8190});
  QCOMPARE(dialog_->edtHeight->AsInteger(), std::int64_t{8190});
  const common::TMovieRect rect = dialog_->FrameRect();
  // Pixels go back to twips at 20 per pixel. X of -8190 gives xmin -163800, and a height of 8190
  // over ymin 0 gives ymax 163800. The untouched width leaves xmax at the movie's 12800.
  QCOMPARE(rect, (common::TMovieRect{-8190 * 20, 12800, 0, 8190 * 20}));
}

// Escape in a field that has just been edited rejects the dialog, so Execute reports false.
void MovieDialogTest::escapeCancels() {
  dialog_ = std::make_unique<app::TMovieDialog>(Document(8));
  QTimer::singleShot(0, this, [&] {
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    TypeInto(dialog_->edtWidth, QStringLiteral("100"));
    QTest::keyClick(dialog_->edtWidth, Qt::Key_Escape);
  });
  QVERIFY(!dialog_->Execute());
}

void MovieDialogTest::untouchedFieldsKeepTheMoviesValues() {
  // 29.97 fps (29 + 248/256) and a frame whose twips are no multiples of 20; the width is beyond
  // the field's range and shows clamped.
  const common::TMovieRect frame{30, 200010, -10, 9615};
  // Each edge is converted to pixels and truncated toward zero: x 30 twips is 1.5, shown as 1, and
  // y -10 is shown as 0. The height is 9615/20 = 480 less 0. The width 200010/20 - 1 = 9999 is
  // clamped to 8190, and 29.96875 fps shows as 30.
  Show(Document(8, frame, 29, 248));
  QCOMPARE(dialog_->edtFps->text(), QStringLiteral("30"));
  QCOMPARE(dialog_->edtX->text(), QStringLiteral("1"));
  QCOMPARE(dialog_->edtY->text(), QStringLiteral("0"));
  QCOMPARE(dialog_->edtWidth->text(), QStringLiteral("8190"));
  QCOMPARE(dialog_->edtHeight->text(), QStringLiteral("480"));
  // Only the compression changes.
  dialog_->PageControl1->setCurrentWidget(dialog_->tsGeneral);
  dialog_->cbCompression->setFocus();
  QTest::keyClick(dialog_->cbCompression, Qt::Key_Down);
  // Retyping the shown frame rate is no change either.
  dialog_->PageControl1->setCurrentWidget(dialog_->tsClip);
  TypeInto(dialog_->edtFps, QStringLiteral("30"));
  QTest::mouseClick(dialog_->btnOk, Qt::LeftButton);
  QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  QCOMPARE(dialog_->CompressionIndex(), 1);
  QCOMPARE(dialog_->SelectedVersion(), std::uint8_t{8});
  // The rate and rectangle come back exactly as in the header, 29.96875 and the uneven twips, not
  // the rounded or clamped values the fields show.
  QCOMPARE(dialog_->FrameRate(), 29.96875);
  QCOMPARE(dialog_->FrameRect(), frame);
}

// Trace: a width of 800 px is 16000 twips and X of 900 px is 18000. As the width edge lies left of
// the position, the two are swapped into xmin 16000 and xmax 18000. Y is untouched and keeps -10
// and 9615, and 25 fps comes back exact.
void MovieDialogTest::changedFieldsGiveTheirValues() {
  const common::TMovieRect frame{30, 12810, -10, 9615};
  Show(Document(8, frame, 29, 248));
  TypeInto(dialog_->edtWidth, QStringLiteral("800"));
  TypeInto(dialog_->edtFps, QStringLiteral("25"));
  // A width below the position: the rectangle is put in order.
  TypeInto(dialog_->edtX, QStringLiteral("900"));
  QTest::keyClick(dialog_->edtX, Qt::Key_Return);
  QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  QCOMPARE(dialog_->FrameRate(), 25.0);
  QCOMPARE(dialog_->FrameRect(), (common::TMovieRect{16000, 18000, -10, 9615}));
}

QTEST_MAIN(MovieDialogTest)
#include "MovieDialogTest.moc"
