// spoolbench: how fast a scan goes, and how close it comes to the floor.
//
//   spoolbench [N] [--fillers K] [--dir DIR] [--keep]
//
// Makes N spool files (default 10,000) from two sample documents, one of
// each layout, in site folders of 1,000; half of them are known (their rows
// are put into a fresh database made from the shipped schema, with the
// sample loyalty rows and K filler rows in each table, default 20,000), the
// other half are new and the box "new documents" is clear, so they end at
// the gate. Then it runs the real walk and pipeline on them, without a
// window, timing each family of stages, and then the floor: reading the
// same files and running the same update statements with the same values
// through SQLite directly, one transaction per known file, into a copy of
// the database as the scan found it. A second floor does the same with a
// connection per file, as the scan must. The work folder (a fresh one under
// the system's temporary folder unless --dir names one) is removed at the
// end unless --keep is given.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "common/Locations.h"
#include "spool/SpoolDocument.h"
#include "store/Update.h"
#include "web/HttpClient.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using scan::StageFamily;

namespace {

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

// Current and peak resident memory, in KiB.
long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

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

  void Step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_ = nullptr;
};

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
  std::string HostText() const override { return "http://127.0.0.1:1/drevikBin/drevik.dll/"; }
  void SetHostText(const std::string&) override {}
  bool NewDocumentsWanted() const override { return false; }
  void ClearLog() override { logLines = 0; }
  void AddLogLine(const std::string&) override { ++logLines; }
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

// Reads every file in the walk's order and writes each known one's row
// with its update statement in a transaction of its own; with
// connectionPerFile, on a connection of its own too, as the scan must (a
// new file then asks only whether it is known).
struct Floor {
  std::string dbPath;
  bool connectionPerFile = false;
  std::array<std::string, 2> updateSql;
  std::array<std::vector<sqlite3_value*>, 2> values;
  std::string buffer;
  long files = 0, updates = 0;

  void Run(const std::string& root) {
    Database db(dbPath);
    shared_ = &db;
    std::array<sqlite3_stmt*, 2> update = {db.Prepare(updateSql[0]), db.Prepare(updateSql[1])};
    update_ = &update;
    Walk(root);
    for (sqlite3_stmt* st : update) sqlite3_finalize(st);
  }

 private:
  Database* shared_ = nullptr;
  std::array<sqlite3_stmt*, 2>* update_ = nullptr;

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
    const bool known = name[0] == 'K';
    const size_t layout = name[1] == '2' ? 1 : 0;
    if (!connectionPerFile) {
      if (known) Write(*shared_, (*update_)[layout], layout, name);
      return;
    }
    Database db(dbPath);
    if (known) {
      sqlite3_stmt* st = db.Prepare(updateSql[layout]);
      Write(db, st, layout, name);
      sqlite3_finalize(st);
    } else {
      sqlite3_stmt* st = db.Prepare("SELECT sFichier FROM SPL_DOCS WHERE sFichier = ? COLLATE NOCASE");
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      db.Step(st);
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
// Both runs start so.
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
  fs::copy_file(corpus + "/MotrelParams.xml", scan::ParametersFile());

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
  // The floor writes into a copy of the database as the scan finds it: an
  // update that changes nothing would write nothing.
  const std::string floorDbPath = work + "/floor.db";
  const std::string floorDbPath2 = work + "/floor2.db";
  fs::copy_file(dbPath, floorDbPath);
  fs::copy_file(dbPath, floorDbPath2);
  AsWritten(spool);
  const double setupSeconds = Since(setupStart);
  const long peakBefore = PeakKb();
  const long residentBefore = ResidentKb();

  // The scan.
  BenchHost host;
  host.directory = spool;
  host.baseName = dbPath;
  scan::HttpClient http;
  scan::Scanner scanner(host, http);
  StageClock stages(opt.files / 10);
  scanner.SetStageObserver(&stages);
  const auto scanStart = Clock::now();
  scanner.BtnScanFilesClick();
  const double scanSeconds = Since(scanStart);
  const long residentAfter = ResidentKb();
  const long peakAfter = PeakKb();

  if (!host.errors.empty()) {
    std::cerr << "the scan failed: " << host.errors.front() << "\n";
    return 1;
  }
  if (scanner.FilesScanned() != opt.files || scanner.DocumentsListed() != known) {
    std::cerr << "the scan walked " << scanner.FilesScanned() << " files and listed "
              << scanner.DocumentsListed() << " documents; expected " << opt.files << " and "
              << known << "\n";
    return 1;
  }

  // The floor, on the rows the scan wrote.
  std::array<double, 2> floorSeconds{};
  long floorUpdates = 0;
  {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::array<std::vector<std::string>, 2> columns = {ColumnNames("1"), ColumnNames("2")};
    std::array<std::vector<sqlite3_value*>, 2> values = {RowValues(raw, columns[0], FileName(0)),
                                                         RowValues(raw, columns[1], FileName(1))};
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT count(*) FROM SPL_DOCS WHERE sFichier LIKE 'K%' AND TypeDoc IS "
                       "NOT NULL",
                       -1, &check, nullptr);
    sqlite3_step(check);
    const long updated = sqlite3_column_int64(check, 0);
    sqlite3_finalize(check);
    sqlite3_close_v2(raw);
    if (updated != known) {
      std::cerr << "the scan updated " << updated << " rows of " << known << "\n";
      return 1;
    }

    for (int perFile = 0; perFile < 2; ++perFile) {
      Floor floor;
      floor.dbPath = perFile ? floorDbPath2 : floorDbPath;
      floor.connectionPerFile = perFile != 0;
      for (size_t l = 0; l < 2; ++l) {
        floor.updateSql[l] = UpdateStatement(columns[l]);
        floor.values[l] = values[l];
      }
      AsWritten(spool);
      const auto floorStart = Clock::now();
      floor.Run(spool);
      floorSeconds[perFile] = Since(floorStart);
      floorUpdates = floor.updates;
    }
    for (auto& v : values) {
      for (sqlite3_value* x : v) sqlite3_value_free(x);
    }
  }

  const double perFile = 1e6 / static_cast<double>(opt.files);
  std::printf("spoolbench: %ld spool files (%ld known, %ld new; layouts 1 and 2 alike), %.1f MiB\n",
              opt.files, known, opt.files - known, bytes / 1048576.0);
  std::printf("  database: %ld filler rows in each table; set-up took %.1f s\n", opt.fillers,
              setupSeconds);
  std::printf("scan:  %8.3f s  %9.0f files/s\n", scanSeconds, opt.files / scanSeconds);
  double staged = 0;
  for (size_t i = 0; i < kFamilies.size(); ++i) {
    staged += stages.Seconds(i);
    std::printf("  %-20s %8.3f s  %8.1f us per file  %5.1f %%\n", kFamilies[i], stages.Seconds(i),
                stages.Seconds(i) * perFile, 100 * stages.Seconds(i) / scanSeconds);
  }
  std::printf("  %-20s %8.3f s  %8.1f us per file  %5.1f %%\n", "walk and log", scanSeconds - staged,
              (scanSeconds - staged) * perFile, 100 * (scanSeconds - staged) / scanSeconds);
  std::printf("floor: %8.3f s  %9.0f files/s  (reads every file, %ld update transactions)\n",
              floorSeconds[0], opt.files / floorSeconds[0], floorUpdates);
  std::printf("ratio scan/floor: %.2f\n", scanSeconds / floorSeconds[0]);
  std::printf(
      "  the floor with a connection per file, as the scan must have: %.3f s (scan/that: %.2f)\n",
      floorSeconds[1], scanSeconds / floorSeconds[1]);
  std::printf(
      "memory: resident %.1f MiB before the scan, %.1f MiB after %ld files, %.1f MiB at the end; "
      "peak %.1f MiB (%.1f MiB before the scan)\n",
      residentBefore / 1024.0, stages.ResidentAtSample() / 1024.0, opt.files / 10,
      residentAfter / 1024.0, peakAfter / 1024.0, peakBefore / 1024.0);

  if (!opt.keep) fs::remove_all(work);
  return 0;
}
