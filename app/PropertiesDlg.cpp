/*
 * Builds the Properties dialog's rows as name/value text pairs from a document record and a
 * colour, then shows them in a read-only two-column tree list. The constructor fills the list from
 * PropertyRows, gives the location row its tooltip, sizes the columns with FitListToRows and lets
 * a fixed-size layout take the dialog's size from the list. Double-clicks on the list's viewport
 * reach lvPropertiesDblClick through the event filter, which opens the location row's file or
 * folder with the desktop shell. Paths cross between std::string and QString in the local
 * file-name encoding, while every other value is read as UTF-8.
 */
#include "app/PropertiesDlg.h"

#include "app/DesktopShell.h"
#include "app/NumberText.h"
#include "common/VerInfo.h"
#include "platform/Files.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

// The scene in pixels: the signed twips divided by 20, truncated toward zero.
std::string PixelPair(std::int32_t x, std::int32_t y) {
  // For corners of 11000 and 8000 twips this gives "550×400 px"; -30 twips gives -1, not -2.
  return FormatInt(x / common::TwipsPerPixel) + "\u00D7" + FormatInt(y / common::TwipsPerPixel) +
         " px";
}

// True only when both halves are 0; PropertyRows then leaves out the projector version row.
bool IsZeroVersion(const common::TModuleVersion& version) {
  return version.VersionMS == 0 && version.VersionLS == 0;
}

// ToPath below is the reverse, so a path read from the list goes back to the file-name bytes it
// came from.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

std::string GetMediaName(common::TMediaKind media) {
  switch (media) {
    case common::TMediaKind::mkSWF: return "SWF";
    case common::TMediaKind::mkProjector: return "Projector";
    default: return {};
  }
}

// Location must stay the first row: the constructor, FitListToRows and lvPropertiesDblClick all
// take row 0 to be the location.
std::vector<std::pair<std::string, std::string>> PropertyRows(const common::TSWFData& data,
                                                             TColor color) {
  const common::TMovieInfo& info = data.Info;
  const bool projector = data.Media == common::TMediaKind::mkProjector;
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back("Location", data.Location);
  rows.emplace_back("Media", GetMediaName(data.Media));
  rows.emplace_back("Type", common::GetFamilyName(info.Family, 0));
  rows.emplace_back("Version", FormatInt(info.Version) + ".0");
  // A projector gets two sizes: the file on disk at the location, and the embedded movie's length;
  // a size read as 0 or less gets no row.
  if (projector) {
    std::int64_t size = common::GetFileSizeByName(data.Location);
    if (size > 0) rows.emplace_back("Projector size", common::FormatByteSize(2, size));
    // Any non-zero part counts: the packed form would lose a major version of 256.
    common::TModuleVersion version = common::GetFileVersion(data.Location);
    if (!IsZeroVersion(version)) rows.emplace_back("Projector version", common::VersionToStr(version));
    rows.emplace_back("Object size", common::FormatByteSize(2, info.FileLength));
  } else {
    rows.emplace_back("Size", common::FormatByteSize(2, info.FileLength));
  }
  // Three cases: below version 6 there is no compression; from version 6 a compressed movie also
  // gets its ratio and stream size, and an uncompressed one gets a "Compressed" row.
  if (info.Version < 6) {
    rows.emplace_back("Compression supported", "No");
  } else if (info.Compressed) {
    rows.emplace_back("Compression supported", "Yes");
    rows.emplace_back("Compression ratio", FormatFixed(info.CompressionRatio, 2) + "% (" +
                                               common::FormatByteSize(2, info.StreamSize) + ")");
  } else {
    rows.emplace_back("Compressed", "No");
  }
  // Both rows convert the raw corners, so the size row shows Xmax and Ymax, not their distance
  // from the minimum corner.
  rows.emplace_back("Scene position", PixelPair(info.Xmin, info.Ymin));
  rows.emplace_back("Scene size", PixelPair(info.Xmax, info.Ymax));
  // Only exactly 1 takes the singular; 0 reads "0 frames".
  rows.emplace_back("Frame count", FormatInt(info.FrameCount) + (info.FrameCount == 1 ? " frame" : " frames"));
  // A rate of 24 with a zero fraction byte shows "24 fps"; any non-zero fraction shows FrameRate
  // with two decimals, such as "29.97 fps".
  rows.emplace_back("Frame rate", (info.FrameRateFrac != 0 ? FormatFixed(info.FrameRate, 2)
                                                           : FormatInt(info.FrameRateInt)) +
                                      " fps");
  rows.emplace_back("Background color",
                    ColorToText(color, 0) + " (RGB: " + ColorToText(color, 7) + ")");
  return rows;
}

TPropertiesDialog::TPropertiesDialog(const common::TSWFData& document, TColor color, QWidget* parent)
    : TDialogForm(QStringLiteral("Properties"), parent) {
  setObjectName(QStringLiteral("PropertiesDialog"));

  // Rows cannot be edited, reordered or sorted from the header, so they keep the order of
  // PropertyRows.
  lvProperties = new QTreeWidget(this);
  lvProperties->setObjectName(QStringLiteral("lvProperties"));
  lvProperties->setColumnCount(2);
  lvProperties->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  lvProperties->setColumnWidth(0, 120);
  lvProperties->setColumnWidth(1, 200);
  lvProperties->setRootIsDecorated(false);
  lvProperties->setItemsExpandable(false);
  lvProperties->setUniformRowHeights(true);
  lvProperties->setSelectionMode(QAbstractItemView::SingleSelection);
  lvProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvProperties->header()->setSectionsClickable(false);
  lvProperties->header()->setSectionsMovable(false);
  // Mouse events of a tree widget arrive at its viewport, so the filter is installed there rather
  // than on the list.
  lvProperties->viewport()->installEventFilter(this);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setMinimumSize(97, 23);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  // The copy lives only while the list is filled.
  const common::TSWFData copy = document;
  // Only the location goes through FromPath, because it is a file path; every other value is UTF-8
  // text.
  for (const auto& [name, value] : PropertyRows(copy, color)) {
    AddProperty(QString::fromStdString(name),
                name == "Location" ? FromPath(value) : QString::fromStdString(value));
  }
  // A long path is cut in its middle, so its file name stays in sight; the row's tooltip holds
  // it whole.
  lvProperties->setTextElideMode(Qt::ElideMiddle);
  // The list is widened to its rows by FitListToRows instead; only the location text is elided.
  lvProperties->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (QTreeWidgetItem* location = lvProperties->topLevelItem(0)) {
    location->setToolTip(0, location->text(1));
    location->setToolTip(1, location->text(1));
  }
  // This must follow the rows, which it measures, and precede the layout, which takes the list's
  // minimum size.
  FitListToRows();

  // The dialog lays out from its contents: never smaller than its design (340 x 316), and as
  // large as the rows need with the desktop's font.
  auto* dialogLayout = new QVBoxLayout(this);
  dialogLayout->setContentsMargins(8, 8, 8, 8);
  // The dialog takes exactly the layout's size hint and cannot be resized by the user.
  dialogLayout->setSizeConstraint(QLayout::SetFixedSize);
  dialogLayout->addWidget(lvProperties);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  dialogLayout->addLayout(buttons);
  // Activating now gives the dialog its size before it is first shown.
  dialogLayout->activate();
}

// Both widths start from the constructor's 120 and 200, so columns only ever grow; the height is
// the header plus, for each row, its taller cell.
void TPropertiesDialog::FitListToRows() {
  // Every name shows whole, and so does every value but the location's.
  int names = 120;
  int values = 200;
  int rowsHeight = 0;
  QAbstractItemModel* model = lvProperties->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QSize name = lvProperties->sizeHintForIndex(model->index(row, 0));
    const QSize value = lvProperties->sizeHintForIndex(model->index(row, 1));
    names = std::max(names, name.width());
    // Row 0 is skipped so a long path never widens the dialog; it is elided and carried whole in
    // its tooltip.
    if (row > 0) values = std::max(values, value.width());
    rowsHeight += std::max(name.height(), value.height());
  }
  lvProperties->setColumnWidth(0, names);
  lvProperties->setColumnWidth(1, values);
  const int frame = 2 * lvProperties->frameWidth();
  // The floors 324 and 271 with the 8-pixel margins on each side give the 340-pixel design width;
  // with a frame width of 2, the starting columns need 120 + 200 + 4 = 324.
  lvProperties->setMinimumSize(std::max(324, names + values + frame),
                               std::max(271, lvProperties->header()->sizeHint().height() + rowsHeight + frame));
}

void TPropertiesDialog::AddProperty(const QString& name, const QString& value) {
  // The list takes ownership of the item and appends it as a top-level row; no pointer to it is
  // kept.
  new QTreeWidgetItem(lvProperties, {name, value});
}

void TPropertiesDialog::lvPropertiesDblClick() {
  const QList<QTreeWidgetItem*> selected = lvProperties->selectedItems();
  // Only a single selected row that is row 0, the location, acts; any other selection does
  // nothing.
  if (selected.size() != 1 || lvProperties->indexOfTopLevelItem(selected.front()) != 0) return;
  const std::string path = ToPath(selected.front()->text(1));
  const std::string folder = platform::ExtractFileDir(path);
  // When neither the file nor a non-empty, existing folder part is found, nothing happens.
  if (platform::FileExists(path)) {
    DesktopShell().ShowFile(FromPath(path));
  } else if (!folder.empty() && platform::DirectoryExists(folder)) {
    DesktopShell().ShowFolder(FromPath(folder));
  }
}

bool TPropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
  // The press in front of a double-click has already chosen the row.
  if (watched == lvProperties->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    lvPropertiesDblClick();
  }
  // The event is passed on to QDialog's filter, not consumed here, so the list still handles the
  // double-click.
  return QDialog::eventFilter(watched, event);
}

}  // namespace app
