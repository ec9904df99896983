/*
 * Decides how a spool file is checked against SPL_DOCS. A name of ten bytes or more is looked up
 * as it stands and the answer goes into KnownDocument. A shorter one is compared with stored rows
 * by name pattern, date, site and sAtelier, and a match ends the file. The string helpers derive
 * the name, pattern and site for these queries.
 */
#include "store/KnownDocument.h"

#include "common/Locations.h"
#include "common/Text.h"

namespace scan {
namespace {

// Every occurrence of what removed from s, letters compared as the 8-bit
// code page pairs them; s is seen up to its first NUL byte.
std::string RemoveIgnoringCase(const std::string& s, const std::string& what) {
  // An empty key would match at the same place for ever, as the loop moves on by the key's length.
  if (what.empty()) return s;
  const std::string upper = UpperCase(s);
  const std::string key = UpperCase(what);
  const std::string_view seen = Searchable(upper);
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t hit = seen.find(key, at);
    if (hit == std::string_view::npos) break;
    out.append(s, at, hit - at);
    at = hit + key.size();
  }
  out.append(s, at, std::string::npos);
  return out;
}

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Going through "#" keeps the inserted dots from being replaced again: "AB1.T" becomes "AB1#T",
// then "AB1%.T".
std::string NamePattern(const std::string& fileName) {
  const std::string hashed = Trim(ReplaceAll(fileName, ".", "#"));
  return Trim(ReplaceAll(hashed, "#", "%."));
}

std::string SiteFromPath(const std::string& path, const std::string& directoryText) {
  const std::string sep(1, kPathSeparator);
  const std::string spoolT2 = sep + "drevik" + sep + "data" + sep + "spoolT2" + sep;
  const std::string printLogs = "PrintLogs" + sep;
  // Order matters: the PrintLogs forms come first, since removing a bare root first would leave
  // "PrintLogs" in the site. With directoryText "/in", "/in/PrintLogs/AB-7/X1" gives "AB-7/X1",
  // then "AB".
  const std::string removals[] = {
      NetworkRoot() + spoolT2 + printLogs,
      LocalRoot() + spoolT2 + printLogs,
      NetworkRoot() + spoolT2,
      LocalRoot() + spoolT2,
      directoryText + sep + printLogs,
      directoryText + sep,
  };
  std::string site = path;
  for (const std::string& removal : removals) site = Trim(RemoveIgnoringCase(site, removal));
  const size_t dash = Pos("-", site);
  if (dash != 0) site.resize(dash - 1);
  return site;
}

bool TestKnownDocument(SpoolDocument& doc, DocumentStore& store,
                       const std::string& directoryText) {
  doc.KnownDocument = false;
  const std::string name = FileNameOf(doc.SpoolPath);

  if (name.size() >= 10) {
    doc.KnownDocument = store.Select("SELECT sFichier FROM SPL_DOCS WHERE sFichier = ? COLLATE NOCASE",
                                     {SqlValue::Text(name)});
    store.CloseSelection();
    // True whether or not a row was found; the caller tells the cases apart by KnownDocument. Site
    // is left untouched here.
    return true;
  }

  // A short name is reused by the dealer system: such a file is never known,
  // only told apart from an earlier print of the same document.
  if (doc.TypeDocument.empty()) return false;
  doc.Site = SiteFromPath(doc.SpoolPath, directoryText);
  const std::string pattern = NamePattern(name);
  if (doc.TypeDMS == "2") doc.Site = "TORVANE-OR";
  // An unreadable date becomes a default Date, so all four placeholders still get a value.
  const Date date = ReadDate(doc.DateDocument).value_or(Date{});

  const bool duplicate = store.Select(
      "SELECT sFichier FROM SPL_DOCS WHERE sFichier LIKE ? AND DateDocument = ?"
      " AND Site = ? COLLATE NOCASE AND sAtelier = ? COLLATE NOCASE",
      {SqlValue::Text(pattern), SqlValue::DateValue(date), SqlValue::Text(doc.Site),
       SqlValue::Text(doc.sAtelier)});
  if (duplicate) return false;
  store.CloseSelection();
  return true;
}

}  // namespace scan
