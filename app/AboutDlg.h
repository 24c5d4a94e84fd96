// The About dialog: the program's name, version and notice, which player module plays the movies
// and, when that is not the installed player, the installed player's version, and a link to the
// maker's web address.
#pragma once

#include "app/DialogForm.h"
#include "common/VerInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace app {

// The program's version: major, minor, release, build.
inline constexpr std::array<std::uint16_t, 4> ProgramVersion = {1, 2, 0, 1050};
// The maker's notice and web address.
inline constexpr const char* MakerNotice = "Copyright \u00A9 2008-2012 Korvish.\nAll rights reserved.";
inline constexpr const char* MakerWebAddress = "https://www.korvish.example/quillon/";

// The rows of the player list for the module in use and the installed player (zero when none;
// `installed` tells whether one is installed at all). The two are compared at the precision the
// player reports, one byte a part, so equal versions give one row.
struct TVersionRow {
  const char* Caption;
  std::string Value;
};
std::vector<TVersionRow> PlayerVersionRows(const common::TModuleVersion& usingVersion,
                                           const common::TModuleVersion& installedVersion, bool installed);

class TAboutDialog final : public TDialogForm {
  Q_OBJECT
public:
  explicit TAboutDialog(QWidget* parent = nullptr);
  TAboutDialog(const TAboutDialog&) = delete;
  TAboutDialog& operator=(const TAboutDialog&) = delete;

  // Appends a row of caption and value to the player list.
  void AddRow(const QString& caption, const QString& value);

  QLabel* Logo;
  QLabel* Logotype;
  QLabel* lblAppVersion;
  QLabel* lblAppCopyright;
  QLabel* lblOCXVersion;
  QLabel* Image1;
  QTreeWidget* lvProperties;
  QFrame* Bevel1;
  QLabel* lblLink;
  QPushButton* btnOk;

public slots:
  // Opens the maker's web address.
  void lblLinkClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
};

}  // namespace app
