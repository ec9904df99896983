// spoolbench: how fast a scan goes, through the window and without it, and
// how close it comes to the floor.
//
//   spoolbench [N] [--fillers K] [--dir DIR] [--keep]
//
// Makes N spool files (default 10,000) from two sample documents, one of
// each layout, in site folders of 1,000; half of them are known (their rows
// are put into a fresh database made from the shipped schema, with the
// sample loyalty rows and K filler rows in each table, default 20,000), the
// other half are new and the box "new documents" is clear, so they end at
// the gate. Four runs then go over the same files, each on its own copy of
// the database as set up and with the files' access times reset first:
//  - the walk and pipeline without a window, timing each family of stages;
//  - one click of the real window (offscreen), its log and pending events
//    included, after a first activation that must send no request;
//  - the floor: reading the files and, for each with a header end, the
//    scan's known-document select, then for a known one the same update
//    statement with the same values, in a transaction of its own, all on
//    one connection;
//  - the same floor with a connection per file, as the scan must.
// Resident memory is taken before and after each run and its peak is reset
// in between, where the system allows it. The work folder (a fresh one
// under the system's temporary folder unless --dir names one) is removed at
// the end unless --keep is given.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ScanHost.h"
#include "app/Scanner.h"
#include "app/window/TForm1.h"
#include "common/Locations.h"
#include "spool/SpoolDocument.h"
#include "store/Update.h"
#include "web/HttpClient.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using scan::StageFamily;

namespace {

// Refused at once: a request that should not happen fails fast and shows.
constexpr char kRefusedHost[] = "http://127.0.0.1:1/drevikBin/drevik.dll/";

// The scan's known-document select of a long file name.
constexpr char kKnownSelect[] = "SELECT sFichier FROM SPL_DOCS WHERE sFichier = ? COLLATE NOCASE";

struct Options {
  long files = 10000;
  long fillers = 20000;
  std::string dir;
  bool keep = false;
};

[[noreturn]] void Usage() {
  std::cerr << "usage: spoolbench [N] [--fillers K] [--dir DIR] [--keep]\n";
  std::exit(2);
}

Options ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep") {
      o.keep = true;
    } else if (a == "--dir" && i + 1 < argc) {
      o.dir = argv[++i];
    } else if (a == "--fillers" && i + 1 < argc) {
      o.fillers = std::atol(argv[++i]);
    } else if (!a.empty() && a[0] != '-') {
      o.files = std::atol(a.c_str());
    } else {
      Usage();
    }
  }
  if (o.files < 2 || o.fillers < 0) Usage();
  return o;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A line of /proc/self/status, in KiB.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') {
      return std::atol(line.c_str() + n + 1);
    }
  }
  return -1;
}

long ResidentKb() { return StatusKb("VmRSS"); }

// The peak is process-wide; setting it back to the current resident size
// lets each run show its own. False where the system refuses.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

long PeakKb() {
  const long hwm = StatusKb("VmHWM");
  if (hwm >= 0) return hwm;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Memory {
  long before = -1, after = -1, peak = -1;
};

class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error("cannot open " + path);
    }
  }
  ~Database() { sqlite3_close_v2(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }

  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + ": " + sql);
    }
    return st;
  }

  // Steps once; true when that gave a row.
  bool Step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
    return rc == SQLITE_ROW;
  }

  long Count(const std::string& sql) {
    sqlite3_stmt* st = Prepare(sql);
    const long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The known rows a run has written.
long UpdatedRows(const std::string& dbPath) {
  Database db(dbPath);
  return db.Count("SELECT count(*) FROM SPL_DOCS WHERE sFichier LIKE 'K%' AND TypeDoc IS NOT NULL");
}

// The window, without a window: the fields as values, the log counted.
class BenchHost : public scan::ScanHost {
 public:
  std::string directory, baseName;
  long logLines = 0;
  std::vector<std::string> errors;

  std::string DirectoryText() const override { return directory; }
  void SetDirectoryText(const std::string& t) override { directory = t; }
  std::string BaseNameText() const override { return baseName; }
  void SetBaseNameText(const std::string& t) override { baseName = t; }
  std::string HostText() const override { return kRefusedHost; }
  void SetHostText(const std::string&) override {}
  bool NewDocumentsWanted() const override { return false; }
  void ClearLog() override { logLines = 0; }
  void AddLogLine(const std::string&) override { ++logLines; }
  void ShowLog() override {}
  void SetStatusText(const std::string&) override {}
  void ProcessPendingMessages() override {}
  void ShowError(const std::string& message) override { errors.push_back(message); }
  bool CtrlKeyDown() const override { return false; }
};

constexpr std::array<const char*, 5> kFamilies = {"parse", "parameter document", "store",
                                                  "update", "report"};

// Adds up the time spent in each family of stages.
class StageClock : public scan::StageObserver {
 public:
  explicit StageClock(long sampleAt) : sampleAt_(sampleAt) {}

  void Enter(StageFamily family) override {
    const auto now = Clock::now();
    if (running_) spent_[Index(current_)] += now - since_;
    current_ = family;
    since_ = now;
    running_ = true;
  }

  void Done() override {
    const auto now = Clock::now();
    if (running_) spent_[Index(current_)] += now - since_;
    running_ = false;
    if (++files_ == sampleAt_) residentAtSample_ = ResidentKb();
  }

  double Seconds(size_t i) const { return std::chrono::duration<double>(spent_[i]).count(); }
  long ResidentAtSample() const { return residentAtSample_; }

 private:
  static size_t Index(StageFamily f) { return static_cast<size_t>(f); }
  std::array<Clock::duration, kFamilies.size()> spent_{};
  StageFamily current_ = StageFamily::Parse;
  Clock::time_point since_;
  bool running_ = false;
  long files_ = 0;
  long sampleAt_;
  long residentAtSample_ = -1;
};

// Sees the window's activations, to know the start-up work has run.
class ActivationWatch : public QObject {
 public:
  int activations = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) ++activations;
    return QObject::eventFilter(watched, e);
  }
};

// The error dialog is modal and would hang the run: close any that opens
// and keep its text, so the run fails instead.
class DialogWatch {
 public:
  DialogWatch() {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      auto* box = qobject_cast<QMessageBox*>(modal);
      texts.push_back(box != nullptr ? box->text().toStdString() : "(a modal window)");
      modal->close();
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

std::string FileName(long i) {
  const bool known = (i / 2) % 2 == 0;
  char name[32];
  std::snprintf(name, sizeof name, "%c%ld%08ld.spl", known ? 'K' : 'N', i % 2 + 1, i);
  return name;
}

std::string Folder(const std::string& root, long i) {
  static const char* sites[] = {"NORD", "SUD", "EST", "OUEST"};
  return root + "/" + sites[(i / 1000) % 4] + "-" + std::to_string(i / 1000 + 1);
}

// The update statement of a column list, as the store writes it.
std::string UpdateStatement(const std::vector<std::string>& columns) {
  std::string sql = "UPDATE Spl_Docs SET ";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i] + " = ?";
  return sql + " WHERE sFichier = ? COLLATE NOCASE";
}

std::vector<std::string> ColumnNames(const std::string& layout) {
  scan::SpoolDocument stub;
  stub.TypeDMS = layout;
  std::vector<std::string> names;
  for (const scan::ColumnEntry& e : scan::BuildColumnList(stub)) names.push_back(e.column);
  return names;
}

// The values the scan wrote into one row, to write them again.
std::vector<sqlite3_value*> RowValues(sqlite3* db, const std::vector<std::string>& columns,
                                      const std::string& name) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
  sql += " FROM SPL_DOCS WHERE sFichier = ?";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<sqlite3_value*> values;
  if (sqlite3_step(st) != SQLITE_ROW) throw std::runtime_error("no row for " + name);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    values.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
  }
  sqlite3_finalize(st);
  return values;
}

// Reads a file as the floor does: open, read to the end, close.
size_t ReadFileBytes(const std::string& path, std::string& buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  buffer.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return buffer.size();
}

// Reads every file in the walk's order; for each with a header end, asks
// the scan's known-document select, and writes a known one's row with its
// update statement in a transaction of its own. With connectionPerFile,
// each such file gets a connection of its own too, as the scan must.
struct Floor {
  std::string dbPath;
  bool connectionPerFile = false;
  std::array<std::string, 2> updateSql;
  std::array<std::vector<sqlite3_value*>, 2> values;
  std::string buffer;
  long files = 0, headerEnds = 0, selects = 0, updates = 0;

  void Run(const std::string& root) {
    if (connectionPerFile) {
      Walk(root);
      return;
    }
    Database db(dbPath);
    shared_ = &db;
    select_ = db.Prepare(kKnownSelect);
    update_ = {db.Prepare(updateSql[0]), db.Prepare(updateSql[1])};
    Walk(root);
    sqlite3_finalize(select_);
    for (sqlite3_stmt* st : update_) sqlite3_finalize(st);
    shared_ = nullptr;
  }

 private:
  Database* shared_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  std::array<sqlite3_stmt*, 2> update_{};

  bool Known(Database& db, sqlite3_stmt* st, const std::string& name) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    ++selects;
    return db.Step(st);
  }

  void Write(Database& db, sqlite3_stmt* st, size_t layout, const std::string& name) {
    const auto& v = values[layout];
    for (size_t i = 0; i < v.size(); ++i) sqlite3_bind_value(st, static_cast<int>(i + 1), v[i]);
    sqlite3_bind_text(st, static_cast<int>(v.size() + 1), name.c_str(), -1, SQLITE_TRANSIENT);
    db.Exec("BEGIN");
    db.Step(st);
    db.Exec("COMMIT");
    ++updates;
  }

  void File(const std::string& name) {
    static const std::string kHeaderEnd = "\r\n" + std::string(30, ' ');
    if (buffer.find(kHeaderEnd) == std::string::npos) return;
    ++headerEnds;
    // Which of the two rows' values to write again: the name carries the
    // layout it was made from.
    const size_t layout = name[1] == '2' ? 1 : 0;
    if (!connectionPerFile) {
      if (Known(*shared_, select_, name)) Write(*shared_, update_[layout], layout, name);
      return;
    }
    Database db(dbPath);
    sqlite3_stmt* select = db.Prepare(kKnownSelect);
    const bool known = Known(db, select, name);
    sqlite3_finalize(select);
    if (known) {
      sqlite3_stmt* st = db.Prepare(updateSql[layout]);
      Write(db, st, layout, name);
      sqlite3_finalize(st);
    }
  }

  // The walk's order: a folder's spool files, then its sub-folders.
  void Walk(const std::string& folder) {
    std::vector<std::string> folders;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      if (e.is_directory()) continue;
      const std::string name = e.path().filename().string();
      ReadFileBytes(folder + "/" + name, buffer);
      ++files;
      File(name);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (e.is_directory() && name[0] != '.') folders.push_back(folder + "/" + name);
    }
    for (const std::string& sub : folders) Walk(sub);
  }
};

// Sets every spool file's access time back to its modification time, as
// the spooler leaves a file: the first read then records an access again,
// and the file system writes that with the next commit of the database.
// Every run starts so.
void AsWritten(const std::string& root) {
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    struct stat st {};
    if (stat(e.path().c_str(), &st) != 0) continue;
    const timespec times[2] = {st.st_mtim, {0, UTIME_OMIT}};
    utimensat(AT_FDCWD, e.path().c_str(), times, 0);
  }
  sync();
}

double Since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Checks what a scan walked, listed and wrote; false after saying why.
bool Expected(const char* run, long walked, long listed, long updated, long files, long known) {
  if (walked == files && listed == known && updated == known) return true;
  std::cerr << run << " walked " << walked << " files, listed " << listed << " documents and updated "
            << updated << " rows; expected " << files << ", " << known << " and " << known << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = ParseArgs(argc, argv);
  const std::string corpus = std::string(SPOOLSCAN_SOURCE_DIR) + "/tests/data/corpus";

  std::string work = opt.dir;
  if (work.empty()) {
    std::string templ = (fs::temp_directory_path() / "spoolbench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    work = templ;
  } else {
    fs::remove_all(work);
    fs::create_directories(work);
  }
  work = fs::absolute(work).string();
  // The platform's paths follow HOME: the parameter document lies under it.
  setenv("HOME", work.c_str(), 1);
  const std::string drevik = work + "/projects/drevik";
  const std::string spool = drevik + "/data/spool";
  const std::string dbPath = drevik + "/drevikline.db";
  fs::create_directories(spool);
  // Written, not copied, so that it is new: the window's first activation
  // then finds it fresh and fetches nothing.
  WriteAll(scan::ParametersFile(), ReadAll(corpus + "/MotrelParams.xml"));

  // The database: schema, sample loyalty rows, fillers, the known rows.
  const auto setupStart = Clock::now();
  long known = 0;
  {
    Database db(dbPath);
    db.Exec(ReadAll(std::string(SPOOLSCAN_SOURCE_DIR) + "/schema/spool.sql"));
    db.Exec(ReadAll(corpus + "/demo.sql"));
    db.Exec("BEGIN");
    sqlite3_stmt* v = db.Prepare(
        "INSERT INTO tVehiclesVantel (idtVO, idClient, Immatriculation, Chassis, DblImmat, "
        "DblChassis) VALUES (?, ?, ?, ?, '', '')");
    sqlite3_stmt* c = db.Prepare(
        "INSERT INTO tClients (idClient, CliNom, CliPrenom, CliCP, CliVille, CliTelDom, CliMobile, "
        "CliEmail, DblTelDom, DblMobile, DblEmail) VALUES (?, 'NOM', 'PRENOM', '59000', 'LILLE', ?, "
        "?, ?, '', '', '')");
    sqlite3_stmt* d = db.Prepare(
        "INSERT INTO SPL_DOCS (sFichier, Site, TypeDMS, DateDocument) VALUES (?, ?, ?, ?)");
    char text[64];
    for (long k = 0; k < opt.fillers; ++k) {
      sqlite3_bind_int64(v, 1, 100000 + k);
      sqlite3_bind_int64(v, 2, 100000 + k);
      std::snprintf(text, sizeof text, "ZZ%06ldZZ", k);
      sqlite3_bind_text(v, 3, text, -1, SQLITE_TRANSIENT);
      std::snprintf(text, sizeof text, "VFZZZZZZZZ%07ld", k);
      sqlite3_bind_text(v, 4, text, -1, SQLITE_TRANSIENT);
      db.Step(v);
      sqlite3_bind_int64(c, 1, 100000 + k);
      std::snprintf(text, sizeof text, "03 %08ld", k);
      sqlite3_bind_text(c, 2, text, -1, SQLITE_TRANSIENT);
      std::snprintf(text, sizeof text, "06 %08ld", k);
      sqlite3_bind_text(c, 3, text, -1, SQLITE_TRANSIENT);
      std::snprintf(text, sizeof text, "client%ld@example.fr", k);
      sqlite3_bind_text(c, 4, text, -1, SQLITE_TRANSIENT);
      db.Step(c);
      std::snprintf(text, sizeof text, "H%09ld.spl", k);
      sqlite3_bind_text(d, 1, text, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(d, 2, "..", -1, SQLITE_STATIC);
      sqlite3_bind_text(d, 3, "1", -1, SQLITE_STATIC);
      sqlite3_bind_text(d, 4, "2023-01-02", -1, SQLITE_STATIC);
      db.Step(d);
    }
    for (long i = 0; i < opt.files; ++i) {
      const std::string name = FileName(i);
      if (name[0] != 'K') continue;
      sqlite3_bind_text(d, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(d, 2, "..", -1, SQLITE_STATIC);
      sqlite3_bind_text(d, 3, i % 2 ? "2" : "1", -1, SQLITE_STATIC);
      sqlite3_bind_null(d, 4);
      db.Step(d);
      ++known;
    }
    sqlite3_finalize(v);
    sqlite3_finalize(c);
    sqlite3_finalize(d);
    db.Exec("COMMIT");
  }

  // The spool files.
  const std::array<std::string, 2> templates = {ReadAll(corpus + "/spool/FA24000742.spl"),
                                                ReadAll(corpus + "/spool/TORVANE-OR/OR240517.spl")};
  long bytes = 0;
  for (long i = 0; i < opt.files; ++i) {
    const std::string folder = Folder(spool, i);
    if (i % 1000 == 0) fs::create_directories(folder);
    WriteAll(folder + "/" + FileName(i), templates[i % 2]);
    bytes += static_cast<long>(templates[i % 2].size());
  }
  // Each run on its own copy of the database as set up: the scan updates
  // rows, and an update that changes nothing would write nothing.
  const std::string scannerDb = work + "/scanner.db";
  const std::string windowDb = work + "/window.db";
  const std::array<std::string, 2> floorDb = {work + "/floor.db", work + "/floor2.db"};
  for (const std::string& copy : {scannerDb, windowDb, floorDb[0], floorDb[1]}) {
    fs::copy_file(dbPath, copy);
  }
  const double setupSeconds = Since(setupStart);
  const bool peakPerRun = ResetPeak();

  // The scan without a window.
  BenchHost host;
  host.directory = spool;
  host.baseName = scannerDb;
  scan::HttpClient http;
  scan::Scanner scanner(host, http);
  StageClock stages(opt.files / 10);
  scanner.SetStageObserver(&stages);
  Memory scanMemory;
  AsWritten(spool);
  ResetPeak();
  scanMemory.before = ResidentKb();
  const auto scanStart = Clock::now();
  scanner.BtnScanFilesClick();
  const double scanSeconds = Since(scanStart);
  scanMemory.after = ResidentKb();
  scanMemory.peak = PeakKb();

  if (!host.errors.empty()) {
    std::cerr << "the scan failed: " << host.errors.front() << "\n";
    return 1;
  }
  if (!Expected("the scan", scanner.FilesScanned(), scanner.DocumentsListed(),
                UpdatedRows(scannerDb), opt.files, known)) {
    return 1;
  }

  // The same click through the window, offscreen.
  double windowSeconds = 0;
  Memory windowMemory;
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("Spool scanner");
    DialogWatch dialogs;
    ActivationWatch activation;
    scan::TForm1 form;
    form.installEventFilter(&activation);
    form.edtDirectory->setText(QString::fromStdString(spool));
    form.edtBaseName->setText(QString::fromStdString(windowDb));
    form.edtHost->setText(kRefusedHost);
    const QString labelBefore = form.LbInfoIDHttp->text();
    const auto paramsWritten = fs::last_write_time(scan::ParametersFile());

    // The first activation runs the start-up work; let it happen now.
    form.show();
    form.activateWindow();
    for (int i = 0; i < 10 && activation.activations == 0; ++i) QApplication::processEvents();
    QApplication::processEvents();
    if (activation.activations == 0) {
      std::cerr << "the window was never activated\n";
      return 1;
    }
    if (!dialogs.texts.empty()) {
      std::cerr << "the first activation showed an error: " << dialogs.texts.front() << "\n";
      return 1;
    }
    // Every request first puts "try" in the label.
    if (form.LbInfoIDHttp->text() != labelBefore ||
        fs::last_write_time(scan::ParametersFile()) != paramsWritten) {
      std::cerr << "the first activation did network work: "
                << form.LbInfoIDHttp->text().toStdString() << "\n";
      return 1;
    }
    if (form.edtDirectory->text().toStdString() != spool) {
      std::cerr << "the first activation changed the fields\n";
      return 1;
    }

    AsWritten(spool);
    ResetPeak();
    windowMemory.before = ResidentKb();
    const auto windowStart = Clock::now();
    form.BtnScanFiles->click();
    windowSeconds = Since(windowStart);
    windowMemory.after = ResidentKb();
    windowMemory.peak = PeakKb();

    if (!dialogs.texts.empty()) {
      std::cerr << "the window's scan showed an error: " << dialogs.texts.front() << "\n";
      return 1;
    }
    if (!Expected("the window's scan", form.Driver().FilesScanned(),
                  form.Driver().DocumentsListed(), UpdatedRows(windowDb), opt.files, known)) {
      return 1;
    }
  }

  // The floors, writing the values the scan wrote.
  std::array<double, 2> floorSeconds{};
  std::array<long, 2> floorSelects{}, floorUpdates{};
  {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(scannerDb.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::array<std::vector<std::string>, 2> columns = {ColumnNames("1"), ColumnNames("2")};
    std::array<std::vector<sqlite3_value*>, 2> values = {RowValues(raw, columns[0], FileName(0)),
                                                         RowValues(raw, columns[1], FileName(1))};
    sqlite3_close_v2(raw);

    for (int perFile = 0; perFile < 2; ++perFile) {
      Floor floor;
      floor.dbPath = floorDb[perFile];
      floor.connectionPerFile = perFile != 0;
      for (size_t l = 0; l < 2; ++l) {
        floor.updateSql[l] = UpdateStatement(columns[l]);
        floor.values[l] = values[l];
      }
      AsWritten(spool);
      const auto floorStart = Clock::now();
      floor.Run(spool);
      floorSeconds[perFile] = Since(floorStart);
      floorSelects[perFile] = floor.selects;
      floorUpdates[perFile] = floor.updates;
      if (floor.files != opt.files || floor.headerEnds != opt.files || floor.updates != known ||
          UpdatedRows(floorDb[perFile]) != known) {
        std::cerr << "the floor read " << floor.files << " files (" << floor.headerEnds
                  << " with a header end) and updated " << floor.updates << " rows; expected "
                  << opt.files << " and " << known << "\n";
        return 1;
      }
    }
    for (auto& v : values) {
      for (sqlite3_value* x : v) sqlite3_value_free(x);
    }
  }

  const double perFile = 1e6 / static_cast<double>(opt.files);
  const auto rate = [&](double seconds) { return static_cast<double>(opt.files) / seconds; };
  std::printf("spoolbench: %ld spool files (%ld known, %ld new; layouts 1 and 2 alike), %.1f MiB\n",
              opt.files, known, opt.files - known, bytes / 1048576.0);
  std::printf("  database: %ld filler rows in each table; set-up took %.1f s\n", opt.fillers,
              setupSeconds);
  std::printf("window:                      %8.3f s  %9.0f files/s  (one click, offscreen)\n",
              windowSeconds, rate(windowSeconds));
  std::printf("scan without a window:       %8.3f s  %9.0f files/s\n", scanSeconds,
              rate(scanSeconds));
  double staged = 0;
  for (size_t i = 0; i < kFamilies.size(); ++i) {
    staged += stages.Seconds(i);
    std::printf("  %-20s %8.3f s  %8.1f us per file  %5.1f %%\n", kFamilies[i], stages.Seconds(i),
                stages.Seconds(i) * perFile, 100 * stages.Seconds(i) / scanSeconds);
  }
  std::printf("  %-20s %8.3f s  %8.1f us per file  %5.1f %%\n", "walk and log", scanSeconds - staged,
              (scanSeconds - staged) * perFile, 100 * (scanSeconds - staged) / scanSeconds);
  const char* floorNames[] = {"floor, one connection:      ", "floor, connection per file: "};
  for (size_t f = 0; f < 2; ++f) {
    std::printf("%s%8.3f s  %9.0f files/s  (reads every file, %ld selects, %ld update transactions)\n",
                floorNames[f], floorSeconds[f], rate(floorSeconds[f]), floorSelects[f],
                floorUpdates[f]);
  }
  std::printf("ratios: window/scan %.2f, window/floor(one connection) %.2f, "
              "window/floor(connection per file) %.2f\n",
              windowSeconds / scanSeconds, windowSeconds / floorSeconds[0],
              windowSeconds / floorSeconds[1]);
  std::printf("        scan/floor(one connection) %.2f, scan/floor(connection per file) %.2f\n",
              scanSeconds / floorSeconds[0], scanSeconds / floorSeconds[1]);
  const char* peakWhat = peakPerRun ? "peak during it" : "process peak so far";
  std::printf(
      "memory: scan without a window: resident %.1f MiB before, %.1f MiB after %ld files, "
      "%.1f MiB at the end (%+.1f MiB); %s %.1f MiB\n",
      scanMemory.before / 1024.0, stages.ResidentAtSample() / 1024.0, opt.files / 10,
      scanMemory.after / 1024.0, (scanMemory.after - scanMemory.before) / 1024.0, peakWhat,
      scanMemory.peak / 1024.0);
  std::printf(
      "        window: resident %.1f MiB before, %.1f MiB at the end (%+.1f MiB); %s %.1f MiB\n",
      windowMemory.before / 1024.0, windowMemory.after / 1024.0,
      (windowMemory.after - windowMemory.before) / 1024.0, peakWhat, windowMemory.peak / 1024.0);

  if (!opt.keep) fs::remove_all(work);
  return 0;
}
