/*
 * Tests how TXMLReadWriteSettings names, places, writes and reads the external files beside an XML
 * movie. A name is built from the prefix, the kind word, one counter shared by all kinds, and the
 * extension. Its folder comes from the XML file's folder or BaseFolder, followed by one common
 * folder or a folder per kind. Reads and writes are held inside the base folder, links included,
 * and files that are not regular are refused without being opened. Within one write, set off by
 * StartWrite, names are never reused.
 */
#include "swf/XMLSettings.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace swf;
using platform::IXMLNode;
using platform::TXMLDocument;
using testsupport::TempDir;

namespace {

using testsupport::WorkingFolder;

// Turns text into bytes for comparison with file contents.
std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(XMLSettings, Defaults) {
  const TXMLReadWriteSettings s;
  EXPECT_EQ(s.CodeFileType, CodeFileTypeXML);
  EXPECT_EQ(s.ReadOptions, 0u);
  EXPECT_EQ(s.FileCounter, 0u);
  EXPECT_EQ(s.ExternalKinds, (TXMLDataKinds{dkImage, dkSound, dkVideo}));
  EXPECT_TRUE(s.IsExternal(dkSound));
  EXPECT_FALSE(s.IsExternal(dkNotIdent));
  EXPECT_EQ(s.Extension, ".dat");
  EXPECT_EQ(s.FontFileType, CodeFileTypeXML);
  EXPECT_TRUE(s.OneFolder);
  EXPECT_TRUE(s.BaseFolder.empty() && s.CommonFolder.empty() && s.FilePrefix.empty());

  // Kinds 0 and 7 map to the empty word; kinds 1 to 6 map to the words between them, in order.
  const char* words[] = {"", "image", "sound", "video", "font", "actions", "notident", ""};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(DataKindName(static_cast<TXMLDataKind>(k)), words[k]) << k;
}

// The counter is shared across kinds: notident0 and notident1 take 0 and 1, so the image that
// follows is m_image2.bin and the counter ends at 3.
TEST(XMLSettings, NamesAndFolders) {
  TXMLReadWriteSettings s;
  s.SetXMLFileName("/movies/m.xml");
  EXPECT_EQ(s.EffectiveBaseFolder(), "/movies");
  EXPECT_EQ(s.NextFileName(dkNotIdent), "notident0.dat");
  EXPECT_EQ(s.NextFileName(dkNotIdent), "notident1.dat");
  s.FilePrefix = "m_";
  s.Extension = ".bin";
  EXPECT_EQ(s.NextFileName(dkImage), "m_image2.bin");
  EXPECT_EQ(s.FileCounter, 3u);

  // Default: the files lie beside the XML file and "File" holds the bare name.
  EXPECT_EQ(s.GetKindFolder(dkImage), "/movies/");
  // An empty relative folder means "File" holds the bare name, and an empty name resolves to no
  // path at all.
  EXPECT_EQ(s.GetRelativeFileName(dkImage), "");
  EXPECT_EQ(s.GetFullFileName(dkImage, "image0.dat"), "/movies/image0.dat");
  EXPECT_EQ(s.GetFullFileName(dkImage, ""), "");

  // One common folder, relative to the base folder.
  s.CommonFolder = "data";
  EXPECT_EQ(s.GetKindFolder(dkSound), "/movies/data/");
  EXPECT_EQ(s.GetRelativeFileName(dkSound), "data/");
  s.CommonFolder = "/movies/data/";  // an absolute folder inside the base reads the same
  EXPECT_EQ(s.GetRelativeFileName(dkSound), "data/");

  // One folder per kind; kinds 0 and 6 have none.
  s.OneFolder = false;
  // Folder names are normalised: a trailing slash is added, a leading "./" is dropped and
  // backslashes become slashes, as "code\\as" gives "code/as/". An empty folder falls back to the
  // base.
  s.ImageFolder = "img";
  s.SoundFolder = "snd/";
  s.FontFolder = "./fonts";
  s.ActionsFolder = "code\\as";
  s.VideoFolder = "";
  EXPECT_EQ(s.GetKindFolder(dkImage), "/movies/img/");
  EXPECT_EQ(s.GetRelativeFileName(dkSound), "snd/");
  EXPECT_EQ(s.GetRelativeFileName(dkFont), "fonts/");
  EXPECT_EQ(s.GetRelativeFileName(dkActions), "code/as/");
  EXPECT_EQ(s.GetKindFolder(dkVideo), "/movies/");
  EXPECT_EQ(s.GetKindFolder(dkNotIdent), "/movies/");
  EXPECT_EQ(s.GetKindFolder(dkNone), "/movies/");

  // BaseFolder wins over the XML file's folder; a relative one is taken against it.
  s.BaseFolder = "/other";
  EXPECT_EQ(s.GetKindFolder(dkImage), "/other/img/");
  // A relative BaseFolder is joined to the XML file's folder: "/movies" plus "sub" gives
  // "/movies/sub".
  s.BaseFolder = "sub";
  EXPECT_EQ(s.EffectiveBaseFolder(), "/movies/sub");
  // Names written on Windows use backslashes.
  EXPECT_EQ(s.GetFullFileName(dkImage, "img\\image0.dat"), "/movies/sub/img/image0.dat");
}

TEST(XMLSettings, FileNamesThatLeaveTheBaseFolderAreRefused) {
  TempDir dir;
  const std::string base = dir.File("base");
  ASSERT_TRUE(platform::ForceDirectories(base + "/a"));
  testsupport::WriteFileBytes(dir.File("secret"), B("secret"));
  // "link" points at a file outside the base folder and "uplink" at the folder above it, so both
  // resolve outside.
  ASSERT_EQ(::symlink(dir.File("secret").c_str(), (base + "/link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Path().c_str(), (base + "/uplink").c_str()), 0);

  TXMLReadWriteSettings s;
  s.SetXMLFileName(base + "/m.xml");
  struct Row {
    const char* what;
    const char* name;
  };
  // "a/../x" ends inside the base folder and is still refused, as are Windows parent steps and
  // drive letters.
  const Row refused[] = {
      {"parent step", "../x"},
      {"absolute", "/etc/passwd"},
      {"steps out through a folder", "a/../../x"},
      {"harmless-looking .. step", "a/../x"},
      {"Windows parent step", "..\\x"},
      {"drive letter", "C:\\Windows\\win.ini"},
      {"a link to a file outside", "link"},
      {"a link to a folder outside", "uplink/secret"},
      {"names only folders", "./"},
  };
  // Both the name lookup and the read refuse each name with EFOpenError, before any file is
  // touched.
  for (const auto& r : refused) {
    EXPECT_THROW(s.GetFullFileName(dkNotIdent, r.name), platform::EFOpenError) << r.what;
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(s.ReadExternalFile(dkNotIdent, r.name, bytes), platform::EFOpenError) << r.what;
  }
  // A link that stays inside is followed.
  testsupport::WriteFileBytes(base + "/a/inside", B("in"));
  // A relative link target that stays inside the base folder is followed.
  ASSERT_EQ(::symlink("a/inside", (base + "/goodlink").c_str()), 0);
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(s.ReadExternalFile(dkNotIdent, "goodlink", bytes));
  EXPECT_EQ(bytes, B("in"));
  // A name that is allowed but missing reads as no file.
  EXPECT_FALSE(s.ReadExternalFile(dkNotIdent, "a/missing.dat", bytes));
  EXPECT_TRUE(bytes.empty());
  // A folder is no regular file.
  EXPECT_THROW(s.ReadExternalFile(dkNotIdent, "a", bytes), platform::EReadError);

  // Writing is confined the same way: to folders outside and through links.
  s.CommonFolder = "../out";
  // A common folder outside the base, one reached through a link, and a prefix that climbs out are
  // each refused with EFCreateError. The checks below confirm nothing was created in the parent
  // folder.
  EXPECT_THROW(s.WriteExternalFile(dkImage, "x.dat", "x", 1), platform::EFCreateError);
  s.CommonFolder = "uplink";
  EXPECT_THROW(s.WriteExternalFile(dkImage, "x.dat", "x", 1), platform::EFCreateError);
  s.CommonFolder.clear();
  s.FilePrefix = "../";
  EXPECT_THROW(s.WriteExternalFile(dkImage, s.NextFileName(dkImage), "x", 1), platform::EFCreateError);
  EXPECT_FALSE(platform::FileExists(dir.File("x.dat")));
  EXPECT_FALSE(platform::FileExists(dir.File("image0.dat")));
}

TEST(XMLSettings, AnExternalFileThatIsNoRegularFileIsRefusedUnopened) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TXMLReadWriteSettings s;
  s.SetXMLFileName(dir.File("m.xml"));

  // Opening a FIFO for reading waits for a writer. Should a reader open it, a writer comes after
  // a few seconds and lets it go, and the test fails instead of hanging.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool released = false;
  // The watchdog waits up to five seconds for the test to finish. If it does not, it opens the
  // FIFO for writing without blocking. On POSIX that open succeeds only while a reader holds the
  // FIFO, so a true "released" means the settings opened it.
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(5), [&] { return finished; })) return;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    released = fd >= 0;
    if (fd >= 0) ::close(fd);
  });
  std::vector<std::uint8_t> bytes;
  EXPECT_THROW(s.ReadExternalFile(dkNotIdent, "pipe.xml", bytes), platform::EReadError);
  TXMLDocument doc;
  EXPECT_THROW(s.LoadExternalXMLFile(dkActions, "pipe.xml", doc), platform::EReadError);
  {
    // finished is set under the mutex so the watchdog's predicate sees it, and the notify after
    // that wakes it early.
    std::lock_guard lock(mutex);
    finished = true;
  }
  done.notify_one();
  watchdog.join();
  EXPECT_FALSE(released) << "the FIFO was opened";
}

// Files are written from one working folder and read from another, once with no common folder and
// once with "data". The names must resolve against the XML file's folder, never against the
// working folder.
TEST(XMLSettings, WriteThenReadFromAnyWorkingFolder) {
  for (const char* common : {"", "data"}) {
    TempDir dir, elsewhere;
    const std::string xmlFile = dir.File("movie.xml");
    std::string fileAttr, xmlAttr;
    {
      WorkingFolder cwd(elsewhere.Path());
      TXMLReadWriteSettings s;
      s.CommonFolder = common;
      s.SetXMLFileName(xmlFile);
      fileAttr = s.WriteExternalFile(dkSound, s.NextFileName(dkSound), "\x00\x01\x02", 3);
      TXMLDocument doc;
      const IXMLNode root = doc.CreateDocumentElement("DoAction");
      root.AddChild("ActionStop");
      xmlAttr = s.WriteExternalXMLFile(dkActions, s.NextFileName(dkActions), root);
    }
    // The returned attribute carries the common folder: "data/sound0.dat", or a bare "sound0.dat".
    EXPECT_EQ(fileAttr, std::string(*common ? "data/" : "") + "sound0.dat");
    EXPECT_TRUE(platform::FileExists(dir.File(fileAttr)));
    EXPECT_FALSE(platform::FileExists(elsewhere.File(fileAttr)));

    // Read back from a third folder with fresh default settings pointed at the XML file.
    TempDir third;
    WorkingFolder cwd(third.Path());
    TXMLReadWriteSettings s;
    s.SetXMLFileName(xmlFile);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(s.ReadExternalFile(dkSound, fileAttr, bytes)) << common;
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 2}));
    TXMLDocument doc;
    ASSERT_TRUE(s.LoadExternalXMLFile(dkActions, xmlAttr, doc));
    EXPECT_EQ(doc.DocumentElement().ChildNodes().Item(0).NodeName(), "ActionStop");
    const auto text = testsupport::ReadFileBytes(dir.File(xmlAttr));
    // The first 40 bytes are the 38-character XML declaration plus CRLF.
    EXPECT_EQ(std::string(text.begin(), text.begin() + 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  }
}

// The counter starts at 65530, so twenty writes produce names 65530 to 65549. All twenty are
// distinct and the counter ends at 65550, which shows no 16-bit wrap.
TEST(XMLSettings, FilesOfOneWriteNeverShareAName) {
  TempDir dir;
  TXMLReadWriteSettings s;
  s.ExternalKinds.Include(dkNotIdent);
  s.SetXMLFileName(dir.File("movie.xml"));
  // Past the numbers a 16-bit counter holds: the counter starts just below them.
  constexpr std::uint32_t first = 65530;
  constexpr int count = 20;
  s.FileCounter = first;
  std::unordered_set<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string payload = std::to_string(first + static_cast<std::uint32_t>(i));
    names.insert(s.WriteExternalFile(dkNotIdent, s.NextFileName(dkNotIdent), payload.data(), payload.size()));
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(s.FileCounter, first + count);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(s.ReadExternalFile(dkNotIdent, "notident65549.dat", bytes));
  EXPECT_EQ(bytes, B("65549"));
  ASSERT_TRUE(s.ReadExternalFile(dkNotIdent, "notident65536.dat", bytes));
  EXPECT_EQ(bytes, B("65536"));

  // A counter set back within the same write skips the names already written...
  s.FileCounter = first + 5;
  EXPECT_EQ(s.NextFileName(dkNotIdent), "notident65550.dat");
  // ... and a name given twice is refused rather than written over.
  EXPECT_THROW(s.WriteExternalFile(dkNotIdent, "notident65535.dat", "x", 1), platform::EFCreateError);
  ASSERT_TRUE(s.ReadExternalFile(dkNotIdent, "notident65535.dat", bytes));
  EXPECT_EQ(bytes, B("65535"));

  // A new write replaces the files of the earlier one.
  s.StartWrite();
  s.FileCounter = first + 5;
  EXPECT_EQ(s.WriteExternalFile(dkNotIdent, s.NextFileName(dkNotIdent), "new", 3), "notident65535.dat");
  ASSERT_TRUE(s.ReadExternalFile(dkNotIdent, "notident65535.dat", bytes));
  EXPECT_EQ(bytes, B("new"));
}

// The target name already exists as a link to a file outside the base folder. The write replaces
// the link itself with a new file, and the linked file keeps "keep".
TEST(XMLSettings, AnExistingLinkIsReplacedNotWrittenThrough) {
  TempDir dir;
  const std::string base = dir.File("base");
  ASSERT_TRUE(platform::ForceDirectories(base));
  testsupport::WriteFileBytes(dir.File("victim"), B("keep"));
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), (base + "/notident0.dat").c_str()), 0);
  TXMLReadWriteSettings s;
  s.SetXMLFileName(base + "/m.xml");
  EXPECT_EQ(s.WriteExternalFile(dkNotIdent, s.NextFileName(dkNotIdent), "new", 3), "notident0.dat");
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("victim")), B("keep"));
  EXPECT_EQ(testsupport::ReadFileBytes(base + "/notident0.dat"), B("new"));
}
