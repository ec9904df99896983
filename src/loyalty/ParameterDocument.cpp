// Placeholder until the parameter document reader lands.
#include "loyalty/ParameterDocument.h"

namespace scan {

struct XmlCursor::Impl {};
struct ParameterDocument::Doc {};

XmlCursor::XmlCursor() = default;
XmlCursor::~XmlCursor() = default;
XmlCursor::XmlCursor(const XmlCursor&) = default;
XmlCursor& XmlCursor::operator=(const XmlCursor&) = default;
XmlCursor::XmlCursor(XmlCursor&&) noexcept = default;
XmlCursor& XmlCursor::operator=(XmlCursor&&) noexcept = default;
XmlCursor::XmlCursor(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
XmlCursor XmlCursor::Select(const std::string&) const { return {}; }
XmlCursor XmlCursor::Select(const std::string&, const std::string&) const { return {}; }
bool XmlCursor::Eof() const { return true; }
std::string XmlCursor::ChildText(const std::string&) const { return {}; }
void XmlCursor::Next() {}

ParameterDocument::~ParameterDocument() = default;

std::unique_ptr<ParameterDocument> LoadParameterDocument(const std::string&) {
  return std::unique_ptr<ParameterDocument>(new ParameterDocument());
}

XmlCursor SelectExcludedMailPrefixes(const ParameterDocument&) { return {}; }
XmlCursor SelectSearchItems(const ParameterDocument&) { return {}; }
XmlCursor SelectCategoriesEqual(const ParameterDocument&, const std::string&) { return {}; }
XmlCursor SelectWorkshopsEqual(const ParameterDocument&, const std::string&) { return {}; }
XmlCursor SelectExcludedCompanies(const ParameterDocument&) { return {}; }

}  // namespace scan
