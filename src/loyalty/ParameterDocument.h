// The parameter document the web application supplies: its local copy is
// loaded once per spool file and read through cursors. A cursor stands on one
// node of a selection (or on none); values cross to 8-bit text through the
// Windows-1252 code page. Parsing never touches the network, loads no DTD and
// expands no external entity.
#pragma once

#include <memory>
#include <string>

namespace scan {

class ParameterDocument;
std::unique_ptr<ParameterDocument> LoadParameterDocument(const std::string& path);

// A copy of a cursor moves on its own over the same nodes. Every cursor
// keeps the parsed document alive while it exists.
class XmlCursor {
 public:
  XmlCursor();  // an empty cursor: on no node, at its end
  ~XmlCursor();
  XmlCursor(const XmlCursor&);
  XmlCursor& operator=(const XmlCursor&);
  XmlCursor(XmlCursor&&) noexcept;
  XmlCursor& operator=(XmlCursor&&) noexcept;

  // The nodes an XPath 1.0 expression selects with the current node as
  // context node, in document order. A value bound as $value is compared as
  // data. A cursor on no node gives an empty cursor.
  XmlCursor Select(const std::string& xpath) const;
  XmlCursor Select(const std::string& xpath, const std::string& value) const;

  bool Eof() const;
  // Text of the first child element of that name; empty when there is none.
  std::string ChildText(const std::string& name) const;
  void Next();

  struct Impl;

 private:
  explicit XmlCursor(std::shared_ptr<Impl> impl);
  XmlCursor Evaluate(const std::string& xpath, const std::string* value) const;
  std::shared_ptr<Impl> impl_;
  friend class ParameterDocument;
  friend std::unique_ptr<ParameterDocument> LoadParameterDocument(const std::string& path);
};

class ParameterDocument {
 public:
  ~ParameterDocument();
  const XmlCursor& Root() const { return root_; }

  struct Doc;

 private:
  ParameterDocument() = default;
  std::shared_ptr<Doc> doc_;
  XmlCursor root_;
  friend std::unique_ptr<ParameterDocument> LoadParameterDocument(const std::string& path);
};

// Loads the file; a missing or malformed file, or an entry that is not a
// regular file, raises a Failure with the reader's message. Nothing but a
// regular file is opened.
std::unique_ptr<ParameterDocument> LoadParameterDocument(const std::string& path);

// Why bytes meant to become the file at path would not serve as the
// parameter document: they do not load as LoadParameterDocument loads the
// file, or their root is not the element document. Empty when they serve.
std::string ParameterDocumentFault(const std::string& bytes, const std::string& path);

// The five lists.
XmlCursor SelectExcludedMailPrefixes(const ParameterDocument& doc);
XmlCursor SelectSearchItems(const ParameterDocument& doc);
XmlCursor SelectCategoriesEqual(const ParameterDocument& doc, const std::string& sCategorie);
XmlCursor SelectWorkshopsEqual(const ParameterDocument& doc, const std::string& sAtelier);
XmlCursor SelectExcludedCompanies(const ParameterDocument& doc);

}  // namespace scan
