/*
 * Builds a fixed-size About dialog from labels and widgets placed at set positions: a logo, the
 * program name and version, the maker's notice, a two-column list of player versions, a separator,
 * a link label and an OK button. The constructor creates every child and then calls FormCreate,
 * which sets the white background, appends the program version to its label and fills the list
 * from PlayerVersionRows. Clicks on the link label are caught by the dialog's event filter and
 * passed to lblLinkClick, which opens the maker's address with ShellOpen.
 */
#include "app/AboutDlg.h"

#include "app/ColorUtils.h"
#include "app/DesktopShell.h"
#include "app/MainPictures.h"
#include "app/player/FlashPlayerControl.h"
#include "common/SWFMedia.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace app {

namespace {

// Splits the colour into its red, green and blue bytes; the QColor built from three components is
// fully opaque.
QColor ToQColor(TColor color) {
  const TRGBBytes rgb = SplitRGB(color);
  return {rgb.Red, rgb.Green, rgb.Blue};
}

// A version as the player reports one: each part kept to one byte (a larger part counts as 255).
common::TModuleVersion AtPlayerPrecision(const common::TModuleVersion& version) {
  std::uint16_t parts[4] = {};
  // DecodeVersion writes the four 16-bit parts of the version, most significant first.
  common::DecodeVersion(version, parts[0], parts[1], parts[2], parts[3]);
  for (std::uint16_t& part : parts) part = std::min<std::uint16_t>(part, 255);
  return common::EncodeVersion(parts[0], parts[1], parts[2], parts[3]);
}

// The picture is scaled to fit the given rectangle without distortion and is centred in it. The
// label has the dialog as parent, so Qt deletes it with the dialog.
QLabel* PictureLabel(QWidget* parent, const char* name, const QPixmap& picture, const QRect& place) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(picture.scaled(place.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return label;
}

QLabel* TextLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  // Plain text keeps Qt from reading the caption as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(place);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

std::vector<TVersionRow> PlayerVersionRows(const common::TModuleVersion& usingVersion,
                                           const common::TModuleVersion& installedVersion, bool installed) {
  std::vector<TVersionRow> rows;
  switch (common::CompareVersions(usingVersion, AtPlayerPrecision(installedVersion))) {
    case 0:
      rows.push_back({"Using", common::VersionToStr(installedVersion)});
      break;
    case 1:
      rows.push_back({"Using", common::VersionToStr(usingVersion)});
      // Only in this case does the list show "(none)" when no player is installed; otherwise the
      // installed version is printed as given.
      rows.push_back({"Installed", installed ? common::VersionToStr(installedVersion) : std::string("(none)")});
      break;
    // Any result other than 0 or 1 lists the installed version first.
    default:
      rows.push_back({"Installed", common::VersionToStr(installedVersion)});
      rows.push_back({"Using", common::VersionToStr(usingVersion)});
      break;
  }
  return rows;
}

// The dialog keeps a fixed size, so the child rectangles below fit without any layout.
TAboutDialog::TAboutDialog(QWidget* parent) : TDialogForm(QStringLiteral("About"), parent) {
  setObjectName(QStringLiteral("AboutDialog"));
  setFixedSize(367, 221);
  // The 8-point Tahoma font is set on the dialog before any child exists, so every label and the
  // list inherit it.
  QFont tahoma = font();
  tahoma.setFamily(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);

  Logo = PictureLabel(this, "Logo", LogoPicture(), QRect(8, 8, 96, 96));
  const QPixmap logotype = LogotypePicture();
  // The logotype keeps its own pixel size, so the scaling in PictureLabel leaves it unchanged.
  Logotype = PictureLabel(this, "Logotype", logotype, QRect(QPoint(119, 8), logotype.size()));
  lblAppVersion = TextLabel(this, "lblAppVersion", QStringLiteral("Korvish\u00AE Quillon\u2122 Version"),
                            QRect(119, 48, 240, 13));
  lblAppCopyright = TextLabel(this, "lblAppCopyright", QString::fromUtf8(MakerNotice), QRect(119, 75, 240, 26));
  lblOCXVersion = TextLabel(this, "lblOCXVersion", QStringLiteral("Flash version:"), QRect(119, 113, 240, 13));
  // adjustSize shrinks the label to its text, so the rectangle given above only sets its top-left
  // corner.
  lblOCXVersion->adjustSize();
  Image1 = PictureLabel(this, "Image1", PlayerBadgePicture(), QRect(8, 132, 96, 38));

  lvProperties = new QTreeWidget(this);
  lvProperties->setObjectName(QStringLiteral("lvProperties"));
  lvProperties->setGeometry(119, 132, 240, 38);
  lvProperties->setColumnCount(2);
  lvProperties->setColumnWidth(0, 80);
  lvProperties->setColumnWidth(1, 140);
  // The list is a plain read-only table: no header, no tree lines, whole rows selected and no
  // editing.
  lvProperties->setHeaderHidden(true);
  lvProperties->setRootIsDecorated(false);
  lvProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvProperties->header()->setSectionsClickable(false);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(8, 181, 351, 3);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);

  lblLink = TextLabel(this, "lblLink", QString::fromUtf8(MakerWebAddress), QRect(14, 194, 260, 13));
  lblLink->adjustSize();
  QPalette linkPalette = lblLink->palette();
  linkPalette.setColor(QPalette::WindowText, ToQColor(13395456));
  lblLink->setPalette(linkPalette);
  lblLink->setCursor(Qt::PointingHandCursor);
  // Mouse events on the link label now reach eventFilter first.
  lblLink->installEventFilter(this);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(284, 190, 75, 23);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  // FormCreate runs last because it writes to lblAppVersion and lvProperties, which must exist by
  // then.
  FormCreate();
}

void TAboutDialog::FormCreate() {
  // The form is white; blended with white it stays so, as the form's colour decides.
  const TColor formColor = BlendColors(MakeRGB(255, 255, 255), MakeRGB(255, 255, 255), 75);
  QPalette background = palette();
  background.setColor(QPalette::Window, ToQColor(formColor));
  setPalette(background);
  setAutoFillBackground(true);

  // With ProgramVersion {1, 2, 0, 1050} the label ends in " 1.2.0.1050".
  lblAppVersion->setText(lblAppVersion->text() +
                         QString::asprintf(" %d.%d.%d.%d", ProgramVersion[0], ProgramVersion[1], ProgramVersion[2],
                                           ProgramVersion[3]));

  const common::TModuleVersion usingVersion =
      common::IntToVersion(static_cast<std::int32_t>(TFlashPlayerControl::ModuleVersion()));
  const common::TModuleVersion installedVersion = common::GetInstalledFlashVersion();
  for (const TVersionRow& row : PlayerVersionRows(usingVersion, installedVersion, common::IsFlashInstalled())) {
    AddRow(QString::fromUtf8(row.Caption), QString::fromStdString(row.Value));
  }
}

void TAboutDialog::AddRow(const QString& caption, const QString& value) {
  // Creating the item with the tree as parent appends it as the last top-level row; the tree owns
  // it.
  auto* item = new QTreeWidgetItem(lvProperties);
  item->setText(0, caption);
  item->setText(1, value);
}

void TAboutDialog::lblLinkClick() { ShellOpen(MakerWebAddress); }

// A left-button release on the link label opens the address and is consumed. Every other event
// goes to the base filter.
bool TAboutDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblLink && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lblLinkClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace app
