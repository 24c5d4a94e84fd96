// The Properties dialog's rows for movies and projectors, in the C locale and under a decimal
// comma, and the double-click on the location row through a fake desktop shell.
#include "app/DesktopShell.h"
#include "app/PropertiesDlg.h"

#include "LayoutChecks.h"
#include "support/MovieFixtures.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/PeImageBuilder.h"
#include "platform/Streams.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <memory>

using swftest::MovieLayout;
using testsupport::Bytes;

namespace {

// Records what the dialog asks of the desktop.
class FakeShell final : public app::IDesktopShell {
public:
  // One entry per request, a verb and its argument, so a test compares the whole sequence at once;
  // an empty list means the dialog asked nothing of the desktop.
  QStringList calls;
  void OpenDocument(const QString& target) override { calls << "open " + target; }
  void StartProgram(const QString& program, const QStringList& arguments) override {
    calls << "start " + program + " " + arguments.join(' ');
  }
  void ShowFile(const QString& fileName) override { calls << "file " + fileName; }
  void ShowFolder(const QString& folder) override { calls << "folder " + folder; }
};

using Rows = QList<QPair<QString, QString>>;

}  // namespace

// Registers Bytes with the meta-type system so QTest::addColumn<Bytes> and QFETCH can carry file
// contents in data rows.
Q_DECLARE_METATYPE(Bytes)

class PropertiesDialogTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void rows_data();
  void rows();
  void dialogLayout();
  void rowsShowWhole_data();
  void rowsShowWhole();
  void doubleClickShowsTheFile();
  void doubleClickShowsTheFolderOfAVanishedFile();
  void doubleClickDoesNothingWhenFolderIsGone();
  void doubleClickOnOtherRowsDoesNothing();
  void doubleClickWithoutSelectionDoesNothing();
  void okCloses();

private:
  // A fresh temporary folder per test, made in init and dropped in cleanup. It is held by pointer
  // so doubleClickDoesNothingWhenFolderIsGone can delete it while a dialog is still open.
  std::unique_ptr<testsupport::TempDir> dir_;
  FakeShell shell_;
  // Whatever shell SetDesktopShell replaced in init, put back by cleanup.
  app::IDesktopShell* previousShell_ = nullptr;
  // Receives the movie bytes that Open reads. The dialog is handed a pointer to it, and as a
  // member it outlives every dialog a test function builds.
  platform::TMemoryStream stream_;

  // Writes the file, reads it as the main window does and builds the dialog on it.
  std::unique_ptr<app::TPropertiesDialog> Open(const std::string& name, const Bytes& bytes,
                                               app::TColor color = 0xFFFFFF);
  static Rows RowsOf(const app::TPropertiesDialog& dialog);
  void DoubleClickRow(app::TPropertiesDialog& dialog, int row);
  void DoubleClickAt(app::TPropertiesDialog& dialog, QPoint at);
};

// Installs the fake shell before any dialog exists, so every double-click in these tests reaches
// FakeShell instead of the real desktop.
void PropertiesDialogTest::init() {
  dir_ = std::make_unique<testsupport::TempDir>();
  shell_.calls.clear();
  previousShell_ = app::SetDesktopShell(&shell_);
}

// Undoes init and resets the separator that rows and rowsShowWhole set.
void PropertiesDialogTest::cleanup() {
  app::SetDesktopShell(previousShell_);
  platform::ResetDecimalSeparator();
  dir_.reset();
}

// Returns null when the file is neither a movie nor a projector, or when its header cannot be
// read; each test checks for null before using the dialog.
std::unique_ptr<app::TPropertiesDialog> PropertiesDialogTest::Open(const std::string& name,
                                                                   const Bytes& bytes,
                                                                   app::TColor color) {
  const std::string path = dir_->File(name);
  testsupport::WriteFileBytes(path, bytes);
  common::TSWFData data;
  data.Location = path;
  data.Stream = &stream_;
  // The one member stream is reused, so it is emptied before each read.
  stream_.SetSize(0);
  data.Media = common::ReadMovieOrProjectorFile(path, stream_);
  if (data.Media == common::TMediaKind::mkNone || !common::ReadMovieInfo(stream_, data.Info)) {
    return nullptr;
  }
  return std::make_unique<app::TPropertiesDialog>(data, color);
}

// Property and value texts of each top-level row, in list order.
Rows PropertiesDialogTest::RowsOf(const app::TPropertiesDialog& dialog) {
  Rows rows;
  for (int i = 0; i < dialog.lvProperties->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog.lvProperties->topLevelItem(i);
    rows.append({item->text(0), item->text(1)});
  }
  return rows;
}

// The dialog is shown and exposed first, since the row's visual rectangle has no place on screen
// before that. The click lands on the row's centre.
void PropertiesDialogTest::DoubleClickRow(app::TPropertiesDialog& dialog, int row) {
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QTreeWidgetItem* item = dialog.lvProperties->topLevelItem(row);
  DoubleClickAt(dialog, dialog.lvProperties->visualItemRect(item).center());
}

// A double-click as the mouse sends it: press, release, the second press, release.
void PropertiesDialogTest::DoubleClickAt(app::TPropertiesDialog& dialog, QPoint at) {
  // Mouse events of an item view are sent to its viewport, not to the view itself.
  QWidget* viewport = dialog.lvProperties->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// The player part of a projector with a version resource of 10.0.45.2, and one without any.
static Bytes VersionedPlayer() { return testsupport::BuildPeImage(10, 0, 45, 2).bytes; }
// 2048 filler bytes with no version resource, so the projector rows carry no projector version.
static Bytes PlainPlayer() { return Bytes(2048, 0x90); }

// Expected rows are one flat list alternating name and value, paired up again by rows().
void PropertiesDialogTest::rows_data() {
  QTest::addColumn<Bytes>("file");
  QTest::addColumn<QString>("separator");
  // "{.}" stands for the decimal separator, "{path}" for the file's path.
  QTest::addColumn<QStringList>("expected");

  MovieLayout plain;
  plain.version = 8;
  plain.xmin = -30;  // -1.5 pixels, truncated toward zero
  plain.ymin = 10;
  plain.rateFrac = 248;  // 29.96875
  plain.rateInt = 29;
  plain.frames = 1;
  // 1536 bytes are 1536/1024 = 1.50 KB.
  plain.length = 1536;
  // -30 twips is -1.5 pixels and 10 twips is 0.5, shown as -1 and 0. 29.96875 fps shows with two
  // decimals as 29.97, and one frame takes the singular.
  const QStringList plainRows = {
      "Location", "{path}", "Media", "SWF", "Type", "Macromedia Shockwave Flash",
      "Version", "8.0", "Size", "1{.}50 KB", "Compressed", "No",
      "Scene position", "-1\u00D70 px", "Scene size", "640\u00D7480 px", "Frame count", "1 frame",
      "Frame rate", "29{.}97 fps", "Background color", "#FFFFFF (RGB: 255 255 255)"};
  // Each case is added once per separator, giving rows that differ only in the decimal sign.
  for (const char* separator : {".", ","}) {
    QTest::addRow("plain movie, separator %s", separator)
        << swftest::MovieOfLayout(plain) << QString(separator) << plainRows;
  }

  MovieLayout small;
  small.length = 60;
  small.frames = 2;
  for (const char* separator : {".", ","}) {
    // The projector size counts the player, the movie, and 8 bytes of marker and length: 1092/1024
    // = 1.066, shown as 1.07 KB. Object size is the movie alone, 60 bytes.
    QTest::addRow("projector with a version resource, separator %s", separator)
        << swftest::Projector(VersionedPlayer(), swftest::MovieOfLayout(small)) << QString(separator)
        << QStringList{"Location", "{path}", "Media", "Projector", "Type",
                       "Macromedia Shockwave Flash", "Version", "8.0", "Projector size",
                       "1{.}07 KB",  // 1024 + 60 + 8 bytes
                       "Projector version", "10.0.45.2", "Object size", "60 b", "Compressed", "No",
                       "Scene position", "0\u00D70 px", "Scene size", "640\u00D7480 px",
                       "Frame count", "2 frames", "Frame rate", "24 fps", "Background color",
                       "#FFFFFF (RGB: 255 255 255)"};
  }
  // The same movie behind a player without a version resource: the Projector version row is
  // absent, and 2116/1024 = 2.066 shows as 2.07 KB.
  QTest::newRow("projector without a version resource")
      << swftest::Projector(PlainPlayer(), swftest::MovieOfLayout(small)) << QString(".")
      << QStringList{"Location", "{path}", "Media", "Projector", "Type",
                     "Macromedia Shockwave Flash", "Version", "8.0", "Projector size",
                     "2{.}07 KB",  // 2048 + 60 + 8 bytes
                     "Object size", "60 b", "Compressed", "No", "Scene position", "0\u00D70 px",
                     "Scene size", "640\u00D7480 px", "Frame count", "2 frames", "Frame rate",
                     "24 fps", "Background color", "#FFFFFF (RGB: 255 255 255)"};

  // Version 5 has no compression; 6 and 10 show whether the movie is compressed. The compressed
  // movies hold 1536 bytes as 1547 (zlib's framing around stored data): 100.72 %.
  struct Versioned {
    int version;
    const char* type;
  };
  // Versions 5 and 6 share one Type text and version 10 has another, so the list covers the change
  // of Type as well as the compression rows.
  for (Versioned v : {Versioned{5, "Macromedia Shockwave Flash"}, Versioned{6, "Macromedia Shockwave Flash"},
                      Versioned{10, "Adobe Shockwave Flash"}}) {
    MovieLayout layout;
    layout.version = static_cast<std::uint8_t>(v.version);
    layout.length = 1536;
    // Zero frames shows as "0 frames", in the plural.
    layout.frames = 0;
    const QString version = QString::number(v.version) + ".0";
    const QStringList head = {"Location", "{path}", "Media", "SWF", "Type", v.type, "Version",
                              version, "Size", "1{.}50 KB"};
    const QStringList tail = {"Scene position", "0\u00D70 px", "Scene size", "640\u00D7480 px",
                              "Frame count", "0 frames", "Frame rate", "24 fps",
                              "Background color", "#FFFFFF (RGB: 255 255 255)"};
    for (const char* separator : {".", ","}) {
      // Below 6 there is only an uncompressed case, labelled "Compression supported: No"; continue
      // skips the compressed variant.
      if (v.version < 6) {
        QTest::addRow("version %d uncompressed, separator %s", v.version, separator)
            << swftest::MovieOfLayout(layout) << QString(separator)
            << head + QStringList{"Compression supported", "No"} + tail;
        continue;
      }
      QTest::addRow("version %d uncompressed, separator %s", v.version, separator)
          << swftest::MovieOfLayout(layout) << QString(separator)
          << head + QStringList{"Compressed", "No"} + tail;
      // In a compressed movie the Compressed row gives way to Compression supported and a ratio
      // row. 1547 bytes over 1536 is 100.72 %, and 1547/1024 = 1.51 KB.
      QTest::addRow("version %d compressed, separator %s", v.version, separator)
          << swftest::CompressStored(swftest::MovieOfLayout(layout)) << QString(separator)
          << head + QStringList{"Compression supported", "Yes", "Compression ratio",
                                "100{.}72% (1{.}51 KB)"} + tail;
    }
  }
}

void PropertiesDialogTest::rows() {
  QFETCH(Bytes, file);
  QFETCH(QString, separator);
  QFETCH(QStringList, expected);
  // Set before Open, so the dialog formats its rows with this row's separator.
  platform::SetDecimalSeparator(separator.toStdString());
  auto dialog = Open("movie.swf", file);
  QVERIFY(dialog != nullptr);
  const QString path = QString::fromStdString(dir_->File("movie.swf"));
  Rows want;
  // Takes name and value two at a time; the i + 1 bound drops a trailing name that has no value.
  for (int i = 0; i + 1 < expected.size(); i += 2) {
    QString value = expected[i + 1];
    value.replace("{.}", separator).replace("{path}", path);
    want.append({expected[i], value});
  }
  QCOMPARE(RowsOf(*dialog), want);
}

void PropertiesDialogTest::dialogLayout() {
  // A default layout with the colour 0x123456, whose row reads #563412 with RGB 86 52 18: the low
  // byte is shown first, as red.
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}), 0x123456);
  QVERIFY(dialog != nullptr);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Properties"));
  // Never smaller than its design, and as large as its rows make it; it is not resized.
  QVERIFY(dialog->width() >= 340 && dialog->height() >= 316);
  QCOMPARE(dialog->minimumSize(), dialog->size());
  QCOMPARE(dialog->maximumSize(), dialog->size());
  QCOMPARE(dialog->lvProperties->objectName(), QStringLiteral("lvProperties"));
  QCOMPARE(dialog->lvProperties->headerItem()->text(0), QStringLiteral("Property"));
  QCOMPARE(dialog->lvProperties->headerItem()->text(1), QStringLiteral("Value"));
  QVERIFY(dialog->lvProperties->columnWidth(0) >= 120);
  QVERIFY(dialog->lvProperties->columnWidth(1) >= 200);
  // The column headings do not respond to clicks.
  QVERIFY(!dialog->lvProperties->header()->sectionsClickable());
  QCOMPARE(dialog->btnOk->text(), QStringLiteral("OK"));
  QVERIFY(dialog->btnOk->isDefault());
  QCOMPARE(RowsOf(*dialog).last().second, QStringLiteral("#563412 (RGB: 86 52 18)"));
}

// Every name and every value but a long path shows whole, in the C and a German locale; the path
// is cut in its middle on the screen and whole in the row's tooltip, and nothing is cut by the
// dialog.
void PropertiesDialogTest::rowsShowWhole_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("separator");
  QTest::newRow("C locale") << QLocale::c() << ".";
  QTest::newRow("German locale") << QLocale(QLocale::German, QLocale::Germany) << ",";
}

// The header values are picked for the widest texts: xmin -163800 and ymin -655340 twips, a length
// of 123456789 bytes, 65535 frames, and version 5 for the longer label Compression supported. The
// file lies two 60-character folders deep.
void PropertiesDialogTest::rowsShowWhole() {
  QFETCH(QLocale, locale);
  QFETCH(QString, separator);
  const QLocale oldLocale;
  QLocale::setDefault(locale);
  platform::SetDecimalSeparator(separator.toStdString());
  MovieLayout layout;
  layout.version = 5;
  layout.xmin = -163800;
  layout.ymin = -655340;
  layout.length = 123456789;
  layout.frames = 65535;
  const std::string folder = dir_->File(std::string(60, 'f') + "/" + std::string(60, 'g'));
  // Both folder levels are created before Open writes the file into them.
  QVERIFY(platform::ForceDirectories(folder));
  const std::string name = std::string(60, 'f') + "/" + std::string(60, 'g') + "/a movie of a long name.swf";
  auto dialog = Open(name, swftest::MovieOfLayout(layout), 0x123456);
  QVERIFY(dialog != nullptr);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

  QTreeWidget* list = dialog->lvProperties;
  bool compressionRow = false;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    compressionRow = compressionRow || item->text(0) == QStringLiteral("Compression supported");
    for (int column = 0; column < 2; ++column) {
      // The location value is skipped here because it may be elided in its middle. It is checked
      // below through its text and tooltips instead.
      if (row == 0 && column == 1) continue;
      // The width the cell needs for its text, compared with its column's width.
      const int needed = list->sizeHintForIndex(list->model()->index(row, column)).width();
      QVERIFY2(needed <= list->columnWidth(column), qPrintable(item->text(column) + " is cut"));
    }
  }
  QVERIFY(compressionRow);
  const QTreeWidgetItem* location = list->topLevelItem(0);
  const QString path = QString::fromStdString(dir_->File(name));
  QCOMPARE(location->text(1), path);
  QCOMPARE(location->toolTip(0), path);
  QCOMPARE(location->toolTip(1), path);
  QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
  // Every row is in sight without scrolling.
  QCOMPARE(list->verticalScrollBar()->maximum(), 0);
  const QStringList clipped = layoutcheck::ClippedWidgets(dialog.get());
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
  // Only the locale is restored here; cleanup resets the separator.
  QLocale::setDefault(oldLocale);
}

// Double-clicking the location row of an existing file asks the shell, exactly once, to show that
// file.
void PropertiesDialogTest::doubleClickShowsTheFile() {
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}));
  QVERIFY(dialog != nullptr);
  DoubleClickRow(*dialog, 0);
  QCOMPARE(shell_.calls, QStringList{"file " + QString::fromStdString(dir_->File("movie.swf"))});
}

// The file is deleted after the dialog is built, so the dialog falls back to showing the folder
// that held it.
void PropertiesDialogTest::doubleClickShowsTheFolderOfAVanishedFile() {
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}));
  QVERIFY(dialog != nullptr);
  std::remove(dir_->File("movie.swf").c_str());
  DoubleClickRow(*dialog, 0);
  QCOMPARE(shell_.calls, QStringList{"folder " + QString::fromStdString(dir_->Path())});
}

// With the whole folder gone, the dialog asks the shell for nothing.
void PropertiesDialogTest::doubleClickDoesNothingWhenFolderIsGone() {
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}));
  QVERIFY(dialog != nullptr);
  dir_.reset();
  DoubleClickRow(*dialog, 0);
  QCOMPARE(shell_.calls, QStringList{});
}

// Every row after the location is double-clicked. The current item moving to each row shows the
// clicks landed, yet the shell is never called.
void PropertiesDialogTest::doubleClickOnOtherRowsDoesNothing() {
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}));
  QVERIFY(dialog != nullptr);
  for (int row = 1; row < dialog->lvProperties->topLevelItemCount(); ++row) {
    DoubleClickRow(*dialog, row);
    QCOMPARE(dialog->lvProperties->currentItem(), dialog->lvProperties->topLevelItem(row));
  }
  QCOMPARE(shell_.calls, QStringList{});
}

void PropertiesDialogTest::doubleClickWithoutSelectionDoesNothing() {
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}));
  QVERIFY(dialog != nullptr);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  dialog->lvProperties->clearSelection();
  // Below the last row.
  DoubleClickAt(*dialog, QPoint(10, dialog->lvProperties->viewport()->height() - 3));
  QVERIFY(dialog->lvProperties->selectedItems().isEmpty());
  // The handler is also called directly, so the empty selection is tested even if the click below
  // the rows reaches no item.
  dialog->lvPropertiesDblClick();
  QCOMPARE(shell_.calls, QStringList{});
}

void PropertiesDialogTest::okCloses() {
  auto dialog = Open("movie.swf", swftest::MovieOfLayout({}));
  QVERIFY(dialog != nullptr);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  // Clicking OK accepts the dialog and hides it.
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(PropertiesDialogTest)
#include "PropertiesDialogTest.moc"
