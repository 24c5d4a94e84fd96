/*
 * Builds and runs the dialog that edits a movie's header: a General page with the version and
 * compression lists, and a Clip page with position, size and frame-rate fields plus preset rate
 * buttons. The constructor copies the movie info, fills the fields in whole pixels and then
 * records what each field shows. After OK, FrameRect and FrameRate compare the fields with those
 * records and hand back the movie's exact values for untouched fields, so pixel rounding never
 * reaches the header. cbVersionChange keeps the compression list in step with the chosen version,
 * and edtFpsChange greys the preset that matches the current rate.
 */
#include "app/MovieDlg.h"

#include "app/BMDSpinEdit.h"
#include "app/NumberText.h"
#include "app/SpinEditMath.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

// The versions a header can be raised to: the movie's own up to 11, or only its own above that.
constexpr int HighestOfferedVersion = 11;
// Compression is a feature of version 6 and above.
constexpr int FirstCompressedVersion = 6;

// Every numeric field of the dialog is whole-numbered, with step 1 and precision 0, and differs
// only in its range.
TBMDSpinEdit* MakeField(QWidget* parent, const char* name, double minValue, double maxValue) {
  auto* field = new TBMDSpinEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->SetIncrement(1);
  field->SetPrecision(0);
  field->SetMinValue(minValue);
  field->SetMaxValue(maxValue);
  return field;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// A twips value from pixels, kept within 32 bits.
std::int32_t PixelsToTwips(std::int64_t pixels) {
  // The product is taken in 64 bits before clamping: 8190 px gives 163800 twips, while 200000000
  // px would give 4000000000 and is held at INT32_MAX rather than wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      pixels * common::TwipsPerPixel, INT32_MIN, INT32_MAX));
}

}  // namespace

TMovieDialog::TMovieDialog(const common::TSWFData& document, QWidget* parent)
    : TDialogForm(QStringLiteral("Movie"), parent), info_(document.Info) {
  setObjectName(QStringLiteral("MovieDialog"));

  // The dialog lays out from its contents, so that every field shows its values whole and nothing
  // is cut by its group box with any font; it is never smaller than its design (266 x 262) and
  // keeps the size its contents give it.
  auto* dialogLayout = new QVBoxLayout(this);
  dialogLayout->setContentsMargins(8, 8, 8, 8);
  dialogLayout->setSizeConstraint(QLayout::SetFixedSize);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setMinimumSize(250, 217);
  dialogLayout->addWidget(PageControl1);

  // General: compression and version.
  tsGeneral = new QWidget;
  tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
  auto* general = new QVBoxLayout(tsGeneral);
  gbCompression = new QGroupBox(QStringLiteral("Compression"), tsGeneral);
  gbCompression->setObjectName(QStringLiteral("gbCompression"));
  cbCompression = new QComboBox(gbCompression);
  cbCompression->setObjectName(QStringLiteral("cbCompression"));
  (new QVBoxLayout(gbCompression))->addWidget(cbCompression);
  gbVersion = new QGroupBox(QStringLiteral("Version"), tsGeneral);
  gbVersion->setObjectName(QStringLiteral("gbVersion"));
  cbVersion = new QComboBox(gbVersion);
  cbVersion->setObjectName(QStringLiteral("cbVersion"));
  (new QVBoxLayout(gbVersion))->addWidget(cbVersion);
  general->addWidget(gbCompression);
  general->addWidget(gbVersion);
  general->addStretch();
  PageControl1->addTab(tsGeneral, QStringLiteral("General"));

  // Clip: position, size and frame rate.
  tsClip = new QWidget;
  tsClip->setObjectName(QStringLiteral("tsClip"));
  auto* clip = new QVBoxLayout(tsClip);
  auto pairBox = [this](QWidget* page, QGroupBox*& box, const char* boxName, const char* title,
                        TBMDSpinEdit*& first, const char* firstName, double firstMin,
                        double firstMax, QLabel*& times, const char* timesName,
                        TBMDSpinEdit*& second, const char* secondName, double secondMin,
                        double secondMax, QLabel*& px, const char* pxName) {
    box = new QGroupBox(QString::fromLatin1(title), page);
    box->setObjectName(QString::fromLatin1(boxName));
    auto* row = new QHBoxLayout(box);
    first = MakeField(box, firstName, firstMin, firstMax);
    times = MakeLabel(box, timesName, "x");
    second = MakeField(box, secondName, secondMin, secondMax);
    px = MakeLabel(box, pxName, "px");
    // Stretch factor 1 on both fields shares any extra width between them, while the labels keep
    // their natural size.
    row->addWidget(first, 1);
    row->addWidget(times);
    row->addWidget(second, 1);
    row->addWidget(px);
  };
  // pairBox writes the widgets it creates into the members passed by reference, so each call fills
  // one group box and its two fields and two labels; X takes -8190..8190 and Y -32767..32767.
  pairBox(tsClip, gbPosition, "gbPosition", "Position", edtX, "edtX", -8190, 8190, lblPosx,
          "lblPosx", edtY, "edtY", -32767, 32767, lblPosPx, "lblPosPx");
  pairBox(tsClip, gbSize, "gbSize", "Size", edtWidth, "edtWidth", 0, 8190, lblSizex, "lblSizex",
          edtHeight, "edtHeight", 0, 8190, lblSizePx, "lblSizePx");
  gbFrameRate = new QGroupBox(QStringLiteral("Frame rate"), tsClip);
  gbFrameRate->setObjectName(QStringLiteral("gbFrameRate"));
  auto* rateRow = new QHBoxLayout(gbFrameRate);
  edtFps = MakeField(gbFrameRate, "edtFps", 1, 200);
  edtFps->SetValue(1);
  rateRow->addWidget(edtFps, 1);
  // Each preset keeps its rate in the "Tag" property, which SetFps and edtFpsChange read back.
  // NoFocus keeps the buttons out of the Tab order between fields.
  auto preset = [this, rateRow](const char* name, int fps) {
    auto* button = new QToolButton(gbFrameRate);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromStdString(FormatInt(fps)));
    button->setProperty("Tag", fps);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    // All presets share one slot, which tells them apart by sender().
    connect(button, &QToolButton::clicked, this, &TMovieDialog::SetFps);
    rateRow->addWidget(button);
    return button;
  };
  btn12fps = preset("btn12fps", 12);
  btn16fps = preset("btn16fps", 16);
  btn24fps = preset("btn24fps", 24);
  btn35fps = preset("btn35fps", 35);
  lblFps = MakeLabel(gbFrameRate, "lblFps", "fps");
  rateRow->addWidget(lblFps);
  clip->addWidget(gbPosition);
  clip->addWidget(gbSize);
  clip->addWidget(gbFrameRate);
  clip->addStretch();
  PageControl1->addTab(tsClip, QStringLiteral("Clip"));

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setMinimumSize(75, 23);
  btnOk->setDefault(true);
  // Connected to the override, so the fields are normalized before the dialog closes.
  connect(btnOk, &QPushButton::clicked, this, &TMovieDialog::accept);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setMinimumSize(75, 23);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  dialogLayout->addLayout(buttons);

  // Connected before the lists are filled; the filling below blocks this signal and calls the slot
  // once by hand.
  connect(cbVersion, &QComboBox::currentIndexChanged, this, &TMovieDialog::cbVersionChange);
  connect(edtFps, &TBMDSpinEdit::OnChange, this, &TMovieDialog::edtFpsChange);

  // The fields show the frame in whole pixels (the twips divided by 20 toward zero) and the
  // frame rate as a whole number.
  edtX->SetValue(info_.Xmin / common::TwipsPerPixel);
  edtY->SetValue(info_.Ymin / common::TwipsPerPixel);
  // The Size fields show Xmax and Ymax, the right and bottom edges, and FrameRect reads them back
  // as such.
  edtWidth->SetValue(info_.Xmax / common::TwipsPerPixel);
  edtHeight->SetValue(info_.Ymax / common::TwipsPerPixel);
  edtFps->SetValue(info_.FrameRate);
  // Brings the preset buttons in line with the loaded rate before the dialog is shown.
  edtFpsChange();

  {
    QSignalBlocker blocker(cbVersion);
    // The item data is the version number that SelectedVersion and cbVersionChange read. For a
    // movie of version 8 the list holds 8.0 to 11.0; for version 13 it holds only 13.0, so a
    // version can only be kept or raised.
    const int own = info_.Version;
    const int last = own <= HighestOfferedVersion ? HighestOfferedVersion : own;
    for (int version = own; version <= last; ++version) {
      cbVersion->addItem(QString::fromStdString(FormatInt(version) + ".0"), version);
    }
    // Index 0 is always the movie's own version.
    cbVersion->setCurrentIndex(0);
  }
  // Run once by hand because the blocker kept addItem's index change from reaching the slot.
  cbVersionChange();

  // Recorded after filling, so these are the values as the fields hold them: Xmin 30 twips shows
  // as 1, and if the user leaves 1 there, FrameRect returns 30 rather than 20.
  shownX_ = edtX->AsInteger();
  shownY_ = edtY->AsInteger();
  shownWidth_ = edtWidth->AsInteger();
  shownHeight_ = edtHeight->AsInteger();
  shownFps_ = edtFps->Value();

  // Tab goes from field to field and on to the buttons; the page tabs are switched with Ctrl+Tab
  // or a click and take no focus, so the dialog opens with the first field of "Clip" focused and
  // what is typed at once goes there.
  PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);

  // Opens on the Clip page, the page the focus comment above refers to.
  PageControl1->setCurrentWidget(tsClip);
  // Applies the fixed-size layout now, so the dialog has its final size before it is shown and
  // centred.
  dialogLayout->activate();
}

bool TMovieDialog::Execute() { return exec() == QDialog::Accepted; }

void TMovieDialog::accept() {
  // Normalizing before QDialog::accept means that FrameRect and FrameRate, read after Execute, see
  // values inside each field's range.
  for (TBMDSpinEdit* field : {edtX, edtY, edtWidth, edtHeight, edtFps}) field->Normalize();
  QDialog::accept();
}

common::TMovieRect TMovieDialog::FrameRect() {
  // A field whose integer still equals what was shown gives the movie's own twips; any other value
  // is converted from pixels.
  auto pick = [](TBMDSpinEdit* field, std::int64_t shown, std::int32_t own) {
    std::int64_t now = field->AsInteger();
    return now == shown ? own : PixelsToTwips(now);
  };
  std::int32_t x = pick(edtX, shownX_, info_.Xmin);
  std::int32_t y = pick(edtY, shownY_, info_.Ymin);
  std::int32_t right = pick(edtWidth, shownWidth_, info_.Xmax);
  std::int32_t bottom = pick(edtHeight, shownHeight_, info_.Ymax);
  // A rectangle typed inside out is put right: x 100 with right edge 40 gives minimum 40 and
  // maximum 100.
  return {std::min(x, right), std::max(x, right), std::min(y, bottom), std::max(y, bottom)};
}

double TMovieDialog::FrameRate() {
  double now = edtFps->Value();
  // shownFps_ was read from this same field, so an untouched field compares exactly equal.
  if (now != shownFps_) return now;
  // The 8.8 value of the header, exactly.
  return info_.FrameRateInt + info_.FrameRateFrac / 256.0;
}

std::uint8_t TMovieDialog::SelectedVersion() const {
  // The item data set in the constructor is the version number itself.
  return static_cast<std::uint8_t>(cbVersion->currentData().toInt());
}

// With only the "Not supported" item in the list this gives 0, which the header's mapping reads as
// "Auto".
int TMovieDialog::CompressionIndex() const { return cbCompression->currentIndex(); }

void TMovieDialog::cbVersionChange() {
  const int version = cbVersion->currentData().toInt();
  // Read before clear(), which would reset the index to -1.
  const int previous = cbCompression->currentIndex();
  const bool supported = version >= FirstCompressedVersion;
  cbCompression->setEnabled(supported);
  // Updates are paused while the list is rebuilt, so it is painted once, after the new items are
  // in.
  cbCompression->setUpdatesEnabled(false);
  cbCompression->clear();
  if (supported) {
    cbCompression->addItems({QStringLiteral("Auto"), QStringLiteral("Yes"), QStringLiteral("No")});
    // The choice survives a rebuild within the supported versions: "No" (2) stays "No" when moving
    // from 8 to 9. Coming from "Not supported" the index is 0, so "Auto" is selected; -1 from an
    // empty list also falls back to 0.
    cbCompression->setCurrentIndex(previous >= 0 && previous < 3 ? previous : 0);
  } else {
    cbCompression->addItem(QStringLiteral("Not supported"));
    cbCompression->setCurrentIndex(0);
  }
  cbCompression->setUpdatesEnabled(true);
}

void TMovieDialog::edtFpsChange() {
  // Read without repairing the text, so that a field being retyped is left alone.
  const std::int64_t rate = spinedit::RoundToInt64(edtFps->PeekValue());
  for (QToolButton* button : {btn12fps, btn16fps, btn24fps, btn35fps}) {
    button->setEnabled(rate != button->property("Tag").toInt());
  }
}

void TMovieDialog::SetFps() {
  // sender() is null when the slot is called directly, and qobject_cast gives null for a sender
  // that is not a tool button; in both cases nothing changes.
  if (auto* button = qobject_cast<QToolButton*>(sender())) {
    edtFps->SetValue(button->property("Tag").toInt());
  }
}

}  // namespace app
