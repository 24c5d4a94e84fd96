#include "app/PropertiesDlg.h"

#include "app/DesktopShell.h"
#include "app/NumberText.h"
#include "common/VerInfo.h"
#include "platform/Files.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace app {
namespace {

// The scene in pixels: the signed twips divided by 20, truncated toward zero.
std::string PixelPair(std::int32_t x, std::int32_t y) {
  return FormatInt(x / common::TwipsPerPixel) + "\u00D7" + FormatInt(y / common::TwipsPerPixel) +
         " px";
}

bool IsZeroVersion(const common::TModuleVersion& version) {
  return version.VersionMS == 0 && version.VersionLS == 0;
}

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

std::vector<std::pair<std::string, std::string>> PropertyRows(const common::TSWFData& data,
                                                             TColor color) {
  const common::TMovieInfo& info = data.Info;
  const bool projector = data.Media == common::TMediaKind::mkProjector;
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back("Location", data.Location);
  rows.emplace_back("Media", GetMediaName(data.Media));
  rows.emplace_back("Type", common::GetFamilyName(info.Family, 0));
  rows.emplace_back("Version", FormatInt(info.Version) + ".0");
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
  if (info.Version < 6) {
    rows.emplace_back("Compression supported", "No");
  } else if (info.Compressed) {
    rows.emplace_back("Compression supported", "Yes");
    rows.emplace_back("Compression ratio", FormatFixed(info.CompressionRatio, 2) + "% (" +
                                               common::FormatByteSize(2, info.StreamSize) + ")");
  } else {
    rows.emplace_back("Compressed", "No");
  }
  rows.emplace_back("Scene position", PixelPair(info.Xmin, info.Ymin));
  rows.emplace_back("Scene size", PixelPair(info.Xmax, info.Ymax));
  rows.emplace_back("Frame count", FormatInt(info.FrameCount) + (info.FrameCount == 1 ? " frame" : " frames"));
  rows.emplace_back("Frame rate", (info.FrameRateFrac != 0 ? FormatFixed(info.FrameRate, 2)
                                                           : FormatInt(info.FrameRateInt)) +
                                      " fps");
  rows.emplace_back("Background color",
                    ColorToText(color, 0) + " (RGB: " + ColorToText(color, 7) + ")");
  return rows;
}

TPropertiesDialog::TPropertiesDialog(const common::TSWFData& document, TColor color, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PropertiesDialog"));
  setWindowTitle(QStringLiteral("Properties"));
  setFixedSize(340, 316);

  lvProperties = new QTreeWidget(this);
  lvProperties->setObjectName(QStringLiteral("lvProperties"));
  lvProperties->setGeometry(8, 8, 324, 271);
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
  lvProperties->viewport()->installEventFilter(this);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(235, 285, 97, 23);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  // The copy lives only while the list is filled.
  const common::TSWFData copy = document;
  for (const auto& [name, value] : PropertyRows(copy, color)) {
    AddProperty(QString::fromStdString(name),
                name == "Location" ? FromPath(value) : QString::fromStdString(value));
  }
}

void TPropertiesDialog::AddProperty(const QString& name, const QString& value) {
  new QTreeWidgetItem(lvProperties, {name, value});
}

void TPropertiesDialog::lvPropertiesDblClick() {
  const QList<QTreeWidgetItem*> selected = lvProperties->selectedItems();
  if (selected.size() != 1 || lvProperties->indexOfTopLevelItem(selected.front()) != 0) return;
  const std::string path = ToPath(selected.front()->text(1));
  const std::string folder = platform::ExtractFileDir(path);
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
  return QDialog::eventFilter(watched, event);
}

}  // namespace app
