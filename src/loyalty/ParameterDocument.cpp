#include "loyalty/ParameterDocument.h"

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "common/Failure.h"
#include "common/RegularFile.h"
#include "common/Text.h"

namespace scan {

struct ParameterDocument::Doc {
  xmlDocPtr xml = nullptr;
  ~Doc() { xmlFreeDoc(xml); }
};

struct XmlCursor::Impl {
  std::shared_ptr<ParameterDocument::Doc> doc;
  std::vector<xmlNodePtr> nodes;
  size_t at = 0;
};

namespace {

#if LIBXML_VERSION >= 21200
using ErrorArg = const xmlError*;
#else
using ErrorArg = xmlErrorPtr;
#endif

// The document arrives over the network: no network access while parsing,
// and neither NOENT (which would load external entities) nor DTD loading.
constexpr int kParseOptions = XML_PARSE_NONET;

// Entity text allowed: a fixed allowance and five times the file's size.
constexpr size_t kEntityTextAllowance = 1u << 20;
constexpr size_t kEntityTextFactor = 5;

void InitLibrary() {
  static const bool done = (xmlInitParser(), true);
  (void)done;
}

std::string FromXml(const xmlChar* s) {
  return s == nullptr ? std::string() : Cp1252FromUtf8(reinterpret_cast<const char*>(s));
}

// The first report of the parser, as the load message gives it.
struct ParserReport {
  bool set = false;
  int code = 0;
  int line = 0;
  int column = 0;
  std::string address;  // UTF-8, as libxml2 names the input
  std::string source;   // UTF-8: the input line where the parser stopped
  std::string reason;   // UTF-8
};

// Text that references to user-defined entities add to the document,
// counted as the parser meets each reference in the document's content. A
// few entities referenced many times each pass the parser's own loop checks
// and would expand only when the values are read.
class EntityText {
 public:
  explicit EntityText(size_t limit) : limit_(limit) {}

  // False once the text added passes the limit.
  bool Add(xmlDocPtr doc, const xmlChar* name) {
    total_ = Sum(total_, Expanded(doc, xmlGetDocEntity(doc, name)));
    return total_ <= limit_;
  }

 private:
  size_t Sum(size_t a, size_t b) const { return a > limit_ || b > limit_ - a ? limit_ + 1 : a + b; }

  size_t Expanded(xmlDocPtr doc, xmlEntityPtr ent) {
    if (ent == nullptr || ent->etype == XML_INTERNAL_PREDEFINED_ENTITY) return 0;
    auto [it, fresh] = memo_.try_emplace(ent, limit_ + 1);  // a loop counts as too much
    if (!fresh) return it->second;
    size_t total = 0;
    std::vector<xmlNodePtr> stack;
    for (xmlNodePtr c = ent->children; c != nullptr; c = c->next) stack.push_back(c);
    while (!stack.empty() && total <= limit_) {
      xmlNodePtr n = stack.back();
      stack.pop_back();
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        total = Sum(total, static_cast<size_t>(xmlStrlen(n->content)));
      } else if (n->type == XML_ENTITY_REF_NODE) {
        total = Sum(total, Expanded(doc, xmlGetDocEntity(doc, n->name)));
      } else if (n->type == XML_ELEMENT_NODE) {
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) stack.push_back(c);
      }
    }
    memo_[ent] = total;
    return total;
  }

  size_t limit_;
  size_t total_ = 0;
  std::unordered_map<xmlEntityPtr, size_t> memo_;
};

// What one load gathers while libxml2 parses.
struct LoadState {
  LoadState(xmlParserCtxtPtr ctxt, size_t entityTextLimit)
      : main(ctxt), entityText(entityTextLimit) {}
  xmlParserCtxtPtr main;
  EntityText entityText;
  ParserReport first;        // the first fatal error
  ParserReport firstInFile;  // the first fatal error on the document's own input
  ParserReport any;          // the first report of any level
  ParserReport tooMuchText;  // set when the entity text passed its limit
};

thread_local LoadState* currentLoad = nullptr;

// The line of the input around the point where the parser stands, at most
// kSide bytes either side, cut at UTF-8 character boundaries.
std::string SourceLine(const xmlParserCtxt* ctxt) {
  constexpr ptrdiff_t kSide = 80;
  if (ctxt == nullptr || ctxt->input == nullptr) return {};
  const xmlParserInput* in = ctxt->input;
  if (in->base == nullptr || in->cur == nullptr || in->end == nullptr) return {};
  if (in->cur < in->base || in->cur > in->end) return {};
  const xmlChar* b = in->cur;
  while (b > in->base && b[-1] != '\n' && b[-1] != '\r' && in->cur - b < kSide) --b;
  const xmlChar* e = in->cur;
  while (e < in->end && *e != '\n' && *e != '\r' && *e != 0 && e - in->cur < kSide) ++e;
  while (b < in->cur && (*b & 0xC0) == 0x80) ++b;
  while (e > in->cur && e < in->end && (*e & 0xC0) == 0x80) --e;
  return std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(e - b));
}

void Record(ParserReport& r, ErrorArg e) {
  if (r.set) return;
  r.set = true;
  r.code = e->code;
  r.line = e->line;
  r.column = e->int2;
  r.address = e->file != nullptr ? e->file : "";
  r.reason = e->message != nullptr ? e->message : "";
  const bool parsing = e->domain == XML_FROM_PARSER || e->domain == XML_FROM_NAMESPACE ||
                       e->domain == XML_FROM_IO || e->domain == XML_FROM_DTD;
  if (parsing) r.source = SourceLine(static_cast<const xmlParserCtxt*>(e->ctxt));
}

void OnParserError(void*, ErrorArg e) {
  if (currentLoad == nullptr || e == nullptr) return;
  Record(currentLoad->any, e);
  if (e->level != XML_ERR_FATAL) return;
  Record(currentLoad->first, e);
  if (e->file != nullptr) Record(currentLoad->firstInFile, e);
}

// An entity reference in the document's content. References inside an
// entity's own text reach here from the parser's inner context and are
// already counted in that entity's expansion.
void OnReference(void* ctx, const xmlChar* name) {
  xmlSAX2Reference(ctx, name);
  LoadState* load = currentLoad;
  if (load == nullptr || ctx != load->main || load->tooMuchText.set) return;
  xmlParserCtxtPtr ctxt = load->main;
  if (load->entityText.Add(ctxt->myDoc, name)) return;
  ParserReport& r = load->tooMuchText;
  r.set = true;
  r.code = XML_ERR_ENTITY_LOOP;
  if (ctxt->input != nullptr) {
    r.line = ctxt->input->line;
    r.column = ctxt->input->col;
    if (ctxt->input->filename != nullptr) r.address = ctxt->input->filename;
  }
  r.source = SourceLine(ctxt);
  r.reason = "Detected an entity reference loop";
  xmlStopParser(ctxt);
}

void IgnoreError(void*, ErrorArg) {}

struct ParserContext {
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  ~ParserContext() { xmlFreeParserCtxt(ctxt); }
};

// While a load runs, the reports libxml2 makes without a parser context
// (some I/O errors) come to the same log instead of the standard error.
struct LoadScope {
  explicit LoadScope(LoadState& load)
      : savedHandler(xmlStructuredError), savedContext(xmlStructuredErrorContext) {
    currentLoad = &load;
    xmlSetStructuredErrorFunc(nullptr, OnParserError);
  }
  ~LoadScope() {
    xmlSetStructuredErrorFunc(savedContext, savedHandler);
    currentLoad = nullptr;
  }
  xmlStructuredErrorFunc savedHandler;
  void* savedContext;
};

[[noreturn]] void LoadFailure(const std::string& opening, const std::string& path,
                              const ParserReport& r) {
  const std::string address = r.address.empty() ? path : Cp1252FromUtf8(r.address);
  throw Failure(opening + "\r\nError " + std::to_string(r.code) + " on line " +
                std::to_string(r.line) + ", char " + std::to_string(r.column) + " in \"" + address +
                "\"\r\n" + Cp1252FromUtf8(r.source) + "\r\n" + Trim(Cp1252FromUtf8(r.reason)));
}

}  // namespace

XmlCursor::XmlCursor() = default;
XmlCursor::~XmlCursor() = default;
// Copies move on their own: each has its own position over the same nodes.
XmlCursor::XmlCursor(const XmlCursor& other)
    : impl_(other.impl_ ? std::make_shared<Impl>(*other.impl_) : nullptr) {}
XmlCursor& XmlCursor::operator=(const XmlCursor& other) {
  if (this != &other) impl_ = other.impl_ ? std::make_shared<Impl>(*other.impl_) : nullptr;
  return *this;
}
XmlCursor::XmlCursor(XmlCursor&&) noexcept = default;
XmlCursor& XmlCursor::operator=(XmlCursor&&) noexcept = default;
XmlCursor::XmlCursor(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

bool XmlCursor::Eof() const { return !impl_ || impl_->at >= impl_->nodes.size(); }

void XmlCursor::Next() {
  if (!Eof()) ++impl_->at;
}

std::string XmlCursor::ChildText(const std::string& name) const {
  if (Eof()) return {};
  const std::string wanted = Utf8FromCp1252(name);
  for (xmlNodePtr c = impl_->nodes[impl_->at]->children; c != nullptr; c = c->next) {
    // The same element the XPath name test would select: no namespace.
    if (c->type != XML_ELEMENT_NODE || c->ns != nullptr) continue;
    if (wanted != reinterpret_cast<const char*>(c->name)) continue;
    xmlChar* text = xmlNodeGetContent(c);
    std::string value = FromXml(text);
    xmlFree(text);
    return value;
  }
  return {};
}

XmlCursor XmlCursor::Select(const std::string& xpath) const { return Evaluate(xpath, nullptr); }

XmlCursor XmlCursor::Select(const std::string& xpath, const std::string& value) const {
  return Evaluate(xpath, &value);
}

XmlCursor XmlCursor::Evaluate(const std::string& xpath, const std::string* value) const {
  if (Eof()) return {};
  // No document text holds a NUL, so such a value equals nothing; the XPath
  // string would silently stop at it.
  if (value != nullptr && value->find('\0') != std::string::npos) return {};

  xmlXPathContextPtr ctx = xmlXPathNewContext(impl_->doc->xml);
  if (ctx == nullptr) throw std::bad_alloc();
  struct ContextGuard {
    xmlXPathContextPtr p;
    ~ContextGuard() { xmlXPathFreeContext(p); }
  } guard{ctx};
  ctx->node = impl_->nodes[impl_->at];
  ctx->error = IgnoreError;
  if (value != nullptr) {
    // The value is data: bound as $value, never part of the expression.
    const std::string utf8 = Utf8FromCp1252(*value);
    xmlXPathRegisterVariable(ctx, BAD_CAST "value",
                             xmlXPathNewString(reinterpret_cast<const xmlChar*>(utf8.c_str())));
  }

  const std::string expr = Utf8FromCp1252(xpath);
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx);
  if (result == nullptr) throw Failure("XPath expression not valid: \"" + xpath + "\"");

  auto impl = std::make_shared<Impl>();
  impl->doc = impl_->doc;
  if (result->type == XPATH_NODESET && result->nodesetval != nullptr) {
    xmlNodeSetPtr set = result->nodesetval;
    xmlXPathNodeSetSort(set);
    impl->nodes.reserve(static_cast<size_t>(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i) {
      // Namespace nodes are copies owned by the result; they have no
      // children to read anyway.
      if (set->nodeTab[i]->type == XML_NAMESPACE_DECL) continue;
      impl->nodes.push_back(set->nodeTab[i]);
    }
  }
  xmlXPathFreeObject(result);
  return XmlCursor(std::move(impl));
}

ParameterDocument::~ParameterDocument() = default;

namespace {

// One parse: the document, or the report of why the input does not load.
struct Parsed {
  std::shared_ptr<ParameterDocument::Doc> doc;  // null when it does not load
  ParserReport failure;
};

// The one parse of the parameter document, whether it comes from its local
// file or from a reply about to replace that file: the same options, limits
// and reports. read runs libxml2 over the input; inputBytes sizes the
// allowance of entity text.
template <typename Read>
Parsed Parse(uint64_t inputBytes, const Read& read) {
  InitLibrary();
  ParserContext parser;
  if (parser.ctxt == nullptr) throw std::bad_alloc();
  parser.ctxt->sax->serror = OnParserError;
  parser.ctxt->sax->reference = OnReference;

  LoadState load(parser.ctxt, kEntityTextAllowance + kEntityTextFactor * inputBytes);
  Parsed parsed;
  parsed.doc = std::make_shared<ParameterDocument::Doc>();
  {
    LoadScope scope(load);
    parsed.doc->xml = read(parser.ctxt);
  }
  if (load.tooMuchText.set) {
    parsed.failure = load.tooMuchText;
    parsed.doc.reset();
  } else if (parsed.doc->xml == nullptr || !parser.ctxt->wellFormed ||
             xmlDocGetRootElement(parsed.doc->xml) == nullptr) {
    ParserReport& r = parsed.failure;
    r = load.firstInFile.set ? load.firstInFile : load.first.set ? load.first : load.any;
    if (!r.set) {
      r.code = parser.ctxt->errNo;
      r.reason = "Document is not well-formed";
    }
    parsed.doc.reset();
  }
  return parsed;
}

// A local file that is not opened, reported as the reader reports a file it
// cannot open: at line 0, char 0, with libxml2's number for the error.
[[noreturn]] void NotOpened(const std::string& path, const std::string& file,
                            const RegularFile& input) {
  ParserReport r;
  r.set = true;
  r.address = file;
  if (!input.Found()) {
    r.code = XML_IO_LOAD_ERROR;
    r.reason = "failed to load external entity \"" + file + "\"";
    LoadFailure("TXMLCursor.Load FileName[" + path + "] does not exists", path, r);
  }
  const bool system = input.refusal() == RegularFile::Refusal::kSystemError;
  r.code = !system                   ? XML_IO_LOAD_ERROR
           : input.error() == EACCES ? XML_IO_EACCES
           : input.error() == EISDIR ? XML_IO_EISDIR
                                     : XML_IO_LOAD_ERROR;
  r.reason = Utf8FromCp1252(input.Reason());
  LoadFailure("TXMLCursor.Load FileName: \"" + path + "\"", path, r);
}

}  // namespace

std::unique_ptr<ParameterDocument> LoadParameterDocument(const std::string& path) {
  const std::string file = Utf8FromCp1252(path);
  // Only a regular file is opened: a pipe or a device would hold the scan,
  // and the window with it, for good.
  const RegularFile input(file, std::numeric_limits<uint64_t>::max());
  if (!input.IsOpen()) NotOpened(path, file, input);

  // The path as the document's address, so that every report names it.
  Parsed parsed = Parse(static_cast<uint64_t>(input.Status().st_size), [&](xmlParserCtxtPtr ctxt) {
    return xmlCtxtReadFd(ctxt, input.fd(), file.c_str(), nullptr, kParseOptions);
  });
  if (!parsed.doc) LoadFailure("TXMLCursor.Load FileName: \"" + path + "\"", path, parsed.failure);

  std::unique_ptr<ParameterDocument> result(new ParameterDocument());
  result->doc_ = parsed.doc;
  auto impl = std::make_shared<XmlCursor::Impl>();
  impl->doc = std::move(parsed.doc);
  impl->nodes.push_back(xmlDocGetRootElement(impl->doc->xml));
  result->root_ = XmlCursor(std::move(impl));
  return result;
}

std::string ParameterDocumentFault(const std::string& bytes, const std::string& path) {
  const std::string file = Utf8FromCp1252(path);
  const Parsed parsed = Parse(bytes.size(), [&](xmlParserCtxtPtr ctxt) {
    return xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), file.c_str(),
                             nullptr, kParseOptions);
  });
  // \xE8: e grave in the code page.
  if (!parsed.doc) {
    return "Document de param\xE8tres illisible : " + Trim(Cp1252FromUtf8(parsed.failure.reason));
  }
  // The scan selects every list under /document: under any other root, or
  // one in a namespace, it would read them all empty.
  const xmlNode* root = xmlDocGetRootElement(parsed.doc->xml);
  const std::string name = FromXml(root->name);
  if (name == "document" && root->ns == nullptr) return {};
  std::string found = "racine \"" + name + "\"";
  if (root->ns != nullptr && root->ns->href != nullptr) {
    found += " de l'espace de noms \"" + FromXml(root->ns->href) + "\"";
  }
  return "Document de param\xE8tres sans racine \"document\" : " + found;
}

XmlCursor SelectExcludedMailPrefixes(const ParameterDocument& doc) {
  return doc.Root().Select("/document/ListExcludeMailS/ListExcludeMail");
}

XmlCursor SelectSearchItems(const ParameterDocument& doc) {
  return doc.Root().Select("/document/ListMotrelSearchS/ListMotrelSearch");
}

XmlCursor SelectCategoriesEqual(const ParameterDocument& doc, const std::string& sCategorie) {
  return doc.Root().Select("/document/ListCategorieS/ListCategorie[sCate = $value]", sCategorie);
}

XmlCursor SelectWorkshopsEqual(const ParameterDocument& doc, const std::string& sAtelier) {
  return doc.Root().Select("/document/ListAtelierS/ListAtelier[LibelleInfo = $value]", sAtelier);
}

XmlCursor SelectExcludedCompanies(const ParameterDocument& doc) {
  return doc.Root().Select("/document/ListExcludeSocS/ListExcludeSoc");
}

}  // namespace scan
